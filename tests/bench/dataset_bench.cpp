// How much memory and time a large dataset file takes to load: 4 MB read
// into a bank. Two shapes: one dataset of two million one-character lines
// (as many line positions as lines, each with its filter), and a quiz of
// ten-line datasets of forty-character lines. The counters give the heap a
// loaded bank holds, how far the process's resident peak rose while loading,
// and that peak (with the 4 MB text the benchmark builds).
#include <malloc.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <string>

#include "engine/platform/lifetime.h"
#include "game/objects/dataset_bank.h"

namespace {

constexpr size_t kFileSize = 4 * 1024 * 1024;

std::string OneCharacterLines() {
  std::string text;
  while (text.size() + 6 < kFileSize) text += "a\n";
  return text + "&\n&&\n";
}

std::string QuizLines() {
  std::string text = "defaultFilter=parse \" ,;:\"\nlineFilter 1 parse \"|\"\n";
  const std::string line = "Quanto e 7 + 5, e quanto e 12 - 5 ? 12 7\n";
  for (int dataset = 0; text.size() + 11 * line.size() + 4 < kFileSize; ++dataset) {
    for (int i = 0; i < 10; ++i) text += line;
    text += dataset % 50 == 49 ? "&\n&&\n" : "&\n";
  }
  return text + "&&\n";
}

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

long PeakResidentKb() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void LoadDataset(benchmark::State& state, const std::string& text) {
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  double held_mb = 0, peak_rise_mb = 0;
  for (auto _ : state) {
    const size_t heap_before = HeapInUse();
    const long peak_before = PeakResidentKb();
    {
      const ZQOwned<RDatasetBank> bank = MakeOwned<RDatasetBank>();
      bank->Use(ReadDatasetFile(bytes));
      held_mb = static_cast<double>(HeapInUse() - heap_before) / (1024 * 1024);
      benchmark::DoNotOptimize(bank->CurrentLines());
    }
    peak_rise_mb = std::max(peak_rise_mb, static_cast<double>(PeakResidentKb() - peak_before) / 1024);
  }
  state.counters["held_MB"] = held_mb;
  state.counters["peak_rise_MB"] = peak_rise_mb;
  state.counters["peak_resident_MB"] = static_cast<double>(PeakResidentKb()) / 1024;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void OneDatasetOfTinyLines(benchmark::State& state) { LoadDataset(state, OneCharacterLines()); }
void QuizOfManyDatasets(benchmark::State& state) { LoadDataset(state, QuizLines()); }

}  // namespace

BENCHMARK(OneDatasetOfTinyLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QuizOfManyDatasets)->Unit(benchmark::kMillisecond)->Iterations(3);
