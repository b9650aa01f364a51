// SPDX-License-Identifier: MIT
#include "viewer/limit_marks.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <limits>
#include <optional>
#include <string_view>

#include "decoding/decimal_separator.h"
#include "viewer/chart/draw_chart.h"

namespace orlin::viewer {

namespace {

// Darker than the states' usual names, so that a 2-pixel frame reads on white and on the
// selected box's pale yellow alike.
const QColor kYellowMark(214, 150, 0);
const QColor kRedMark(210, 0, 0);
// Pixels a sign may reach past its unit's place: the gap to the next column, or to the window's
// edge beside the right one.
constexpr int kSignOverhang = 12;

QString LimitText(double limit, char decimal_separator) {
  char buffer[kDecimalTextMaxChars];
  const std::string_view digits = DecimalText(limit, buffer);
  QString text = QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
  return text.replace(QLatin1Char('.'), QLatin1Char(decimal_separator));
}

}  // namespace

LimitMarkTexts LimitMarkTextsOf(const ChannelLimits& limits, double value, char decimal_separator) {
  const std::optional<LimitState> state = limits.StateOf(value);
  if (!state || *state == LimitState::kGreen) {
    return {};
  }
  const bool red = *state == LimitState::kRed;
  const double high = red ? limits.red_high : limits.yellow_high;
  const bool above = value > high;
  const double crossed = above ? high : (red ? limits.red_low : limits.yellow_low);
  const QString arrow = above ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC");
  return {red ? arrow + arrow : arrow,
          QStringLiteral("%1 the %2 %3 limit %4")
              .arg(above ? QStringLiteral("Above") : QStringLiteral("Below"),
                   red ? QStringLiteral("red") : QStringLiteral("yellow"),
                   above ? QStringLiteral("high") : QStringLiteral("low"),
                   LimitText(crossed, decimal_separator))};
}

LimitMarks::LimitMarks(const Form1Controls& controls, const Limits& limits) : controls_(controls) {
  for (const ChannelLimits& channel_limits : limits.channels) {
    if (channel_limits.channel < 0 || channel_limits.channel >= kChannelCount) {
      continue;
    }
    const auto index = static_cast<std::size_t>(channel_limits.channel);
    QLineEdit* box = controls.Text1[index];
    QLabel* unit = controls.Label2[index];
    Mark& mark = marks_[index];
    mark.limits = &channel_limits;

    mark.frame = new QFrame(box->parentWidget());
    mark.frame->setObjectName(QStringLiteral("LimitFrame_%1").arg(channel_limits.channel));
    mark.frame->setGeometry(box->geometry());
    // The box below keeps the mouse, and with it its tooltip.
    mark.frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark.frame->hide();

    mark.sign = new QLabel(box->parentWidget());
    mark.sign->setObjectName(QStringLiteral("LimitSign_%1").arg(channel_limits.channel));
    // Just after the unit, over the rest of its place and the gap before the next column,
    // which hold the widest sign after the widest unit ("dBm").
    const int unit_width = unit->isHidden() || unit->text().isEmpty()
                               ? 0
                               : unit->fontMetrics().horizontalAdvance(unit->text()) + 3;
    mark.sign->setGeometry(unit->x() + unit_width, unit->y(),
                           unit->width() - unit_width + kSignOverhang, unit->height());
    mark.sign->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = mark.sign->font();
    font.setBold(true);
    mark.sign->setFont(font);
    mark.sign->hide();
  }
}

void LimitMarks::Show(const TelemetryRecord* record) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const Mark& mark = marks_[static_cast<std::size_t>(channel)];
    if (mark.limits != nullptr) {
      Set(channel, mark,
          record != nullptr ? record->Values[static_cast<std::size_t>(channel)]
                            : std::numeric_limits<double>::quiet_NaN());
    }
  }
}

void LimitMarks::Set(int channel, const Mark& mark, double value) {
  const LimitMarkTexts texts = LimitMarkTextsOf(*mark.limits, value, LocaleDecimalSeparator());
  QLineEdit* box = controls_.Text1[static_cast<std::size_t>(channel)];
  box->setToolTip(texts.tooltip);
  mark.sign->setToolTip(texts.tooltip);
  if (texts.sign.isEmpty()) {
    mark.frame->hide();
    mark.sign->hide();
    return;
  }
  const QColor& colour = mark.limits->StateOf(value) == LimitState::kRed ? kRedMark : kYellowMark;
  // A new style sheet repolishes the widget: only when the state's colour changes.
  const QString frame_style =
      QStringLiteral("QFrame { border: 2px solid %1; background: transparent; }")
          .arg(colour.name());
  if (mark.frame->styleSheet() != frame_style) {
    mark.frame->setStyleSheet(frame_style);
    mark.sign->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
  }
  mark.sign->setText(texts.sign);
  mark.frame->show();
  mark.frame->raise();
  mark.sign->show();
  mark.sign->raise();
}

}  // namespace orlin::viewer
