// SPDX-License-Identifier: MIT
#include "viewer/snapshot_command.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <algorithm>

#include "outputs/atomic_file.h"
#include "outputs/snapshot_names.h"
#include "viewer/file_names.h"
#include "viewer/picture_conversion.h"
#include "viewer/viewer_output.h"

namespace orlin::viewer {

namespace {

// Shows the two buttons again however the command ends, the one that had the focus with it.
// A hidden button hands its focus on to the next box, the status line, which selects its whole
// text when the focus comes in that way: so the focus is put aside first, and no box of the
// picture shows a selection.
class ButtonsHidden {
 public:
  ButtonsHidden(Form1Controls& controls, QWidget& client)
      : controls_(controls), snapshot_button_shown_(!controls.Command1->isHidden()) {
    QWidget* const buttons[] = {controls_.Check1, controls_.Command1};
    for (QWidget* button : buttons) {
      if (button->hasFocus()) {
        focused_button_ = button;
        button->clearFocus();
      }
    }
    controls_.Check1->hide();
    controls_.Command1->hide();
    for (QLineEdit* box : client.findChildren<QLineEdit*>()) {
      box->deselect();
    }
    // Let the window repaint without them before its pixels are copied.
    QCoreApplication::processEvents();
  }
  ~ButtonsHidden() {
    controls_.Check1->show();
    controls_.Command1->setVisible(snapshot_button_shown_);
    if (focused_button_ != nullptr && focused_button_->isVisible()) {
      focused_button_->setFocus(Qt::OtherFocusReason);
    }
  }
  ButtonsHidden(const ButtonsHidden&) = delete;
  ButtonsHidden& operator=(const ButtonsHidden&) = delete;

 private:
  Form1Controls& controls_;
  bool snapshot_button_shown_;
  QWidget* focused_button_ = nullptr;
};

// A file of the converter's name in a folder of the PATH, whether it can be run or not: one
// that is there but does not start is a broken installation that the user is told of, not one
// to work around.
bool ConverterInstalled() {
  const QStringList folders =
      QString::fromLocal8Bit(qgetenv("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
  return std::any_of(folders.begin(), folders.end(), [](const QString& folder) {
    const QFileInfo file(QDir(folder), QString::fromLatin1(kConverterProgram));
    return file.exists() && !file.isDir();
  });
}

CommandResult Failed(const QString& path, const QString& reason) {
  return {path + QStringLiteral(" not saved"),
          CommandResult::Message{QMessageBox::Critical, QStringLiteral("Snapshot"),
                                 QStringLiteral("The picture ") + path +
                                     QStringLiteral(" could not be saved: ") + reason}};
}

}  // namespace

CommandResult TakeSnapshot(Form1Controls& controls, QWidget& client, const QString& image_folder,
                           const QString& current_log_path, const QStringList& sources,
                           const std::function<void(const QString&)>& conversion_failed) {
  QString picture_path;
  QImage picture;
  {
    const ButtonsHidden hidden(controls, client);
    const QPixmap grabbed = client.grab();
    controls.Picture3->setPixmap(grabbed);
    picture = grabbed.toImage();

    if (current_log_path.isEmpty()) {
      return Failed(image_folder, QStringLiteral("no log is loaded to name it after."));
    }
    picture_path = PathFromLocal(PicturePath(LocalPath(image_folder), LocalPath(current_log_path)));
    // Encoded whole first, then written as every output is: a failed save leaves no part of a
    // bitmap behind and keeps an earlier picture of that name.
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP")) {
      return Failed(picture_path, QStringLiteral("the bitmap could not be made."));
    }
    if (const auto failure = WriteFileAtomically(
            LocalPath(picture_path),
            std::string_view(bitmap.constData(), static_cast<std::size_t>(bitmap.size())),
            ViewerOutput(sources))) {
      return Failed(picture_path, PathFromLocal(*failure));
    }
  }

  const std::string local_path = LocalPath(picture_path);
  if (ConverterInstalled()) {
    QStringList arguments;
    for (const std::string& argument : ConverterArguments(local_path)) {
      arguments << PathFromLocal(argument);
    }
    // The converter is found on the PATH and gets its arguments as a list, never through a
    // shell, so blanks or shell characters in the path stay part of one argument.
    if (!QProcess::startDetached(QString::fromLatin1(kConverterProgram), arguments)) {
      return {picture_path + QStringLiteral(" saved"),
              CommandResult::Message{QMessageBox::Information, QStringLiteral("Error"),
                                     QStringLiteral("nconvert.exe not found")}};
    }
  } else {
    StartPictureConversion(client, picture, local_path, ViewerOutput(sources), conversion_failed);
  }
  return {PathFromLocal(ConvertedPicturePath(local_path)) + QStringLiteral(" converted and saved"),
          std::nullopt};
}

}  // namespace orlin::viewer
