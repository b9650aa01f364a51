// SPDX-License-Identifier: MIT
// A chart that records what DrawChart does to it: every call in order, and the grid it built.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/chart/chart_adapter.h"

namespace orlin::testing {

// Each override stores its argument for later checks and appends one line to calls, so a test can
// check both the final settings and the order of the calls.
class RecordingChart : public ChartAdapter {
 public:
  void SetChartType(ChartType chart_type) override {
    type = chart_type;
    Log(chart_type == ChartType::kBar2d ? "type bar" : "type line");
  }
  void SetSeriesPenWidth(int width) override {
    pen_width = width;
    Log("pen " + std::to_string(width));
  }
  void SetAutoCategorySpacing(bool automatic) override {
    auto_spacing = automatic;
    Log(automatic ? "auto on" : "auto off");
  }
  void SetCategoriesPerLabel(std::int16_t categories) override {
    per_label = categories;
    Log("per label " + std::to_string(categories));
  }
  void SetCategoriesPerTick(std::int16_t categories) override {
    per_tick = categories;
    Log("per tick " + std::to_string(categories));
  }
  // Resets data and labels to rows empty strings, so a second call drops every cell set before it.
  void SetRowCount(int rows) override {
    row_count = rows;
    data.assign(static_cast<std::size_t>(rows), "");
    labels.assign(static_cast<std::size_t>(rows), "");
    Log("rows " + std::to_string(rows));
  }
  void SelectCell(int selected_row, int selected_column) override {
    row = selected_row;
    column = selected_column;
    Log("cell " + std::to_string(row) + " " + std::to_string(column));
  }
  void SetCellData(std::string_view decimal_text) override {
    // Rows count from 1: row 1 is data[0]. at() throws std::out_of_range for a row outside
    // 1..rows, including any cell set before SetRowCount.
    data.at(static_cast<std::size_t>(row - 1)) = std::string(decimal_text);
    // Records whether any value went into a column other than 1.
    if (column != 1) {
      data_outside_column_1 = true;
    }
    Log("data " + std::string(decimal_text));
  }
  void SetRowLabel(std::string_view label) override {
    // Indexed by row - 1 in the same way as data, and at() throws for rows out of range.
    labels.at(static_cast<std::size_t>(row - 1)) = std::string(label);
    Log("label " + std::string(label));
  }

  std::vector<std::string> calls;
  // An empty optional means that setter was never called.
  std::optional<ChartType> type;
  std::optional<int> pen_width;
  std::optional<bool> auto_spacing;
  std::optional<int> per_label;
  std::optional<int> per_tick;
  std::optional<int> row_count;
  // The last selected cell. Both are 0 until SelectCell is called.
  int row = 0;
  int column = 0;
  bool data_outside_column_1 = false;
  std::vector<std::string> data;    // by row - 1
  std::vector<std::string> labels;  // by row - 1

 private:
  void Log(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace orlin::testing
