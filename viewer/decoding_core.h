// SPDX-License-Identifier: MIT
// The decoding core as the Qt side includes it.
#pragma once

#include "outputs/csv_export.h"
#include "decoding/log_reader.h"
#include "decoding/telemetry_record.h"

namespace orlin::viewer {

[[nodiscard]] inline const TelemetryRecord& RecordAt(const RecordTable& table, int index) {
  return table.records[static_cast<std::size_t>(index)];
}

}  // namespace orlin::viewer
