// SPDX-License-Identifier: MIT
#include "viewer/snapshot_command.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>

#include "outputs/atomic_file.h"
#include "viewer/file_names.h"
#include "outputs/snapshot_names.h"
#include "viewer/viewer_output.h"

namespace orlin::viewer {

namespace {

// Shows the two buttons again however the command ends.
class ButtonsHidden {
 public:
  explicit ButtonsHidden(Form1Controls& controls)
      : controls_(controls), snapshot_button_shown_(!controls.Command1->isHidden()) {
    controls_.Check1->hide();
    controls_.Command1->hide();
    // Let the window repaint without them before its pixels are copied.
    QCoreApplication::processEvents();
  }
  ~ButtonsHidden() {
    controls_.Check1->show();
    controls_.Command1->setVisible(snapshot_button_shown_);
  }
  ButtonsHidden(const ButtonsHidden&) = delete;
  ButtonsHidden& operator=(const ButtonsHidden&) = delete;

 private:
  Form1Controls& controls_;
  bool snapshot_button_shown_;
};

CommandResult Failed(const QString& path, const QString& reason) {
  return {path + QStringLiteral(" not saved"),
          CommandResult::Message{QMessageBox::Critical, QStringLiteral("Snapshot"),
                                 QStringLiteral("The picture ") + path +
                                     QStringLiteral(" could not be saved: ") + reason}};
}

}  // namespace

CommandResult TakeSnapshot(Form1Controls& controls, QWidget& client, const QString& image_folder,
                           const QString& current_log_path, const QStringList& sources) {
  QString picture_path;
  {
    const ButtonsHidden hidden(controls);
    const QPixmap picture = client.grab();
    controls.Picture3->setPixmap(picture);

    if (current_log_path.isEmpty()) {
      return Failed(image_folder, QStringLiteral("no log is loaded to name it after."));
    }
    picture_path = PathFromLocal(PicturePath(LocalPath(image_folder), LocalPath(current_log_path)));
    // Encoded whole first, then written as every output is: a failed save leaves no part of a
    // bitmap behind and keeps an earlier picture of that name.
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.toImage().save(&buffer, "BMP")) {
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
  return {PathFromLocal(ConvertedPicturePath(local_path)) + QStringLiteral(" converted and saved"),
          std::nullopt};
}

}  // namespace orlin::viewer
