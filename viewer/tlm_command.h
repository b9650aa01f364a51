// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include "viewer/command_result.h"
#include "viewer/form_layout.h"

namespace orlin::viewer {

// "Write TLM File": the record the grid shows, as the fixed-width text report beside the log at
// `current_log_path`. The report prints the grid's own texts, so it always says what the user
// sees; an earlier report is replaced only by a complete new one, and never when it is one of
// `sources`, the files the records come from (a log named *.tlm is its own report's name).
// `call_sign` signs the banner.
[[nodiscard]] CommandResult WriteTlmReport(const Form1Controls& controls,
                                           const QString& current_log_path,
                                           const QStringList& sources, const QString& call_sign);

}  // namespace orlin::viewer
