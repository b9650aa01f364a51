// SPDX-License-Identifier: MIT
#include "viewer/fitted_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace orlin::viewer {

namespace {

// QLineEdit keeps this many pixels free on each side of its text, inside the frame.
constexpr int kLineEditTextMargin = 2;

// Sets the narrowest stretch the text needs, down to extra-condensed. When even that is too
// narrow, `squeeze_anyway` decides between extra-condensed and the font as it is.
void FitFont(QWidget* widget, const QString& text, int width, bool squeeze_anyway) {
  QFont font = widget->font();
  font.setStretch(QFont::Unstretched);
  const int advance = QFontMetrics(font).horizontalAdvance(text);
  if (advance > width && width > 0) {
    // Glyph widths are rounded to whole pixels, so the proportional guess may still be a pixel
    // too wide: narrow it step by step until the text fits.
    int stretch = std::max<int>(QFont::ExtraCondensed, width * QFont::Unstretched / advance);
    font.setStretch(stretch);
    while (stretch > QFont::ExtraCondensed && QFontMetrics(font).horizontalAdvance(text) > width) {
      font.setStretch(--stretch);
    }
    if (!squeeze_anyway && QFontMetrics(font).horizontalAdvance(text) > width) {
      font.setStretch(QFont::Unstretched);
    }
  }
  if (widget->font().stretch() != font.stretch()) {
    widget->setFont(font);
  }
}

}  // namespace

void SetFittedText(QLabel* label, const QString& text) {
  label->setText(text);
  FitFont(label, text, label->contentsRect().width() - 2 * label->margin(), true);
}

void SetFittedText(QLineEdit* box, const QString& text, bool show_end) {
  box->setText(text);
  box->setCursorPosition(show_end ? static_cast<int>(text.size()) : 0);
  QStyleOptionFrame option;
  option.initFrom(box);
  option.lineWidth =
      box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
  const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
  const QMargins margins = box->textMargins();
  // One pixel more for the text cursor, which QLineEdit reserves even when read-only.
  FitFont(box, text,
          contents.width() - margins.left() - margins.right() - 2 * kLineEditTextMargin - 1,
          !show_end);
}

}  // namespace orlin::viewer
