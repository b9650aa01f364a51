// SPDX-License-Identifier: MIT
// The passes and events of the largest table the viewer holds, as its window computes them on
// every load. Goal: under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tools/log_generator.h"
#include "decoding/log_reader.h"
#include "decoding/passes.h"

namespace {

class NoDays : public orlin::DaySink {
 public:
  void AddDay(const std::string& day) override { benchmark::DoNotOptimize(day.data()); }
};

const orlin::RecordTable& LargestTable() {
  static const orlin::RecordTable table = [] {
    orlin::genlog::GeneratorOptions options;
    options.lines = orlin::kRecordSlots;
    options.days = 2;
    orlin::RecordTable loaded;
    NoDays days;
    if (orlin::DecodeLogText(orlin::genlog::GenerateLog(options), loaded, days)) {
      std::abort();
    }
    return loaded;
  }();
  return table;
}

void SummarizeLargestTable(benchmark::State& state) {
  const orlin::RecordTable& table = LargestTable();
  std::size_t passes = 0;
  for ([[maybe_unused]] auto _ : state) {
    const orlin::PassList list = orlin::SummarizePasses(table);
    passes = list.passes.size();
    benchmark::DoNotOptimize(list.events.data());
  }
  state.counters["records"] = table.RecordCount;
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(SummarizeLargestTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
