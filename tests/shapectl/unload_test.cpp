// The control library loaded and unloaded again, as a host that frees it does, leaves no memory
// behind: what its initializers allocate is freed when it is unloaded. Built in the address
// sanitizer build only, without the project's leak suppressions (one of them covers every shared
// library's initializer, for a library not built here).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

TEST(Unloading, TheControlLibraryLeavesNoMemoryBehind) {
    for (int round = 0; round < 2; ++round) {
        void* library = ::dlopen(SHAPECTL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        ASSERT_EQ(::dlclose(library), 0);
        ASSERT_EQ(::dlopen(SHAPECTL_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "the library stays loaded, so unloading it is not tried";
    }
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leaks are on the standard error";
}
