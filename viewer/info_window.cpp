// SPDX-License-Identifier: MIT
#include "viewer/info_window.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include "viewer/form_layout.h"
#include "viewer/twips.h"
#include "viewer/window_placement.h"

namespace orlin::viewer {

namespace {

const QColor kDisclaimerGrey(128, 128, 128);
const QColor kLinkBlue(0, 0, 255);

// Takes design coordinates in twips and converts each one through Twips. The new label belongs to
// `parent` under Qt's parent-child ownership, so it needs no delete.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                 int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
  return label;
}

// Looks like a link, underlined and blue, but no link flag is set, so clicking opens nothing. The
// address can only be selected with the mouse and copied.
void MakeAddress(QLabel* label) {
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kLinkBlue);
  label->setPalette(palette);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

}  // namespace

// CustomizeWindowHint keeps only the title and close hints, so the frame shows no minimise or
// maximise buttons. Together with setFixedSize, this keeps the design layout intact.
InfoWindow::InfoWindow(const QString& call_sign, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Info"));
  setWindowTitle(QStringLiteral("Info"));
  setFixedSize(Twips(8985), Twips(4695));
  setFont(UiFont(8.25));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  // Without autofill, the white palette colour would not be painted behind the labels.
  setAutoFillBackground(true);

  QLabel* title =
      AddLabel(this, "Label1", QStringLiteral("ORLIN RT Telemetry Decoder"), 120, 120, 4215, 375);
  title->setFont(UiFont(13.5));

  AddLabel(this, "CreditLabel", QStringLiteral("Written by the %1 ground station").arg(call_sign),
           120, 600, 3255, 255);
  AddLabel(this, "RightsLabel", QStringLiteral("Free software under the MIT licence"), 120, 840,
           3255, 255);
  // As wide as the credit above it: a call sign from conf.ini may be longer than N0CALL.
  QLabel* call_sign_label = AddLabel(this, "CallSignLabel", call_sign, 120, 1080, 3255, 255);
  call_sign_label->setFont(UiFont(8.25, true));

  // The group box has no title and only frames the version line. Its label's coordinates are
  // relative to the frame, not to the window.
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(Twips(120), Twips(1440), Twips(3375), Twips(615));
  QLabel* version = AddLabel(frame, "Label2", kVersionLine, 120, 240, 3135, 255);
  version->setAlignment(Qt::AlignCenter);

  AddLabel(this, "HomepageLabel", QStringLiteral("Homepage:"), 120, 2280, 945, 255);
  AddLabel(this, "EmailLabel", QStringLiteral("e-mail:"), 120, 2520, 945, 255);
  MakeAddress(AddLabel(this, "HomepageAddress", QStringLiteral("n0call.example.org"), 1080, 2280,
                       1815, 255));
  MakeAddress(
      AddLabel(this, "EmailAddress", QStringLiteral("n0call@example.org"), 1080, 2520, 1815, 255));

  auto* close_button = new QPushButton(QStringLiteral("Close"), this);
  close_button->setObjectName(QStringLiteral("CloseButton"));
  close_button->setGeometry(Twips(120), Twips(2880), Twips(1215), Twips(375));
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);

  QLabel* disclaimer = AddLabel(
      this, "Label11",
      QStringLiteral(
          "This program is offered as it is, with no warranty of any kind, stated or implied, "
          "including any promise that it suits a particular purpose. The author accepts no "
          "liability for any damage or loss, direct or indirect, that comes from using it or "
          "from relying on the values it shows. You use it at your own risk."),
      0, 3480, 8895, 1095);
  // Word wrap lets the long text run over several lines within the label's 1095-twip height,
  // starting from its top left.
  disclaimer->setWordWrap(true);
  disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette grey = disclaimer->palette();
  grey.setColor(QPalette::WindowText, kDisclaimerGrey);
  disclaimer->setPalette(grey);

  // Scaled contents stretch the picture to the label's full 4500 x 3405 twips, whatever its own
  // aspect ratio. If the file cannot be loaded, the pixmap is null and the label stays empty.
  QLabel* picture = AddLabel(this, "Image1", QString(), 4440, 0, 4500, 3405);
  picture->setPixmap(QPixmap(PicturePath("info_satellite.jpg")));
  picture->setScaledContents(true);

  setWindowIcon(WindowIcon());
}

void InfoWindow::showEvent(QShowEvent* event) {
  // The window is centred only on its first show. Later shows keep the place the user moved it to,
  // since the window is kept and brought forward again.
  if (!centred_) {
    CentreOnScreen(*this);
    centred_ = true;
  }
  QWidget::showEvent(event);
}

// The button has the focus but does nothing with Escape, which comes here.
void InfoWindow::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape closes the window. Escape with any modifier, and every other key, go on to
  // QWidget's handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace orlin::viewer
