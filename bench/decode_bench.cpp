// SPDX-License-Identifier: MIT
// Loading the largest log the viewer holds, against two floors: finding the lines, and finding
// the lines and their fields without reading a number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "tools/log_generator.h"
#include "decoding/log_reader.h"

namespace {

const std::string& LargestLog() {
  static const std::string log = [] {
    orlin::genlog::GeneratorOptions options;
    options.lines = orlin::kRecordSlots;
    options.days = 2;
    return orlin::genlog::GenerateLog(options);
  }();
  return log;
}

class NoDays : public orlin::DaySink {
 public:
  void AddDay(const std::string& day) override { benchmark::DoNotOptimize(day.data()); }
};

// The floor: count the LFs.
void ScanLines(benchmark::State& state) {
  const std::string& log = LargestLog();
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::count(log.begin(), log.end(), '\n'));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(ScanLines)->Unit(benchmark::kMicrosecond);

// A lower floor: libc's vectorised memchr hops from LF to LF.
void ScanLinesMemchr(benchmark::State& state) {
  const std::string& log = LargestLog();
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* p = log.data();
    const char* const end = p + log.size();
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      ++lines;
      p = lf + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(ScanLinesMemchr)->Unit(benchmark::kMicrosecond);

void SplitFields(benchmark::State& state) {
  const std::string& log = LargestLog();
  for (auto _ : state) {
    std::size_t fields = 0;
    const char* p = log.data();
    const char* const end = p + log.size();
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      for (const char* c = p; c != lf; ++c) {
        fields += *c == ',';
      }
      ++fields;
      p = lf + 1;
    }
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(SplitFields)->Unit(benchmark::kMicrosecond);

void DecodeLog(benchmark::State& state) {
  const std::string& log = LargestLog();
  orlin::RecordTable table;
  NoDays days;
  for (auto _ : state) {
    if (orlin::DecodeLogText(log, table, days)) {
      state.SkipWithError("the generated log did not decode");
    }
    benchmark::DoNotOptimize(table.records.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(DecodeLog)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
