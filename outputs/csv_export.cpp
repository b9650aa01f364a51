// SPDX-License-Identifier: MIT
#include "outputs/csv_export.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "outputs/atomic_file.h"

namespace orlin {

namespace {

using CountText = CsvFormatter::CountText;
static_assert(sizeof(CountText) == 8);

// Every conversion's texts, not every channel's: channels of one conversion share their row, so
// the table is 12 x 4096 x 8 bytes (384 KiB), and its build takes a few milliseconds.
using CountTexts = std::array<std::array<CountText, kTabulatedRawLimit>, kConversionCount>;

std::unique_ptr<const CountTexts> BuildCountTexts(char decimal_separator) {
  auto texts = std::make_unique<CountTexts>();
  for (int c = 0; c < kConversionCount; ++c) {
    const double* values = CountTable(static_cast<Conversion>(c));
    for (int raw = 0; raw < kTabulatedRawLimit; ++raw) {
      char buffer[kTwoDecimalsMaxChars];
      const int length = FormatTwoDecimals(values[raw], decimal_separator, buffer);
      CountText& text = (*texts)[static_cast<std::size_t>(c)][static_cast<std::size_t>(raw)];
      text = CountText{};
      if (length <= static_cast<int>(sizeof text.text)) {
        std::memcpy(text.text, buffer, static_cast<std::size_t>(length));
        text.length = static_cast<std::uint8_t>(length);
      }
    }
  }
  return texts;
}

// The table of one separator, built by the first formatter that asks for it; the others wait
// for it and then only read it.
const CountTexts& CountTextsFor(char decimal_separator) {
  static std::array<std::once_flag, 256> built;
  static std::array<std::unique_ptr<const CountTexts>, 256> tables;
  const auto index = static_cast<unsigned char>(decimal_separator);
  std::call_once(built[index], [&] { tables[index] = BuildCountTexts(decimal_separator); });
  return *tables[index];
}

// A row's worst case: every value formatted at full length with its ";", the CR LF, and the 8
// bytes a table text is copied as, of which only its length are kept.
constexpr std::size_t kRowBytes =
    static_cast<std::size_t>(kChannelCount) * (kTwoDecimalsMaxChars + 1) + 2 + sizeof(CountText);

char* FormatValue(char* at, double value, char decimal_separator) {
  at += FormatTwoDecimals(value, decimal_separator, at);
  *at = ';';
  return at + 1;
}

}  // namespace

CsvFormatter::CsvFormatter(char decimal_separator) : decimal_separator_(decimal_separator) {}

std::string CsvFormatter::Header() {
  std::string header = "UTC;";
  for (const ChannelInfo& channel : ChannelTable) {
    header += channel.caption;
    header += ';';
  }
  header += "\r\n";
  return header;
}

void CsvFormatter::AppendRecord(std::string& out, const TelemetryRecord& record,
                                const RawCounts* counts) {
  out += record.Timestamp;
  out += ';';
  // The row is put together on the stack and appended at once: one capacity check per row
  // instead of one per value.
  char row[kRowBytes];
  char* at = row;
  // Two loops, so that a record without counts pays no test per channel.
  if (counts == nullptr) {
    for (const double value : record.Values) {
      at = FormatValue(at, value, decimal_separator_);
    }
  } else {
    if (texts_[0] == nullptr) {
      const CountTexts& texts = CountTextsFor(decimal_separator_);
      for (int channel = 0; channel < kChannelCount; ++channel) {
        texts_[static_cast<std::size_t>(channel)] =
            texts[static_cast<std::size_t>(ChannelTable[channel].conversion)].data();
      }
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const int count = (*counts)[static_cast<std::size_t>(channel)];
      if (count != kNoCount) {
        const CountText& text = texts_[static_cast<std::size_t>(channel)][count];
        if (text.length != 0) {
          std::memcpy(at, &text, sizeof text);
          at += text.length;
          *at++ = ';';
          continue;
        }
      }
      at = FormatValue(at, record.Values[static_cast<std::size_t>(channel)], decimal_separator_);
    }
  }
  at[0] = '\r';
  at[1] = '\n';
  out.append(row, static_cast<std::size_t>(at + 2 - row));
}

std::optional<std::string> WriteCsvFile(const std::string& path, const RecordTable& table,
                                        char decimal_separator, const OutputOptions& options) {
  CsvFormatter formatter(decimal_separator);
  std::string content = CsvFormatter::Header();
  content.reserve(content.size() + static_cast<std::size_t>(table.RecordCount) * 320);
  for (int i = 0; i < table.RecordCount; ++i) {
    formatter.AppendRecord(content, table.records[static_cast<std::size_t>(i)]);
  }
  return WriteFileAtomically(path, content, options);
}

}  // namespace orlin
