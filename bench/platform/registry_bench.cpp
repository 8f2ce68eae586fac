// The registry store: reading (and parsing) a large store, a call on a store that has not changed
// since it was read, and changes made with write-behind on (as the player makes them) to a store
// of 100,000 keys:
//  - 100 changes in a row: the callers' time ("calls_ms") and the time until the last is in place
//    (the iteration's time, Flush included);
//  - the file-type association of a first run (7 types, 6 entries each): the same two times;
//  - another process's single write made while this process makes 100 changes in a row
//    ("other_wait_ms": how long that write took; "other_alone_ms": the same write with no other
//    writer);
//  - a writer that makes a change every 2 ms and is killed, on stores of 1,000 and 100,000 keys:
//    the changes the store lost (made and returned, yet not in the store) and how long before
//    the kill the first of them had returned (medians and most of 5 kills).
//
//   build/bench/platform/registry_bench
// Target: a store of 100,000 keys read in under 200 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A store of `keys` keys under HKEY_CURRENT_USER\Software\Bench, each with one text value of
// `valueBytes` characters.
std::string StoreText(int keys, int valueBytes) {
    std::string text;
    std::string value(static_cast<size_t>(valueBytes), 'x');
    for (int i = 0; i < keys; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Bench\\K" + std::to_string(i) + "]\n";
        text += "\"Value\"=sz:\"" + value + "\"\n\n";
    }
    return text;
}

bool ReadOne(int key) {
    HKEY h;
    std::string path = "Software\\Bench\\K" + std::to_string(key);
    if (RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &h) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExA(h, "Value", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
}

// Every iteration reads a store this process has not read yet: two copies are used in turn.
void ReadStore(benchmark::State& state, int keys, int valueBytes) {
    testing_support::TempDir dir;
    std::string text = StoreText(keys, valueBytes);
    testing_support::WriteFile(dir / "a.reg", text);
    testing_support::WriteFile(dir / "b.reg", text);
    bool second = false;
    for (auto _ : state) {
        ::setenv("KESTO_REGISTRY", (dir / (second ? "b.reg" : "a.reg")).c_str(), 1);
        second = !second;
        if (!ReadOne(keys - 1)) state.SkipWithError("the store cannot be read");
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_Read100000Keys(benchmark::State& state) {
    ReadStore(state, 100000, 8);
}
BENCHMARK(BM_Read100000Keys)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Read50MegabyteStore(benchmark::State& state) {
    ReadStore(state, 100000, 480);
}
BENCHMARK(BM_Read50MegabyteStore)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CallOnAnUnchangedStore(benchmark::State& state) {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir / "a.reg", StoreText(100000, 8));
    ::setenv("KESTO_REGISTRY", (dir / "a.reg").c_str(), 1);
    ReadOne(0);
    int key = 0;
    for (auto _ : state) {
        if (!ReadOne(key)) state.SkipWithError("the store cannot be read");
        key = (key + 7919) % 100000;
    }
}
BENCHMARK(BM_CallOnAnUnchangedStore)->Unit(benchmark::kMicrosecond);

// ---- changes with write-behind on ----

// A fresh store of 100,000 keys for one measurement, read once, with write-behind on.
struct LargeStore {
    testing_support::TempDir dir;
    explicit LargeStore(const std::string& name = "large.reg") {
        testing_support::WriteFile(dir / name, StoreText(100000, 8));
        ::setenv("KESTO_REGISTRY", (dir / name).c_str(), 1);
        ReadOne(0);
        platform::registry::SetWriteBehind(true);
    }
    ~LargeStore() { platform::registry::SetWriteBehind(false); }
};

void Changes(int count, int first) {
    for (int i = 0; i < count; ++i) SaveSetting("Bench", "Stream", "n", std::to_string(first + i));
}

// Makes `changes` on a fresh large store: the callers' time ("calls_ms") and, as the iteration's
// time, until they are in place.
void TimeChanges(benchmark::State& state, void (*changes)()) {
    double calls = 0;
    for (auto _ : state) {
        LargeStore store;
        auto begin = Clock::now();
        changes();
        calls += MsSince(begin);
        platform::registry::Flush();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    state.counters["calls_ms"] = calls / static_cast<double>(state.iterations());
}

void BM_100ChangesOn100000KeyStore(benchmark::State& state) {
    TimeChanges(state, [] { Changes(100, 1); });
}
BENCHMARK(BM_100ChangesOn100000KeyStore)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The entries a first run's association writes, in its order (7 types, 6 entries each).
void Associate() {
    const char* exts[] = {".mp3", ".wav", ".wma", ".mid", ".midi", ".dat", ".kwo"};
    auto put = [](const std::string& key, const char* name, const std::string& data) {
        HKEY h;
        if (RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h) != ERROR_SUCCESS) return;
        RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size()));
        RegCloseKey(h);
    };
    for (const char* ext : exts) {
        std::string cls = std::string("Kesto") + ext;
        put(ext, "", cls);
        put(std::string(ext) + "\\ShellNew", "", "");
        put(".lst\\ShellNew", "NullFile", "");
        put(cls, "", std::string("Kesto Player ") + ext + " file");
        put(cls + "\\Shell\\Open\\command", "", "/opt/kesto/Kesto.exe %1");
        put(cls + "\\DefaultIcon", "", "/opt/kesto\\Kesto.exe,0");
    }
}

