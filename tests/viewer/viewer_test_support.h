// SPDX-License-Identifier: MIT
// What the window tests share: answers for the window's dialogs, small generated logs, and a
// window over a temporary program folder.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "viewer/main_window.h"
#include "viewer/user_dialogs.h"

namespace orlin::viewer::testing {

// Answers the open dialog from a queue and records every message box instead of showing it.
class FakeDialogs final : public UserDialogs {
 public:
  struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
  };

  QList<QStringList> open_answers;  // one per dialog; an empty list (or none left) cancels
  QString last_filter;
  QString last_folder;  // where the last dialog started
  QList<Message> messages;

  QStringList AskOpenFileNames(QWidget* /*parent*/, const QString& filter,
                               const QString& folder) override {
    last_filter = filter;
    last_folder = folder;
    return open_answers.isEmpty() ? QStringList() : open_answers.takeFirst();
  }
  void ShowMessage(QWidget* /*parent*/, QMessageBox::Icon icon, const QString& title,
                   const QString& text) override {
    messages.append({icon, title, text});
  }
};

inline const QDateTime kFirstLineTime(QDate(2018, 3, 3), QTime(12, 0, 0));

// The timestamp the window shows for line `index` of a log written by WriteLog.
inline QString LineTimestamp(int index, QDate day = kFirstLineTime.date()) {
  return QDateTime(day, kFirstLineTime.time()).addSecs(index).toString("yyyy-MM-dd HH:mm:ss");
}

// Lines `first` to `first` + `count` - 1 of the log WriteLog writes.
inline QByteArray LogLines(int first, int count, int uptime_base,
                           QDate day = kFirstLineTime.date()) {
  QByteArray text;
  for (int i = first; i < first + count; ++i) {
    text += QDateTime(day, kFirstLineTime.time()).addSecs(i).toString("yyyyMMddHHmmss").toLatin1();
    text += ",A,7," + QByteArray::number(uptime_base + i) + ",x";
    for (int field = 5; field < 48; ++field) {
      text += ',' + QByteArray::number((uptime_base + 37 * i + field) % 4096);
    }
    text += "\r\n";
  }
  return text;
}

// A log of `lines` CR LF lines of 48 fields, one second apart from 12:00:00 of `day`. The
// uptime (channel 0, shown as a whole number) of line i is `uptime_base` + i, so the grid tells
// which log and which line it shows; the other counts vary with the line as well.
inline void WriteLog(const QString& path, int lines, int uptime_base,
                     QDate day = kFirstLineTime.date()) {
  const QByteArray text = LogLines(0, lines, uptime_base, day);
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(text), text.size());
}

inline void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(text), text.size());
}

// Adds `text` to the end of the file in a single write, as the receiver adds a line or a piece.
inline void AppendText(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
  QCOMPARE(file.write(text), text.size());
}

// A shown main window over an empty temporary program folder (or the one given), with fake
// dialogs, and a temporary folder for the test's logs.
struct WindowFixture {
  explicit WindowFixture(const QString& program_folder = QString()) {
    Show(FilePlacesIn(program_folder.isEmpty() ? program_dir.path() : program_folder));
  }
  // A window whose settings, day file and pictures live where `places` says.
  explicit WindowFixture(const FilePlaces& places) { Show(places); }

  QString LogPath(const QString& name) const { return QDir(logs_dir.path()).filePath(name); }

  // Chooses `paths` in the open dialog (nothing: cancels it) and runs the open command.
  void Open(const QStringList& paths) {
    dialogs->open_answers.append(paths);
    Trigger("MnuOpen");
  }

  void Trigger(const char* action) {
    auto* command = window->findChild<QAction*>(QLatin1String(action));
    QVERIFY2(command != nullptr, action);
    command->trigger();
  }

  QString Value(int channel) const {
    return window->Controls().Text1[static_cast<std::size_t>(channel)]->text();
  }

  QTemporaryDir program_dir;
  QTemporaryDir logs_dir;
  FakeDialogs* dialogs = nullptr;
  std::unique_ptr<MainWindow> window;

 private:
  void Show(const FilePlaces& places) {
    auto fake = std::make_unique<FakeDialogs>();
    dialogs = fake.get();
    window = std::make_unique<MainWindow>(places, std::move(fake));
    window->show();
  }
};

// Clicks the entry `day` in the open list of Combo1, as the user picks a day.
inline void ChooseDay(WindowFixture& f, const QString& day) {
  QComboBox* combo = f.window->Controls().Combo1;
  const int index = combo->findText(day);
  QVERIFY2(index >= 0, qPrintable(day));
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  QVERIFY(QTest::qWaitForWindowExposed(list->window()));
  const QRect entry = list->visualRect(list->model()->index(index, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
  QTRY_VERIFY(!list->isVisible());
}

}  // namespace orlin::viewer::testing
