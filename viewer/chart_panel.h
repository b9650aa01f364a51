// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaObject>
#include <string>

#include "viewer/decoding_core.h"
#include "viewer/form_layout.h"
#include "viewer/session.h"

namespace orlin::viewer {

// The selected channel and what shows it: its highlighted value box, the chart frame's caption,
// the chart of its values over the session's records, and the time span below the chart. It
// draws the records following adds as the session tells of them; a load draws anew through the
// window's selection of a channel.
class ChartPanel {
 public:
  // Both outlive the panel: they are the window's own.
  ChartPanel(Form1Controls& controls, const Session& session);
  ~ChartPanel();
  ChartPanel(const ChartPanel&) = delete;
  ChartPanel& operator=(const ChartPanel&) = delete;

  // Makes `channel` (0..43) the selected one: its option button chosen and every other one not,
  // the frame captioned with its name and unit, its value box highlighted and every other one
  // white, and its chart drawn.
  void Select(int channel);

  // Plots `channel` over the loaded records, as bars while "B" is checked, labelled by time of
  // day once a single day has been chosen, with the lines of its limits where it has any, and
  // writes the time span below the chart.
  void Draw(int channel);

  // After records were appended to the table from slot `first` on: adds them to the chart of
  // the selected channel, keeping its zoom, and writes the time span. A chart that shows other
  // records than those before `first` is drawn whole instead.
  void DrawAdded(int first);

  // 0 until the first selection.
  [[nodiscard]] int SelectedChannel() const { return selected_channel_; }

 private:
  [[nodiscard]] bool AllDays() const;
  void ShowTimeSpan(const std::string& text);

  Form1Controls& controls_;
  const RecordTable& table_;
  const Limits& limits_;
  int selected_channel_ = 0;
  QMetaObject::Connection appended_;
};

}  // namespace orlin::viewer
