// SPDX-License-Identifier: MIT
// Loading the largest log the viewer holds, against two floors: finding the lines, and finding
// the lines and their fields without reading a number; then writing its records as CSV rows, and
// both as the decoder does them, line by line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "decoding/log_reader.h"
#include "outputs/csv_export.h"
#include "tools/log_generator.h"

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
  for ([[maybe_unused]] auto _ : state) {
    benchmark::DoNotOptimize(std::count(log.begin(), log.end(), '\n'));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(ScanLines)->Unit(benchmark::kMicrosecond);

// A lower floor: libc's vectorised memchr hops from LF to LF.
void ScanLinesMemchr(benchmark::State& state) {
  const std::string& log = LargestLog();
  for ([[maybe_unused]] auto _ : state) {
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
  for ([[maybe_unused]] auto _ : state) {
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
  for ([[maybe_unused]] auto _ : state) {
    if (orlin::DecodeLogText(log, table, days)) {
      state.SkipWithError("the generated log did not decode");
    }
    benchmark::DoNotOptimize(table.records.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(DecodeLog)->Unit(benchmark::kMicrosecond);

// The rows of the decoded table, as the decoder writes them (with the raw counts, most texts
// reused) and as the viewer's export does (every value formatted).
void FormatCsv(benchmark::State& state) {
  const bool with_counts = state.range(0) != 0;
  const std::string& log = LargestLog();
  std::vector<orlin::TelemetryRecord> records;
  std::vector<orlin::RawCounts> counts;
  for (std::size_t pos = 0, lf; (lf = log.find('\n', pos)) != std::string::npos; pos = lf + 1) {
    orlin::TelemetryRecord record;
    orlin::RawCounts record_counts{};
    int fields = 0;
    if (orlin::DecodeLine(std::string_view(log).substr(pos, lf - pos), record, fields,
                          &record_counts)) {
      records.push_back(record);
      counts.push_back(record_counts);
    }
  }
  orlin::CsvFormatter formatter('.');
  std::string out;
  for ([[maybe_unused]] auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (with_counts) {
        formatter.AppendRecord(out, records[i], &counts[i]);
      } else {
        formatter.AppendRecord(out, records[i]);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(FormatCsv)->Arg(1)->Arg(0)->ArgName("counts")->Unit(benchmark::kMicrosecond);

// What a decoder's thread does with each line of a chunk: the line decoded with its raw counts,
// then its CSV row, both into buffers that are reused, as they are there.
void DecodeToCsv(benchmark::State& state) {
  const std::string& log = LargestLog();
  orlin::CsvFormatter formatter('.');
  orlin::TelemetryRecord record;
  orlin::RawCounts counts{};
  std::string out;
  for ([[maybe_unused]] auto _ : state) {
    out.clear();
    for (std::size_t pos = 0, lf; (lf = log.find('\n', pos)) != std::string::npos; pos = lf + 1) {
      int fields = 0;
      if (orlin::DecodeLine(std::string_view(log).substr(pos, lf - pos), record, fields, &counts)) {
        formatter.AppendRecord(out, record, &counts);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(DecodeToCsv)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
