// SPDX-License-Identifier: MIT
// orlin-rt-viewer: the desktop viewer of the real-time telemetry logs.
#include <QCommandLineParser>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "orlin/version.h"
#include "viewer/file_names.h"
#include "viewer/main_window.h"
#include "viewer/user_dialogs.h"
#include "viewer/viewer_application.h"

namespace {

void NameTheProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("orlin-rt-viewer"));
  QCoreApplication::setApplicationVersion(QLatin1String(ORLIN_VERSION));
}

void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Views the ORLIN real-time telemetry logs."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("LOG"),
                               QStringLiteral("Logs to open, as if chosen in the open dialog."),
                               QStringLiteral("[LOG...]"));
}

// --help and --version need no screen, as over SSH, where the window's application would abort
// for want of one: they are answered first, by an application without a window, made only when
// there are options at all. The rest of the options waits for the window's application, which
// takes Qt's own (-platform, -style ...) out of the arguments and knows them for --help-all.
void AnswerHelpAndVersion(int argc, char** argv) {
  const bool options = std::any_of(argv + 1, argv + argc, [](const char* argument) {
    return argument[0] == '-' && argument[1] != '\0';
  });
  if (!options) {
    return;
  }
  const QCoreApplication app(argc, argv);
  NameTheProgram();
  QCommandLineParser parser;
  DescribeOptions(parser);
  // Qt's own options are unknown here, and their values are taken for logs; neither matters to
  // these two, so long as an option such as -reverse is one word and not -r -e -v ..., which
  // would ask for the version.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.parse(QCoreApplication::arguments());
  if (parser.isSet(QStringLiteral("help"))) {
    parser.showHelp(0);
  }
  if (parser.isSet(QStringLiteral("version"))) {
    parser.showVersion();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's own warnings on a terminal (a missing runtime folder, a font) begin with the program's
  // name, as every message of it does; QT_MESSAGE_PATTERN still wins.
  qSetMessagePattern(QStringLiteral("orlin-rt-viewer: %{message}"));
  AnswerHelpAndVersion(argc, argv);
  orlin::viewer::ViewerApplication app(argc, argv);
  NameTheProgram();
  // Lets a Wayland desktop match the window to its menu entry.
  QGuiApplication::setDesktopFileName(QLatin1String(ORLIN_DESKTOP_ID));

  // Qt's own options (-platform, -style ...) are gone from the arguments by now.
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.process(app);
  // The logs' names are taken from their bytes: Qt's own decoding of the arguments would make a
  // name that is not UTF-8 one of no file. The application has taken its options out of argv.
  QList<QByteArray> arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QByteArray(argv[i]);
  }
  std::error_code no_folder;  // then the paths stay relative
  const QStringList logs = orlin::viewer::ArgumentPaths(
      parser.positionalArguments(), arguments,
      QByteArray::fromStdString(std::filesystem::current_path(no_folder).native()));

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
