// SPDX-License-Identifier: MIT
// orlin-rt-viewer: the desktop viewer of the real-time telemetry logs.
#include <memory>

#include "main_window.h"
#include "user_dialogs.h"
#include "viewer_application.h"

int main(int argc, char** argv) {
  orlin::viewer::ViewerApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orlin-rt-viewer"));
  const QString program_folder = QCoreApplication::applicationDirPath();
  orlin::viewer::MainWindow window(
      orlin::viewer::ChooseFilePlaces(orlin::viewer::InspectFolders(program_folder)),
      std::make_unique<orlin::viewer::QtUserDialogs>());
  window.show();
  return QApplication::exec();
}
