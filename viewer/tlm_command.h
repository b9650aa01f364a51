// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "command_result.h"
#include "form_layout.h"

namespace orlin::viewer {

// "Write TLM File": the record the grid shows, as the fixed-width text report beside the log at
// `current_log_path`. The report prints the grid's own texts, so it always says what the user
// sees; an earlier report is replaced only by a complete new one.
[[nodiscard]] CommandResult WriteTlmReport(const Form1Controls& controls,
                                           const QString& current_log_path);

}  // namespace orlin::viewer
