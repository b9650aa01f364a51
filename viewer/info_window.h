// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

#include "orlin/version.h"

namespace orlin::viewer {

inline const QString kVersionLine =
    QStringLiteral("Version " ORLIN_VERSION_SHORT "    (03 March 2018)");

// The Info window: title, credits signed with the station's call sign, version, contact
// addresses, disclaimer and a picture. It blocks nothing and holds no state; the main window
// keeps one and brings it forward. Escape or its "Close" button closes it.
class InfoWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit InfoWindow(const QString& call_sign, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool centred_ = false;
};

}  // namespace orlin::viewer
