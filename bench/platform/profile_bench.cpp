// INI files through the profile functions, on a skin description of 8 MB (filler sections before
// the skin's own keys):
//  - a first read of one key: the file read and indexed ("first_key");
//  - the 60 keys a skin's application asks, the file kept from an earlier read ("skin_keys").
//
//   build/bench/platform/profile_bench
// Target: the keys of a skin's application take well under a second, the file read once.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/profile/profile.h"
#include "tests/support/test_support.h"

namespace {

// A file untouched for a while, as a skin's description is: it may be kept.
timespec FarAhead() {
    return timespec{4'000'000'000, 0};
}

const std::string& LargeDescription() {
    static testing_support::TempDir dir;
    static const std::string file = [] {
        std::string text;
        for (int i = 0; text.size() < (8u << 20); ++i) {
            text += "[Filler" + std::to_string(i) + "]\r\nkey=value of filler\r\n";
        }
        text += "[Settings]\r\n";
        for (int i = 0; i < 60; ++i) text += "Key" + std::to_string(i) + "=1500\r\n";
        std::string path = dir / "Large.ini";
        testing_support::WriteFile(path, text);
        return path;
    }();
    return file;
}

std::string Get(const std::string& file, const std::string& key) {
    char buffer[256];
    DWORD n =
        GetPrivateProfileStringA("Settings", key.c_str(), "", buffer, sizeof buffer, file.c_str());
    return std::string(buffer, n);
}

void BM_FirstKeyOfALargeDescription(benchmark::State& state) {
    const std::string& file = LargeDescription();
    platform::profile::SetCacheClockForTest(FarAhead);
    for (auto _ : state) {
        platform::profile::SetCacheBudgetForTest(0);  // forgets what was kept
        benchmark::DoNotOptimize(Get(file, "Key59"));
    }
    platform::profile::SetCacheClockForTest(nullptr);
}
BENCHMARK(BM_FirstKeyOfALargeDescription)->Unit(benchmark::kMillisecond);

void BM_SkinKeysOfALargeDescription(benchmark::State& state) {
    const std::string& file = LargeDescription();
    platform::profile::SetCacheClockForTest(FarAhead);
    Get(file, "Key0");
    const size_t reads = platform::profile::FileReadsForTest();
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) benchmark::DoNotOptimize(Get(file, "Key" + std::to_string(i)));
    }
    state.counters["file_reads"] =
        static_cast<double>(platform::profile::FileReadsForTest() - reads);
    platform::profile::SetCacheClockForTest(nullptr);
}
BENCHMARK(BM_SkinKeysOfALargeDescription)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
