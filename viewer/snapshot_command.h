// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "viewer/command_result.h"
#include "viewer/form_layout.h"

namespace orlin::viewer {

// The "S" button: a picture of the client area without the "B" and "S" buttons, saved as a
// bitmap named after the log in `image_folder`, then handed to the picture converter, which is
// started and not waited for. Where no converter is installed (none on the PATH), the program
// does its work itself, on a thread of its own, and `conversion_failed` gets the status line's
// text should that go wrong. Without a log, or when the bitmap cannot be saved, nothing is
// written and no conversion starts; so when the bitmap's name is one of `sources`, the files the
// records come from, and the PNG is never written over one of them either. The two buttons are
// visible again afterwards in every case.
[[nodiscard]] CommandResult TakeSnapshot(
    Form1Controls& controls, QWidget& client, const QString& image_folder,
    const QString& current_log_path, const QStringList& sources,
    const std::function<void(const QString&)>& conversion_failed);

}  // namespace orlin::viewer
