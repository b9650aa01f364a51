// SPDX-License-Identifier: MIT
#include "outputs/pass_csv.h"

namespace orlin {

// Each caption of the chosen table is followed by ";" and the line ends with CR LF, so the header
// has the same shape as every line Line writes.
std::string PassCsvWriter::Header(Table table) {
  std::string header;
  for (const std::string_view column : PassColumns(table)) {
    header += column;
    header += ';';
  }
  header += "\r\n";
  return header;
}

// Only each field's text is written; its number is left out, and the texts are neither quoted nor
// escaped.
void PassCsvWriter::Line(const PassRow& row) {
  for (const PassField& field : row) {
    out_ += field.text;
    out_ += ';';
  }
  out_ += "\r\n";
}

// A writer serves one table, so it ignores the calls of the other and writes only its own rows.
void PassCsvWriter::Pass(const PassSummary& pass) {
  if (table_ == Table::kPasses) {
    Line(PassFields(pass, decimal_separator_));
  }
}

void PassCsvWriter::Event(const PassEvent& event) {
  if (table_ == Table::kEvents) {
    Line(EventFields(event));
  }
}

}  // namespace orlin
