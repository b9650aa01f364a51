// SPDX-License-Identifier: MIT
// The report of a merge: a table for the terminal, or CSV in the export's conventions.
#pragma once

#include <string>

#include "merging/station_merge.h"

namespace orlin {

// One row per station, then the merged log's, under a header, each column as wide as its widest
// entry; numbers right-aligned. An offset reads like "-5.00 s", or "-" without shared frames.
[[nodiscard]] std::string MergeReportTable(const MergeReport& report);

// The same rows separated by ";", every field ended with ";" and every line with CR LF, the
// offset with the locale's `decimal_separator` and no unit, empty without shared frames.
[[nodiscard]] std::string MergeReportCsv(const MergeReport& report, char decimal_separator);

}  // namespace orlin
