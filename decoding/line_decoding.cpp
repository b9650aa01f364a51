// SPDX-License-Identifier: MIT
#include "decoding/line_decoding.h"

#include <algorithm>
#include <cstring>

#include "decoding/line_reader.h"
#include "decoding/number_parsing.h"

namespace orlin {

namespace {

// Appends characters [from, from+count) of `field`, clipped to its end.
void AppendPiece(std::string& out, std::string_view field, std::size_t from, std::size_t count) {
  if (from < field.size()) {
    out.append(field.substr(from, count));
  }
}

void BuildDayKey(std::string_view field0, std::string& out) {
  out.clear();
  AppendPiece(out, field0, 0, 4);
  out += '-';
  AppendPiece(out, field0, 4, 2);
  out += '-';
  AppendPiece(out, field0, 6, 2);
}

void BuildTimestamp(std::string_view field0, std::string& out) {
  if (field0.size() >= 14) {  // every complete line: no clipping, one copy
    const char* f = field0.data();
    const char stamp[19] = {f[0], f[1], f[2], f[3], '-',   f[4],  f[5], '-',   f[6], f[7],
                            ' ',  f[8], f[9], ':',  f[10], f[11], ':',  f[12], f[13]};
    out.assign(stamp, sizeof stamp);
    return;
  }
  BuildDayKey(field0, out);  // a short field 0's timestamp starts with its day key
  out += ' ';
  AppendPiece(out, field0, 8, 2);
  out += ':';
  AppendPiece(out, field0, 10, 2);
  out += ':';
  AppendPiece(out, field0, 12, 2);
}

// What each field of a line feeds: its channel (-1 for the unused fields 1, 2 and 4), the
// channel's conversion and the conversion's count table.
struct FieldPlan {
  std::array<int, kFieldsPerLine> channel{};
  std::array<Conversion, kFieldsPerLine> conversion{};
  std::array<const double*, kFieldsPerLine> counts{};
  FieldPlan() {
    channel.fill(-1);
    for (int c = 0; c < kChannelCount; ++c) {
      const int f = ChannelTable[c].field;
      channel[f] = c;
      conversion[f] = ChannelTable[c].conversion;
      counts[f] = CountTable(conversion[f]);
    }
  }
};

// Length of the day key of a field 0 of `n` characters: "YYYY-MM-DD", clipped like the field.
std::size_t DayKeyLength(std::size_t n) {
  const auto clip = [n](std::size_t from, std::size_t count) {
    return n > from ? std::min(n - from, count) : 0;
  };
  return clip(0, 4) + 1 + clip(4, 2) + 1 + clip(6, 2);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first comma in [p, end), or nullptr. Fields are a few bytes long, shorter than the
// distance at which a call to memchr pays for itself.
const char* NextComma(const char* p, const char* end) {
  for (; p != end; ++p) {
    if (*p == ',') {
      return p;
    }
  }
  return nullptr;
}

}  // namespace

std::string MakeTimestamp(std::string_view field0) {
  std::string out;
  BuildTimestamp(field0, out);
  return out;
}

std::string DayKey(std::string_view field0) {
  std::string out;
  BuildDayKey(field0, out);
  return out;
}

std::string_view FirstField(std::string_view line) { return line.substr(0, line.find(',')); }

std::string_view RecordDay(const TelemetryRecord& record) {
  // The timestamp holds up to 14 characters of field 0 and always its 5 separators; the day key
  // takes the first 8 of them and the 2 separators between.
  const std::string& timestamp = record.Timestamp;
  const std::size_t field0_length = timestamp.size() < 5 ? 0 : timestamp.size() - 5;
  return std::string_view(timestamp.data(),
                          std::min(DayKeyLength(field0_length), timestamp.size()));
}

bool DecodeLine(std::string_view line, TelemetryRecord& record, int& field_count,
                RawCounts* counts) {
  // Into locals first, so that a short line changes nothing.
  std::array<double, kChannelCount> values;
  RawCounts kept;
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* comma = NextComma(p, end);
  const std::string_view field0(p, static_cast<std::size_t>((comma ? comma : end) - p));
  static const FieldPlan plan;
  // One pass: each field is read where the previous one ended. Nearly every field is a plain
  // count of a few digits, which skips the general number reader.
  int field = 1;
  for (; comma != nullptr && field < kFieldsPerLine; ++field) {
    p = comma + 1;
    const int channel = plan.channel[field];
    if (channel < 0) {
      comma = NextComma(p, end);
      continue;
    }
    int count = 0;
    const char* q = p;
    if (end - p > 9) {
      // At most 9 digits are read and a byte of the line follows them: the loop needs neither
      // the line's end nor a second test of each byte.
      const char* const last = p + 9;
      unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
      while (digit <= 9 && q != last) {
        count = count * 10 + static_cast<int>(digit);
        digit = static_cast<unsigned char>(*++q) - unsigned{'0'};
      }
    } else {
      while (q != end && IsDigit(*q) && q - p < 9) {
        count = count * 10 + (*q - '0');
        ++q;
      }
    }
    if (q != p && (q == end || *q == ',' || *q == '\r')) {
      values[channel] = count < kTabulatedRawLimit ? plan.counts[field][count]
                                                   : Convert(plan.conversion[field], count);
      kept[channel] = count < kTabulatedRawLimit ? static_cast<std::int16_t>(count) : kNoCount;
      comma = q != end && *q == ',' ? q : NextComma(q, end);
    } else {
      comma = NextComma(p, end);
      const char* field_end = comma ? comma : end;
      values[channel] =
          Convert(plan.conversion[field],
                  NumericValue(std::string_view(p, static_cast<std::size_t>(field_end - p))));
      kept[channel] = kNoCount;
    }
  }
  field_count = field;
  if (field < kFieldsPerLine) {
    return false;
  }
  BuildTimestamp(field0, record.Timestamp);
  record.Values = values;
  if (counts != nullptr) {
    *counts = kept;
  }
  return true;
}

std::string ShortLineText(long line_number, int field_count) {
  return "line " + std::to_string(line_number) + " has " + std::to_string(field_count) +
         (field_count == 1 ? " field; " : " fields; ") + std::to_string(kFieldsPerLine) +
         " are needed";
}

std::string LongLineText(long line_number) {
  return "line " + std::to_string(line_number) + " is longer than " +
         std::to_string(kMaxLineBytes) + " bytes";
}

}  // namespace orlin
