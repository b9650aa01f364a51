// SPDX-License-Identifier: MIT
#include "snapshot_command.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>

#include "snapshot_names.h"

namespace orlin::viewer {

namespace {

QString FromLocal(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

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
                           const QString& current_log_path) {
  QString picture_path;
  {
    const ButtonsHidden hidden(controls);
    const QPixmap picture = client.grab();
    controls.Picture3->setPixmap(picture);

    if (current_log_path.isEmpty()) {
      return Failed(image_folder, QStringLiteral("no log is loaded to name it after."));
    }
    picture_path = FromLocal(PicturePath(QFile::encodeName(image_folder).toStdString(),
                                         QFile::encodeName(current_log_path).toStdString()));
    // Written beside its final name and renamed when complete: a failed save leaves no part
    // of a bitmap behind, and keeps an earlier picture of that name.
    QSaveFile file(picture_path);
    if (!file.open(QIODevice::WriteOnly)) {
      return Failed(picture_path, file.errorString());
    }
    if (!picture.toImage().save(&file, "BMP") || !file.commit()) {
      const QString reason = file.errorString();
      return Failed(picture_path, reason.isEmpty() ? QStringLiteral("writing failed") : reason);
    }
  }

  const std::string local_path = QFile::encodeName(picture_path).toStdString();
  QStringList arguments;
  for (const std::string& argument : ConverterArguments(local_path)) {
    arguments << FromLocal(argument);
  }
  // The converter is found on the PATH and gets its arguments as a list, never through a
  // shell, so blanks or shell characters in the path stay part of one argument.
  if (!QProcess::startDetached(QString::fromLatin1(kConverterProgram), arguments)) {
    return {picture_path + QStringLiteral(" saved"),
            CommandResult::Message{QMessageBox::Information, QStringLiteral("Error"),
                                   QStringLiteral("nconvert.exe not found")}};
  }
  return {FromLocal(ConvertedPicturePath(local_path)) + QStringLiteral(" converted and saved"),
          std::nullopt};
}

}  // namespace orlin::viewer
