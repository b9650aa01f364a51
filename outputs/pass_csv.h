// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "decoding/passes.h"
#include "outputs/pass_fields.h"

namespace orlin {

// The passes or the events as lines of a semicolon-separated file in the export's conventions:
// a header line, every field (pass_fields.h) ending with ";", every line with CR LF.
class PassCsvWriter : public PassSink {
 public:
  using Table = PassTable;
  PassCsvWriter(std::string& out, Table table, char decimal_separator)
      : out_(out), table_(table), decimal_separator_(decimal_separator) {}

  [[nodiscard]] static std::string Header(Table table);
  void Pass(const PassSummary& pass) override;
  void Event(const PassEvent& event) override;

 private:
  void Line(const PassRow& row);

  std::string& out_;
  Table table_;
  char decimal_separator_;
};

}  // namespace orlin
