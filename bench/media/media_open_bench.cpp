// Time from opening a local file to a known duration: the preroll the player waits for each time
// it writes a file name; the time to read the length of an MP3 file from its frames; and the
// memory of the process over thousands of opens. Run: build/bench/media/media_open_bench
// (--benchmark_filter=Memory for the memory figures alone).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <fstream>
#include <memory>
#include <string>

#include "platform/controls/GstMediaEngine.h"
#include "platform/controls/MpegAudio.h"
#include "tests/platform/controls/media/media_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// 30-second files, made once.
const std::string& MediaFile(const std::string& extension) {
    static testing_support::TempDir dir;
    static const std::string wav = [] {
        const std::string path = dir / "tone.wav";
        testing_support::WriteFile(path, media_fixtures::WavBytes(30.0, 44100));
        return path;
    }();
    static const std::string mp3 = [] {
        const std::string path = dir / "tone.mp3";
        const std::string problem = media_fixtures::RunPipeline(
            "audiotestsrc num-buffers=300 samplesperbuffer=4410 ! "
            "audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! "
            "filesink location=" +
            path);
        return problem.empty() ? path : std::string();
    }();
    return extension == "wav" ? wav : mp3;
}

void Measure(benchmark::State& state, const std::string& path, bool freshEngine) {
    if (path.empty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    auto engine = std::make_unique<controls::GstMediaEngine>();
    for (auto _ : state) {
        if (freshEngine) {
            state.PauseTiming();
            engine = std::make_unique<controls::GstMediaEngine>();
            state.ResumeTiming();
        }
        engine->Open(path);
        const double duration = engine->Duration();
        benchmark::DoNotOptimize(duration);
        if (duration <= 0) {
            state.SkipWithError("no duration");
            break;
        }
    }
    state.SetLabel(engine->AudioSinkName());
}

// One engine, as the player has: each Open stops the previous file.
void BM_OpenToDuration(benchmark::State& state, const char* extension, const char* sink) {
    testing_support::ScopedEnv audio("KESTO_AUDIO_SINK",
                                     sink ? std::optional<std::string>(sink) : std::nullopt);
    Measure(state, MediaFile(extension), false);
}

// The first file of a new engine (its sinks start with it).
void BM_FirstOpenToDuration(benchmark::State& state, const char* extension) {
    testing_support::ScopedEnv audio("KESTO_AUDIO_SINK", std::nullopt);
    Measure(state, MediaFile(extension), true);
}

// Resident memory and heap in use, in MB.
double ResidentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}
double HeapMb() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

// One engine opens the same file 2,000 times, as a player that plays one file again and again
// (with the events of the user-interface thread handled after each open); the memory after 100
// opens and after 2,000 should be the same.
void BM_MemoryOverOpens(benchmark::State& state, const char* extension) {
    testing_support::ScopedEnv audio("KESTO_AUDIO_SINK", "fakesink");
    testing_support::ScopedEnv video("KESTO_VIDEO_SINK", "fakesink");
    const std::string& path = MediaFile(extension);
    if (path.empty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    constexpr int kFirst = 100, kLast = 2000;
    double rss100 = 0, heap100 = 0;
    auto engine = std::make_unique<controls::GstMediaEngine>();
    for (auto _ : state) {
        for (int i = 1; i <= kLast; ++i) {
            engine->Open(path);
            QCoreApplication::processEvents();
            if (i == kFirst) {
                rss100 = ResidentMb();
                heap100 = HeapMb();
            }
        }
    }
    state.counters["rss_100_MB"] = rss100;
    state.counters["rss_2000_MB"] = ResidentMb();
    state.counters["heap_100_MB"] = heap100;
    state.counters["heap_2000_MB"] = HeapMb();
}

// The length of a 10 MB MP3 file without a length header, read from its frames (22,000 frames
// of changing bit rates, as variable bit rate encoders write them, behind an ID3 tag).
void BM_Mp3LengthFromFrames(benchmark::State& state) {
    static testing_support::TempDir dir;
    const std::string path = dir / "long.mp3";
    std::string bytes = std::string("ID3\x04\0\0\0\0\x10\0", 10);  // a tag of 2,048 bytes
    bytes += std::string(2048, 'a');
    const unsigned char rates[] = {0x10, 0x90, 0xe0, 0x50};  // 32, 128, 320 and 64 kbit/s
    const std::size_t lengths[] = {104, 417, 1044, 208};
    for (std::size_t i = 0; bytes.size() < 10'000'000; ++i) {
        std::string frame(lengths[i % 4], '\0');
        frame[0] = '\xff';
        frame[1] = '\xfb';
        frame[2] = static_cast<char>(rates[i % 4]);
        bytes += frame;
    }
    testing_support::WriteFile(path, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    double seconds = 0;
    for (auto _ : state) {
        controls::FileByteSource source(fd, bytes.size());
        const auto length = controls::ReadMpegAudioLength(source);
        if (!length) {
            state.SkipWithError("no length");
            break;
        }
        seconds = length->seconds;
    }
    ::close(fd);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["length_s"] = seconds;
}

BENCHMARK_CAPTURE(BM_OpenToDuration, wav_null_sink, "wav", "fakesink")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenToDuration, mp3_null_sink, "mp3", "fakesink")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenToDuration, wav_default_sink, "wav", nullptr)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenToDuration, mp3_default_sink, "mp3", nullptr)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstOpenToDuration, wav, "wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstOpenToDuration, mp3, "mp3")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3LengthFromFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemoryOverOpens, wav, "wav")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_MemoryOverOpens, mp3, "mp3")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
