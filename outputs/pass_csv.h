// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "decoding/passes.h"

namespace orlin {

// The passes or the events as lines of a semicolon-separated file in the export's conventions:
// a header line, every field ending with ";", every line with CR LF, values as "0.00" with the
// locale's separator, counts and seconds as whole numbers, channels by caption.
class PassCsvWriter : public PassSink {
 public:
  enum class Table : std::uint8_t { kPasses, kEvents };
  PassCsvWriter(std::string& out, Table table, char decimal_separator)
      : out_(out), table_(table), decimal_separator_(decimal_separator) {}

  [[nodiscard]] static std::string Header(Table table);
  void Pass(const PassSummary& pass) override;
  void Event(const PassEvent& event) override;

 private:
  void Value(double value);
  void Field(std::string_view text);

  std::string& out_;
  Table table_;
  char decimal_separator_;
};

// The words of an event's kind, as its row's "Event" field shows them.
[[nodiscard]] std::string PassEventText(const PassEvent& event);

}  // namespace orlin
