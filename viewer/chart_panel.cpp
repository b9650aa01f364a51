// SPDX-License-Identifier: MIT
#include "viewer/chart_panel.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include "viewer/chart/chart_caption.h"
#include "viewer/chart/qcustomplot_chart.h"
#include "viewer/fitted_text.h"
#include "viewer/limits_source.h"

namespace orlin::viewer {

namespace {

// &H00C0FFFF and &H00FFFFFF of the design, as red, green, blue.
const QColor kSelectedValueBox(255, 255, 192);
const QColor kValueBox(255, 255, 255);

void SetBoxColour(QLineEdit* box, const QColor& colour) {
  // Only the two boxes whose colour changes get a new palette: a palette change repolishes
  // and repaints the box, and a selection should not do that 44 times.
  if (box->palette().color(QPalette::Base) != colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
  }
}

}  // namespace

ChartPanel::ChartPanel(Form1Controls& controls, const Session& session)
    : controls_(controls), table_(session.Table()), limits_(session.ChannelLimitsInForce()) {
  appended_ = QObject::connect(&session, &Session::RecordsAppended,
                               [this](int first) { DrawAdded(first); });
}

ChartPanel::~ChartPanel() { QObject::disconnect(appended_); }

void ChartPanel::Select(int channel) {
  if (channel < 0 || channel >= kChannelCount) {
    return;
  }
  selected_channel_ = channel;
  const auto index = static_cast<std::size_t>(channel);

  controls_.Frame1->setTitle(
      ChartCaption(controls_.Option1[index]->text(), controls_.Label2[index]->text()));

  // The group is exclusive, so choosing this button unchooses all the others.
  controls_.Option1[index]->setChecked(true);
  for (std::size_t i = 0; i < controls_.Text1.size(); ++i) {
    SetBoxColour(controls_.Text1[i], i == index ? kSelectedValueBox : kValueBox);
  }

  Draw(channel);
}

void ChartPanel::Draw(int channel) {
  const bool bars = controls_.Check1->isChecked();
  ShowTimeSpan(DrawChannelChart(*controls_.MSChart1, table_, channel, bars, AllDays()));
  controls_.MSChart1->SetLimitLines(LimitsOfChannel(limits_, channel));
}

void ChartPanel::DrawAdded(int first) {
  if (controls_.MSChart1->RowCount() != first) {
    Draw(selected_channel_);
    return;
  }
  ShowTimeSpan(DrawAddedRecords(*controls_.MSChart1, table_, first, selected_channel_, AllDays()));
}

bool ChartPanel::AllDays() const { return controls_.Combo1->currentText() == kAllDaysText; }

void ChartPanel::ShowTimeSpan(const std::string& text) {
  SetFittedText(controls_.Label3,
                QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace orlin::viewer
