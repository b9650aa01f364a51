// SPDX-License-Identifier: MIT
#pragma once

class QLabel;
class QLineEdit;
class QString;

namespace orlin::viewer {

// The boxes of the design were sized for a narrow 8-point bitmap font, and the wider UI fonts of
// today would cut some of their texts ("timestamp:", "DEPLOYED", a full timestamp in bold). Such
// a text keeps its font and point size but is drawn in a narrower stretch of it, just enough to
// fit, down to extra-condensed; the box keeps its design position and size.
void SetFittedText(QLabel* label, const QString& text);
// A text too wide even when squeezed shows its start, squeezed; or, with `show_end`, its end in
// the font as it is (a long path: its file name is what matters, and it should stay readable).
void SetFittedText(QLineEdit* box, const QString& text, bool show_end = false);

}  // namespace orlin::viewer
