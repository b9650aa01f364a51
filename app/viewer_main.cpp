// SPDX-License-Identifier: MIT
// orlin-rt-viewer: the desktop viewer of the real-time telemetry logs.
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <memory>

#include "main_window.h"
#include "user_dialogs.h"
#include "viewer_application.h"

int main(int argc, char** argv) {
  orlin::viewer::ViewerApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orlin-rt-viewer"));
  QApplication::setApplicationVersion(QLatin1String(ORLIN_VERSION));
  // Lets a Wayland desktop match the window to its menu entry.
  QGuiApplication::setDesktopFileName(QLatin1String(ORLIN_DESKTOP_ID));

  // Qt's own options (-platform, -style ...) are gone from the arguments by now.
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Views the ORLIN real-time telemetry logs."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("LOG"),
                               QStringLiteral("Logs to open, as if chosen in the open dialog."),
                               QStringLiteral("[LOG...]"));
  parser.process(app);
  QStringList logs;
  for (const QString& log : parser.positionalArguments()) {
    logs << QDir::current().absoluteFilePath(log);
  }

  const QString program_folder = QCoreApplication::applicationDirPath();
  orlin::viewer::MainWindow window(
      orlin::viewer::ChooseFilePlaces(orlin::viewer::InspectFolders(program_folder)),
      std::make_unique<orlin::viewer::QtUserDialogs>());
  window.show();
  if (!logs.isEmpty()) {
    // From the event loop, so that an error's message box comes up over the shown window.
    QTimer::singleShot(0, &window, [&window, logs] { window.OpenLogs(logs); });
  }
  return QApplication::exec();
}
