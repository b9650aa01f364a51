// SPDX-License-Identifier: MIT
// The plotter's bins against the records they took: however often they doubled, each bin holds
// exactly what the records in its span give.
#include "app/plot_bins.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orlin {
namespace {

// Channel 1's missing values are quiet NaNs, and first and last start as NaN until a record in the
// bin gives a value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One input: the x of each record in arrival order, the number of bins DoublingBins may hold, and
// the bin width expected once all records are in.
struct BinCase {
  const char* name;
  std::vector<double> xs;  // in the order the records come
  int capacity;
  double width;     // of the bins at the end
  int coarsen = 0;  // bins CoarsenTo leaves at most, if not 0
};

// Channel 0 a wavy value, channel 1 no value on every third record.
double Value(int channel, std::size_t record) {
  // (record * 7) % 11 runs over 0..10, so wave lies in -5..5. For record 2: 14 % 11 = 3, so wave
  // is -2; channel 1 then gives -2 * 10 + 1 = -19. Records 0, 3, 6 and so on give NaN.
  const auto wave = static_cast<double>((record * 7) % 11) - 5;
  return channel == 0 ? wave : (record % 3 == 0 ? kNaN : wave * 10 + 1);
}

class DoublingBinsTest : public ::testing::TestWithParam<BinCase> {};

TEST_P(DoublingBinsTest, EachBinHoldsWhatItsRecordsGive) {
  const BinCase& c = GetParam();
  // Two channels, matching the two values passed to each Add below.
  DoublingBins bins(2, c.capacity, true);
  for (std::size_t r = 0; r < c.xs.size(); ++r) {
    const double values[2] = {Value(0, r), Value(1, r)};
    // Each label carries the record's index, so the check below can tell which record's label a
    // bin kept.
    bins.Add(c.xs[r], values, "label " + std::to_string(r));
  }
  if (c.coarsen > 0) {
    bins.CoarsenTo(c.coarsen);
  }
  EXPECT_EQ(bins.BinWidth(), c.width);
  ASSERT_LE(bins.Size(), c.capacity);
  // min_before_max is compared with record indices further down, and those follow x order only
  // when the xs are sorted.
  const bool in_order = std::is_sorted(c.xs.begin(), c.xs.end());
  long placed = 0;
  for (int i = 0; i < bins.Size(); ++i) {
    const double begin = bins.BinBegin(i);
    std::string label;
    for (int channel = 0; channel < 2; ++channel) {
      long count = 0;
      double min = std::numeric_limits<double>::infinity();
      double max = -min;
      double first_x = 0;
      double first = kNaN;
      double last_x = 0;
      double last = kNaN;
      std::size_t min_at = 0;
      std::size_t max_at = 0;
      for (std::size_t r = 0; r < c.xs.size(); ++r) {
        // A bin's span is half-open: x == begin counts, x == begin + width belongs to the next
        // bin.
        if (c.xs[r] < begin || c.xs[r] >= begin + bins.BinWidth()) {
          continue;
        }
        // The label is taken before the NaN check and outside the channel loop, so it is the first
        // record in arrival order that falls in the span, whatever its values.
        if (label.empty()) {
          label = "label " + std::to_string(r);
        }
        const double value = Value(channel, r);
        if (std::isnan(value)) {
          continue;
        }
        // first is the value at the smallest x; the strict < keeps the earlier record when two
        // share that x.
        if (count == 0 || c.xs[r] < first_x) {
          first_x = c.xs[r];
          first = value;
        }
        // last is the value at the largest x; >= lets a later record with the same x replace it.
        if (count == 0 || c.xs[r] >= last_x) {
          last_x = c.xs[r];
          last = value;
        }
        // min_at and max_at use the strict comparison before min and max move, so on equal values
        // the earliest record keeps the mark.
        min_at = value < min ? r : min_at;
        max_at = value > max ? r : max_at;
        min = std::min(min, value);
        max = std::max(max, value);
        ++count;
      }
      const PlotBin& bin = bins.Bin(channel, i);
      SCOPED_TRACE(testing::Message() << "bin " << i << " channel " << channel);
      // ASSERT, because with the wrong count the min, max, first and last checks below would be
      // comparing different records.
      ASSERT_EQ(bin.column.count, count);
      // Only channel 0 is summed: it has a value on every record, so its counts add up to all
      // records placed.
      placed += channel == 0 ? count : 0;
      if (count == 0) {
        continue;
      }
      EXPECT_EQ(bin.column.min, min);
      EXPECT_EQ(bin.column.max, max);
      EXPECT_EQ(bin.column.first_x, first_x);
      EXPECT_EQ(bin.column.last_x, last_x);
      EXPECT_EQ(bin.first_value, first);
      EXPECT_EQ(bin.last_value, last);
      if (in_order) {
        EXPECT_EQ(bin.min_before_max, min_at <= max_at);
      }
    }
    EXPECT_EQ(bins.Label(i), label);
  }
  EXPECT_EQ(placed, static_cast<long>(c.xs.size()));  // no record lost on the way
}

// count x values 0, step, 2 * step, and so on.
std::vector<double> Steps(int count, double step = 1) {
  std::vector<double> xs;
  xs.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    xs.push_back(i * step);
  }
  return xs;
}

// Expected widths double from 1. For 29 records at 0..28 with 8 bins, width 2 needs at least 15
// bins, more than 8, while width 4 needs only 8. Coarsening to 2 bins then gives width 16, because
// [0, 16) and [16, 32) cover 0..28.
INSTANTIATE_TEST_SUITE_P(
    Records, DoublingBinsTest,
    ::testing::Values(
        BinCase{"fewer_records_than_bins_one_bin_each", Steps(6), 8, 1},
        BinCase{"exactly_as_many_records_as_bins", Steps(8), 8, 1},
        BinCase{"one_record_more_merges_once", Steps(9), 8, 2},
        BinCase{"records_outgrow_the_bins_several_times", Steps(29), 8, 4},
        BinCase{"coarsened_for_a_narrow_picture", Steps(29), 8, 16, 2},
        BinCase{"times_with_pass_gaps", {0, 1, 2, 3, 400, 401, 402, 1000, 1001, 5000}, 16, 512},
        BinCase{
            "time_going_back_grows_the_bins_leftwards", {100, 101, 105, 90, 130, 50, 102}, 8, 16}),
    [](const ::testing::TestParamInfo<BinCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orlin
