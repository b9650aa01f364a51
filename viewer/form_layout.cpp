// SPDX-License-Identifier: MIT
#include "viewer/form_layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "viewer/chart/chart_caption.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/fitted_text.h"
#include "viewer/twips.h"

namespace orlin::viewer {

namespace {

// Colours of the design (&H00F0F0F0 and friends, written here as red, green, blue).
const QColor kFormGrey(240, 240, 240);
const QColor kStatusText(128, 128, 128);
const QColor kWhite(255, 255, 255);

// Left edges of the three grid columns: option button, value box, unit label.
struct ColumnTwips {
  int option_left;
  int value_left;
  int unit_left;
};
constexpr std::array<ColumnTwips, 3> kColumns{{{120, 2280, 3120},  //
                                               {3840, 6000, 6840},
                                               {7560, 9720, 10560}}};
constexpr int kFirstRowTop = 120;
constexpr int kRowPitch = 240;

void Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
  if (role == QPalette::Window) {
    widget->setAutoFillBackground(true);
  }
}

template <typename Widget>
Widget* Make(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QLineEdit* MakeReadOnlyBox(QWidget* parent, const QString& name, bool framed) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setFrame(framed);
  return box;
}

void BuildChannelGrid(QWidget* client, Form1Controls& c) {
  c.Option1Group = new QButtonGroup(client);
  c.Option1Group->setExclusive(true);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const GridCell cell = ChannelCell(channel);
    const ColumnTwips& column = kColumns[static_cast<std::size_t>(cell.column)];
    const int top = kFirstRowTop + kRowPitch * cell.row;
    const auto index = static_cast<std::size_t>(channel);

    auto* option = new QRadioButton(client);
    option->setObjectName(QStringLiteral("Option1_%1").arg(channel));
    SetBackground(option, QPalette::Window, kFormGrey);
    c.Option1Group->addButton(option, channel);
    c.Option1[index] = option;

    QLineEdit* value = MakeReadOnlyBox(client, QStringLiteral("Text1_%1").arg(channel), true);
    SetBackground(value, QPalette::Base, kWhite);
    c.Text1[index] = value;

    auto* unit = new QLabel(client);
    unit->setObjectName(QStringLiteral("Label2_%1").arg(channel));
    c.Label2[index] = unit;

    if (channel == 0) {
      // The uptime count can run to many digits: a wider box, right-aligned, and no unit.
      Place(option, column.option_left, top, 1575, 195);
      Place(value, 2040, top, 975, 285);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Place(unit, column.unit_left, top, 495, 255);
      unit->hide();
    } else {
      Place(option, column.option_left, top, 2055, 195);
      Place(value, column.value_left, top, 735, 285);
      Place(unit, column.unit_left, top, 495, 255);
    }
  }
}

}  // namespace

GridCell ChannelCell(int channel) {
  if (channel <= 14) {
    return {0, channel};
  }
  if (channel <= 27) {
    return {1, channel - 15};
  }
  switch (channel) {
    case 31:
      return {2, 4};
    case 32:
      return {2, 3};
    case 33:
      return {1, 13};
    default:
      break;
  }
  if (channel <= 30) {
    return {2, channel - 28};
  }
  return {2, channel - 29};  // 34..43 fill rows 5..14
}

Form1Controls BuildForm1(QWidget* client) {
  Form1Controls c;
  client->setFont(UiFont(8.25));
  SetBackground(client, QPalette::Window, kFormGrey);

  BuildChannelGrid(client, c);

  c.Label4 = Make<QLabel>(client, "Label4");
  Place(c.Label4, 3840, 3600, 735, 255);
  SetFittedText(c.Label4, QStringLiteral("timestamp:"));

  c.Label1 = Make<QLabel>(client, "Label1");
  Place(c.Label1, 4680, 3600, 2055, 375);
  c.Label1->setFont(UiFont(9.75, true));
  c.Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);

  c.Frame1 = Make<QGroupBox>(client, "Frame1");
  Place(c.Frame1, 120, 3840, 11055, 4575);
  c.Frame1->setFont(ChartCaptionFont());

  // The chart copies its font into its axes and readout when it is made. Made on the client
  // area it takes the design's 8.25 pt, which a later setFont() would not reach; made in the
  // frame it would take the frame's bold caption font.
  c.MSChart1 = Make<QCustomPlotChart>(client, "MSChart1");
  c.MSChart1->setParent(c.Frame1);
  Place(c.MSChart1, 120, 240, 10815, 4215);

  c.Check1 = Make<QCheckBox>(c.Frame1, "Check1");
  Place(c.Check1, 10440, 4200, 375, 255);
  c.Check1->setFont(UiFont(8.25));
  c.Check1->setText(QStringLiteral("B"));
  // The box is 25 px wide; the style's usual gap after the indicator would leave no room for the
  // "B" itself.
  c.Check1->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
  c.Check1->setChecked(true);
  c.Check1->raise();  // it overlaps the chart's bottom right corner

  c.Command1 = Make<QPushButton>(client, "Command1");
  Place(c.Command1, 120, 8520, 495, 315);
  c.Command1->setText(QStringLiteral("S"));

  c.Text4 = MakeReadOnlyBox(client, QStringLiteral("Text4"), false);
  Place(c.Text4, 720, 8520, 2175, 285);
  SetBackground(c.Text4, QPalette::Base, kFormGrey);
  {
    QPalette palette = c.Text4->palette();
    palette.setColor(QPalette::Text, kStatusText);
    c.Text4->setPalette(palette);
  }

  c.Label3 = Make<QLabel>(client, "Label3");
  Place(c.Label3, 3000, 8520, 4815, 255);
  c.Label3->setFont(UiFont(8.25, true));
  c.Label3->setText(QStringLiteral("time span"));

  c.Combo1 = Make<QComboBox>(client, "Combo1");
  Place(c.Combo1, 7800, 8520, 1215, 315);
  c.Combo1->setEditable(true);
  // Typing a day must not add it to the list: the list holds the days of loaded lines only.
  c.Combo1->setInsertPolicy(QComboBox::NoInsert);
  // A day is the widest text the box shows, and it has to be read whole.
  SetFittedText(c.Combo1->lineEdit(), QStringLiteral("2018-03-03"));
  // The first entry, so that the whole of the last open can be chosen again.
  c.Combo1->addItem(kAllDaysText);
  c.Combo1->setEditText(kAllDaysText);

  c.Text2 = MakeReadOnlyBox(client, QStringLiteral("Text2"), false);
  Place(c.Text2, 9000, 8520, 855, 285);
  c.Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetBackground(c.Text2, QPalette::Base, kFormGrey);

  c.HScroll1 = new QScrollBar(Qt::Horizontal, client);
  c.HScroll1->setObjectName(QStringLiteral("HScroll1"));
  Place(c.HScroll1, 9960, 8520, 1215, 375);
  c.HScroll1->setRange(1, 1);
  c.HScroll1->setValue(1);
  c.HScroll1->setEnabled(false);

  c.Picture3 = Make<QLabel>(client, "Picture3");
  return c;
}

void InitChannelLabels(Form1Controls& controls) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const ChannelInfo& info = ChannelTable[static_cast<std::size_t>(channel)];
    controls.Option1[static_cast<std::size_t>(channel)]->setText(
        QString::fromLatin1(info.caption.data(), static_cast<qsizetype>(info.caption.size())));
    if (channel > 0) {
      controls.Label2[static_cast<std::size_t>(channel)]->setText(
          QString::fromLatin1(info.unit.data(), static_cast<qsizetype>(info.unit.size())));
    }
  }
}

}  // namespace orlin::viewer
