// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include "viewer/command_result.h"
#include "viewer/decoding_core.h"

namespace orlin::viewer {

// "Write CSV File": the loaded records into "all_orlin_rt.csv" in the current working folder,
// with the locale's decimal separator; an earlier file is replaced only by a complete new one,
// and never when it is one of `sources`, the files the records come from.
[[nodiscard]] CommandResult WriteCsvExport(const RecordTable& table, const QStringList& sources);

}  // namespace orlin::viewer
