// SPDX-License-Identifier: MIT
#pragma once

#include "command_result.h"
#include "decoding_core.h"

namespace orlin::viewer {

// "Write CSV File": the loaded records into "all_orlin_rt.csv" in the current working folder,
// with the locale's decimal separator; an earlier file is replaced only by a complete new one.
[[nodiscard]] CommandResult WriteCsvExport(const RecordTable& table);

}  // namespace orlin::viewer