void BM_AssociationOn100000KeyStore(benchmark::State& state) {
    TimeChanges(state, Associate);
}
BENCHMARK(BM_AssociationOn100000KeyStore)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Another process's single write of a setting (it reads the store itself and writes through):
// how long it took, in ms.
double OtherProcessWrite(const std::function<void()>& meanwhile) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        platform::registry::SetWriteBehind(false);
        auto t = Clock::now();
        SaveSetting("Bench", "Other", "v", "1");
        double ms = MsSince(t);
        (void)!::write(pipeFds[1], &ms, sizeof ms);
        ::_exit(0);
    }
    meanwhile();
    double ms = -1;
    if (::read(pipeFds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return ms;
}

void BM_OtherProcessWriteDuring100Changes(benchmark::State& state) {
    double alone = 0, waited = 0;
    for (auto _ : state) {
        LargeStore store;
        alone += OtherProcessWrite([] {});
        auto begin = Clock::now();
        Changes(1, 1);
        waited += OtherProcessWrite([] {
            Changes(99, 2);
            platform::registry::Flush();
        });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    state.counters["other_alone_ms"] = alone / static_cast<double>(state.iterations());
    state.counters["other_wait_ms"] = waited / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OtherProcessWriteDuring100Changes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// What the writer of BM_ChangesLostAtAKill shares with the benchmark: how many changes have
// returned, and when each returned.
struct WriterLog {
    static constexpr long kMost = 1 << 20;
    std::atomic<long> made;
    std::atomic<long long> returnedAtUs[kMost];
};

long long NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

// The writer, a process of its own (this program started with --writer <store> <log file>
// <value name>): makes a change every 2 ms and logs each one that has returned.
int Writer(const char* store, const char* logFile, const char* name) {
    ::setenv("KESTO_REGISTRY", store, 1);
    int fd = ::open(logFile, O_RDWR);
    auto* log = static_cast<WriterLog*>(
        ::mmap(nullptr, sizeof(WriterLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (log == MAP_FAILED) return 1;
    platform::registry::SetWriteBehind(true);
    for (long n = 1; n < WriterLog::kMost; ++n) {
        SaveSetting("Bench", "Lost", name, std::to_string(n));
        log->returnedAtUs[n].store(NowUs());
        log->made.store(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

std::string g_self;

// A writer killed five times in a stream of changes on a store of `keys` keys: the changes that
// had returned and were not in the store ("lost", median and most), and how long before the kill
// the first of them had returned ("lost_ms", median and most).
void BM_ChangesLostAtAKill(benchmark::State& state) {
    std::vector<double> lost, lostMs;
    for (auto _ : state) {
        testing_support::TempDir dir;
        std::string store = dir / "store.reg", logFile = dir / "log";
        testing_support::WriteFile(store, StoreText(static_cast<int>(state.range(0)), 8));
        for (int kill = 0; kill < 5; ++kill) {
            {
                int fd = ::open(logFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
                (void)!::ftruncate(fd, sizeof(WriterLog));
                ::close(fd);
            }
            std::string name = "n" + std::to_string(kill);
            pid_t child = ::fork();
            if (child == 0) {
                ::execl(g_self.c_str(), g_self.c_str(), "--writer", store.c_str(), logFile.c_str(),
                        name.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500 + 137 * kill));
            ::kill(child, SIGKILL);
            long long killedAt = NowUs();
            ::waitpid(child, nullptr, 0);
            int fd = ::open(logFile.c_str(), O_RDONLY);
            auto* log = static_cast<WriterLog*>(
                ::mmap(nullptr, sizeof(WriterLog), PROT_READ, MAP_SHARED, fd, 0));
            ::close(fd);
            ::setenv("KESTO_REGISTRY", store.c_str(), 1);
            long stored = std::atol(GetSetting("Bench", "Lost", name, "0").c_str());
            long made = log->made.load();
            lost.push_back(static_cast<double>(made - stored));
            lostMs.push_back(
                made > stored ? static_cast<double>(killedAt - log->returnedAtUs[stored + 1]) / 1e3
                              : 0.0);
            ::munmap(log, sizeof(WriterLog));
        }
    }
    std::sort(lost.begin(), lost.end());
    std::sort(lostMs.begin(), lostMs.end());
    state.counters["lost"] = lost[lost.size() / 2];
    state.counters["lost_max"] = lost.back();
    state.counters["lost_ms"] = lostMs[lostMs.size() / 2];
    state.counters["lost_ms_max"] = lostMs.back();
}
BENCHMARK(BM_ChangesLostAtAKill)->Arg(1000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--writer") == 0) {
        return Writer(argv[2], argv[3], argv[4]);
    }
    g_self = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
