// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace orlin {

enum class ChartType : std::uint8_t {
  kBar2d,   // one bar per category
  kLine2d,  // one line through the categories
};

// The chart as the viewer drives it: these operations and nothing else, so that any chart that
// offers them can take its place and a test can record them. Rows are the categories (one per
// record), columns the series; both count from 1. Everything not set here (colours, value axis,
// fonts) is the chart's own.
class ChartAdapter {
 public:
  virtual ~ChartAdapter() = default;

  virtual void SetChartType(ChartType type) = 0;
  // Pen width of series 1, in the chart's own width unit (kPenUnitsPerPixel in draw_chart.h).
  virtual void SetSeriesPenWidth(int width) = 0;
  // On: the chart chooses how many categories share a label and a tick mark. Off: the two
  // counts below apply.
  virtual void SetAutoCategorySpacing(bool automatic) = 0;
  virtual void SetCategoriesPerLabel(std::int16_t categories) = 0;
  virtual void SetCategoriesPerTick(std::int16_t categories) = 0;
  // Rows of the data grid; new rows hold no data and no label.
  virtual void SetRowCount(int rows) = 0;
  virtual void SelectCell(int row, int column) = 0;
  // Data of the selected cell as decimal text with "." ("12.5", "-0.25", "1e+300", "inf").
  virtual void SetCellData(std::string_view decimal_text) = 0;
  // Label of the selected cell's row.
  virtual void SetRowLabel(std::string_view label) = 0;
};

}  // namespace orlin
