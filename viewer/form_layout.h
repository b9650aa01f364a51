// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>

#include "viewer/chart/ui_font.h"
#include "viewer/decoding_core.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace orlin {
class QCustomPlotChart;
}  // namespace orlin

namespace orlin::viewer {

// The controls of Form1's client area, named as the window's design names them. Arrays are
// indexed by channel number.
struct Form1Controls {
  std::array<QRadioButton*, kChannelCount> Option1{};  // channel captions, one exclusive group
  std::array<QLineEdit*, kChannelCount> Text1{};       // value boxes
  std::array<QLabel*, kChannelCount> Label2{};         // units; Label2[0] is never shown
  QButtonGroup* Option1Group = nullptr;                // ids are channel numbers
  QLabel* Label4 = nullptr;
  QLabel* Label1 = nullptr;  // timestamp of the shown record
  QGroupBox* Frame1 = nullptr;
  QCustomPlotChart* MSChart1 = nullptr;  // the chart of the selected channel, inside Frame1
  QCheckBox* Check1 = nullptr;
  QPushButton* Command1 = nullptr;
  QLineEdit* Text4 = nullptr;  // status line
  QLabel* Label3 = nullptr;
  QComboBox* Combo1 = nullptr;
  QLineEdit* Text2 = nullptr;  // record counter
  QScrollBar* HScroll1 = nullptr;
  QLabel* Picture3 = nullptr;  // hidden copy of the client area, for snapshots
};

// Combo1's text while whole logs are shown, and the first entry of its list, before the days.
inline const QString kAllDaysText = QStringLiteral("all days");

// Client-area size of Form1, in twips.
inline constexpr int kForm1ClientWidthTwips = 11250;
inline constexpr int kForm1ClientHeightTwips = 8970;

// Row and column of a channel in the three-column grid.
struct GridCell {
  int column;  // 0 left, 1 middle, 2 right
  int row;     // 0..14, from the top
};
[[nodiscard]] GridCell ChannelCell(int channel);

// Creates every control at its design position and size inside `client`, with the start-up
// texts and colours. Captions and units come later, from InitChannelLabels.
[[nodiscard]] Form1Controls BuildForm1(QWidget* client);

// Writes the channel captions into the option buttons and the units into their labels.
void InitChannelLabels(Form1Controls& controls);

}  // namespace orlin::viewer
