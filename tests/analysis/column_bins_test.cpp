// SPDX-License-Identifier: MIT
// Pixel columns against the plain records they hold.
#include "analysis/column_bins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orlin::analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 1,000 records one second apart into 7 columns (uneven on purpose), with single-sample spikes
// up and down and NaN values sprinkled in: every column equals the plain records of its span.
TEST(ColumnBins, EachColumnHoldsItsRecordsSpikesIncluded) {
  std::vector<double> x(1000);
  std::vector<double> v(1000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = 5000 + static_cast<double>(i);
    v[i] = std::sin(static_cast<double>(i) / 40.0);
  }
  v[123] = 90;  // spikes, one record each
  v[777] = -80;
  v[500] = kNaN;  // no number
  v[501] = kNaN;
  const double begin = 5000;
  const double end = 6000;
  constexpr int kColumns = 7;
  ColumnBinner binner(begin, end, kColumns);
  // Fed out of order, as another reader of the records may feed it.
  for (std::size_t i = x.size(); i-- > 0;) {
    binner.Add(x[i], v[i]);
  }
  ASSERT_EQ(binner.Bins().size(), std::size_t{kColumns});
  double max_seen = -1e9;
  double min_seen = 1e9;
  for (int c = 0; c < kColumns; ++c) {
    const double lo = binner.ColumnBegin(c);
    const double hi = lo + binner.ColumnWidth();
    long count = 0;
    double sum = 0;
    double mn = 1e9;
    double mx = -1e9;
    double first = 1e18;
    double last = -1e18;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i] >= lo && x[i] < hi && !std::isnan(v[i])) {
        ++count;
        sum += v[i];
        mn = std::min(mn, v[i]);
        mx = std::max(mx, v[i]);
        first = std::min(first, x[i]);
        last = std::max(last, x[i]);
      }
    }
    const ColumnBin& bin = binner.Bins()[static_cast<std::size_t>(c)];
    EXPECT_EQ(bin.count, count) << c;
    EXPECT_EQ(bin.min, mn) << c;
    EXPECT_EQ(bin.max, mx) << c;
    EXPECT_NEAR(bin.Mean(), sum / static_cast<double>(count), 1e-12) << c;
    EXPECT_EQ(bin.first_x, first) << c;
    EXPECT_EQ(bin.last_x, last) << c;
    max_seen = std::max(max_seen, bin.max);
    min_seen = std::min(min_seen, bin.min);
  }
  EXPECT_EQ(max_seen, 90);
  EXPECT_EQ(min_seen, -80);
}

TEST(ColumnBins, LeavesOutWhatLiesOutsideOrIsNotANumber) {
  ColumnBinner binner(0, 10, 2);
  for (const double x : {-0.001, 10.0, 11.0, kNaN}) {
    binner.Add(x, 1);
  }
  binner.Add(3, kNaN);
  binner.Add(9.999, 4);
  binner.Add(0, 2);
  EXPECT_EQ(binner.Bins()[0].count, 1);
  EXPECT_EQ(binner.Bins()[0].sum, 2);
  EXPECT_EQ(binner.Bins()[1].count, 1);
  EXPECT_EQ(binner.Bins()[1].max, 4);
}

}  // namespace
}  // namespace orlin::analysis
