// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include "viewer/command_result.h"
#include "viewer/form_layout.h"

namespace orlin::viewer {

// The "S" button: a picture of the client area without the "B" and "S" buttons, saved as a
// bitmap named after the log in `image_folder`, then handed to the picture converter, which is
// started and not waited for. Without a log, or when the bitmap cannot be saved, nothing is
// written and no converter starts; so when the bitmap's name is one of `sources`, the files the
// records come from. The two buttons are visible again afterwards in every case.
[[nodiscard]] CommandResult TakeSnapshot(Form1Controls& controls, QWidget& client,
                                         const QString& image_folder,
                                         const QString& current_log_path,
                                         const QStringList& sources);

}  // namespace orlin::viewer
