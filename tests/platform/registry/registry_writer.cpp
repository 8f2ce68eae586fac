// Another process writing the registry store $KESTO_REGISTRY, for the tests:
//   registry_writer set <name> <value>          writes one program setting through and ends
//   registry_writer stream <count> end|crash    with write-behind on, sets RunCount to 1, 2, ...
//                                               <count>, printing each value once its call has
//                                               returned; then ends normally, or at once as a
//                                               crash would (nothing flushed)
// Settings go to application "A", section "0".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/registry/registry.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
        SaveSetting("A", "0", argv[2], argv[3]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "stream") == 0) {
        platform::registry::SetWriteBehind(true);
        const int count = std::atoi(argv[2]);
        for (int i = 1; i <= count; ++i) {
            SaveSetting("A", "0", "RunCount", std::to_string(i));
            std::printf("%d\n", i);
            std::fflush(stdout);
        }
        if (std::strcmp(argv[3], "crash") == 0) ::_exit(0);
        return 0;
    }
    std::fprintf(stderr, "usage: registry_writer set <name> <value> | stream <count> end|crash\n");
    return 2;
}
