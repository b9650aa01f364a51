// SPDX-License-Identifier: MIT
// The passes and events of the largest table the viewer holds, as its window computes them on
// every load. Goal: under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "decoding/limits.h"
#include "decoding/log_reader.h"
#include "decoding/passes.h"
#include "tools/log_generator.h"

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

void Summarize(benchmark::State& state, const orlin::Limits& limits) {
  const orlin::RecordTable& table = LargestTable();
  std::size_t passes = 0;
  std::size_t events = 0;
  for ([[maybe_unused]] auto _ : state) {
    const orlin::PassList list = orlin::SummarizePasses(table, orlin::kDefaultPassGap, '.', limits);
    passes = list.passes.size();
    events = list.events.size();
    benchmark::DoNotOptimize(list.events.data());
  }
  state.counters["records"] = table.RecordCount;
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["events"] = static_cast<double>(events);
}

// No limits, as before there were any.
void SummarizeLargestTable(benchmark::State& state) { Summarize(state, {}); }
BENCHMARK(SummarizeLargestTable)->Unit(benchmark::kMicrosecond);

// The limits a package ships: the ten flags and antennas.
void SummarizeLargestTableShippedLimits(benchmark::State& state) {
  const orlin::LimitsFile file = orlin::ReadLimitsFile(ORLIN_SHIPPED_LIMITS);
  if (file.error || file.limits.empty()) {
    state.SkipWithError("the shipped limits.ini cannot be read");
    return;
  }
  Summarize(state, file.limits);
}
BENCHMARK(SummarizeLargestTableShippedLimits)->Unit(benchmark::kMicrosecond);

// The most a frame can be checked against: every channel with all four limits, each channel's
// yellow band the middle of the values it reads in the table, so states change often.
void SummarizeLargestTableEveryChannelLimited(benchmark::State& state) {
  const orlin::RecordTable& table = LargestTable();
  orlin::Limits limits;
  for (int channel = 0; channel < orlin::kChannelCount; ++channel) {
    double low = table.records[0].Values[static_cast<std::size_t>(channel)];
    double high = low;
    for (int i = 0; i < table.RecordCount; ++i) {
      const double value =
          table.records[static_cast<std::size_t>(i)].Values[static_cast<std::size_t>(channel)];
      low = value < low ? value : low;
      high = value > high ? value : high;
    }
    const double span = high - low;
    limits.channels.push_back(
        {channel, low + span * 0.1, low + span * 0.3, high - span * 0.3, high - span * 0.1});
  }
  Summarize(state, limits);
}
BENCHMARK(SummarizeLargestTableEveryChannelLimited)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
