// Add Directory on a large folder: the folder browser's OK, from listing the folder again to the
// browser closing, with every file of the folder appended to the empty playlist. The folder holds
// 5,000 files, or 32,767, as many as the playlist takes. Target: 5,000 files well under a second,
// the time growing in proportion to the number of files.
//
//   build/bench/player/adddir_bench
#include <benchmark/benchmark.h>

#include <string>

#include "player/Form2.h"
#include "player/Form3.h"
#include "tests/support/test_support.h"

namespace {

void BM_AddDirectory(benchmark::State& state) {
    const long files = state.range(0);
    testing_support::TempDir program;
    qputenv("KESTO_PROGRAM_DIR", QByteArray::fromStdString(program.path()));
    testing_support::TempDir folder;
    for (long i = 0; i < files; ++i) {
        const std::string digits = std::to_string(100000 + i).substr(1);  // t00000.mp3 and on
        testing_support::WriteFile(folder / ("t" + digits + ".mp3"), "");
    }
    auto& playlist = *Form2;
    for (auto _ : state) {
        state.PauseTiming();
        playlist.Command6_Click();
        Form3->Dir1.SetPath(folder.path());
        state.ResumeTiming();
        Form3->Label2_Click();
        benchmark::DoNotOptimize(playlist.List1.ListCount());
    }
    if (playlist.List2.ListCount() != files) state.SkipWithError("not every file was added");
    state.SetItemsProcessed(state.iterations() * files);
    vb::Unload(playlist);
}
BENCHMARK(BM_AddDirectory)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
