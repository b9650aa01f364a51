// SPDX-License-Identifier: MIT
#include "tools/log_generator.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "decoding/conversions.h"
#include "decoding/telemetry_record.h"

namespace orlin::genlog {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr double kOrbitSeconds = 5694.0;  // about 95 minutes
constexpr double kSunlitFraction = 0.63;  // of an orbit; the rest is eclipse
constexpr double kPenumbraFraction = 0.007;
constexpr int kMinPassSeconds = 480;
constexpr int kMaxPassSeconds = 720;
// Frames every 5 s give this many per pass on average, lost frames included.
constexpr double kMeanFramesPerPass = 116.0;
// Passes never overlap: each one keeps a quiet minute before the next slot.
constexpr int kMaxPassesPerDay = static_cast<int>(kSecondsPerDay / (kMaxPassSeconds + 60));

// splitmix64: its sequence is fixed by its definition, unlike the standard library's
// distributions, whose output may change with the library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
  double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Chance(double p) { return Uniform() < p; }
  // Close enough to a normal deviate (mean 0, deviation 1) for sensor noise, and cheap: the sum
  // of three uniform 21-bit parts of one draw.
  double Noise() {
    const std::uint64_t bits = Next();
    const std::uint64_t sum = (bits & kPart) + (bits >> 21 & kPart) + (bits >> 42 & kPart);
    return (static_cast<double>(sum) * 0x1.0p-21 - 1.5) * 2.0;
  }

 private:
  static constexpr std::uint64_t kPart = (std::uint64_t{1} << 21) - 1;
  std::uint64_t state_;
};

double Frac(double x) { return x - std::floor(x); }

// sin(2 pi turns) by its Taylor series on [-pi/2, pi/2], error below 1e-9. Not std::sin: libm's
// last bit may differ between versions and move a count across a rounding boundary.
double SinTurns(double turns) {
  double r = Frac(turns);
  if (r >= 0.5) {
    r -= 1.0;
  }
  if (r > 0.25) {
    r = 0.5 - r;
  } else if (r < -0.25) {
    r = -0.5 - r;
  }
  const double x = r * 6.283185307179586;
  const double x2 = x * x;
  return x *
         (1 -
          x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110 * (1 - x2 / 156))))));
}

double CosTurns(double turns) { return SinTurns(turns + 0.25); }

// The nearest raw count to a wanted engineering value. Several calibrations are not monotonic
// over 0..4095 (RSSI dips to a minimum near count 659, spin wraps at 2048, and a count of 0 reads
// as 0 under the zero guard), so the search keeps to the monotonic branch through an anchor
// count that gives plausible values. Wanted values are clamped to a window around the values the
// model asks for.
//
// Forty lookups a frame make this the generator's hot spot, so a lookup is one read of a small
// table and one comparison: the window is cut into cells narrower than the smallest step between
// neighbouring counts, so no cell holds more than one point where the nearest count changes, and
// each cell keeps its first nearest count and that point.
class CountInverse {
 public:
  CountInverse(Conversion conversion, int anchor, double window_low, double window_high)
      : window_low_(window_low), window_high_(window_high) {
    const auto value = [conversion](int count) { return ConvertCount(conversion, count); };
    // A falling branch is stored negated, so the search below only ever deals with a rising one.
    sign_ = value(anchor + 1) > value(anchor) ? 1.0 : -1.0;
    const auto rising = [&](int from, int to) { return sign_ * value(from) < sign_ * value(to); };
    int low = anchor;
    while (low > 0 && rising(low - 1, low)) {
      --low;
    }
    int high = anchor;
    while (high < kTabulatedRawLimit - 1 && rising(high, high + 1)) {
      ++high;
    }
    std::vector<double> values;  // values[i] belongs to count low + i; rising
    for (int count = low; count <= high; ++count) {
      values.push_back(sign_ * value(count));
    }
    const int last_index = static_cast<int>(values.size()) - 1;
    const auto nearest = [&](double w) {  // ties go to the lower index
      const int i =
          static_cast<int>(std::lower_bound(values.begin(), values.end(), w) - values.begin());
      if (i > last_index) {
        return last_index;
      }
      return i == 0 ? 0 : i - static_cast<int>(w - values[i - 1] <= values[i] - w);
    };

    const double first = std::min(sign_ * window_low, sign_ * window_high);
    const double last = std::max(sign_ * window_low, sign_ * window_high);
    double smallest_step = last - first;
    for (int i = 1; i <= last_index; ++i) {
      if (values[i] >= first && values[i - 1] <= last) {
        smallest_step = std::min(smallest_step, values[i] - values[i - 1]);
      }
    }
    cell_origin_ = first;
    cells_per_unit_ = 1.05 / smallest_step;
    const double span = (last - first) * cells_per_unit_;
    if (span > kMaxCells) {
      throw std::logic_error("count window reaches a flat stretch of the calibration");
    }
    cells_.resize(static_cast<std::size_t>(span) + 1);
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      // A little below the cell's lower edge, as rounding may put a value there into the cell.
      const double edge = cell_origin_ + (static_cast<double>(c) - 0.01) / cells_per_unit_;
      const int k = nearest(edge);
      cells_[c].count = low + k;
      cells_[c].switch_point = k < last_index ? SwitchPoint(values[k], values[k + 1])
                                              : std::numeric_limits<double>::infinity();
    }
  }

  [[nodiscard]] int Count(double wanted) const {
    const double w = sign_ * std::clamp(wanted, window_low_, window_high_);
    const Cell& cell = cells_[static_cast<std::size_t>((w - cell_origin_) * cells_per_unit_)];
    return cell.count + static_cast<int>(w >= cell.switch_point);
  }

 private:
  struct Cell {
    double switch_point;  // from here on, the count after `count` is nearer
    int count;
  };
  static constexpr double kMaxCells = 1 << 20;

  // The smallest double nearer to `upper` than to `lower`, by the same rounded differences a
  // plain comparison would use (a tie stays with `lower`).
  static double SwitchPoint(double lower, double upper) {
    const auto upper_nearer = [=](double w) { return w - lower > upper - w; };
    double w = lower + (upper - lower) / 2;
    while (upper_nearer(w)) {
      w = std::nextafter(w, lower);
    }
    while (!upper_nearer(w)) {
      w = std::nextafter(w, upper);
    }
    return w;
  }

  double window_low_;
  double window_high_;
  double sign_ = 1;
  double cell_origin_ = 0;
  double cells_per_unit_ = 1;
  std::vector<Cell> cells_;
};

struct InverseWindow {
  int anchor;  // a count on the branch of plausible values
  double low;
  double high;
};

// Windows hold every value the model below asks for, with a margin.
InverseWindow WindowFor(Conversion conversion) {
  switch (conversion) {
    case Conversion::kIhuTemperature:
      return {650, -5, 35};
    case Conversion::kPanelVoltage:
      return {2048, 0, 6.4};
    case Conversion::kAngularVelocity:
      return {2048, -12, 12};
    case Conversion::kPanelTemperature:
      return {3300, -25, 45};
    case Conversion::kBoardTemperature:
    case Conversion::kBatteryTemperature:
      return {1900, -5, 35};
    case Conversion::kBatteryVoltage:
      return {2700, 3.6, 4.3};
    case Conversion::kRssiDbm:
      return {1400, -125, -85};
    case Conversion::kSpinRate:
      return {300, 0, 4};
    case Conversion::kTxPaCurrent:
      return {2048, 100, 200};
    case Conversion::kPsuCurrent:
      return {2048, 100, 500};
    case Conversion::kRaw:
      break;
  }
  return {2048, 0, 4095};
}

// Channels (by ChannelTable index) whose sensor is now and then off, read as a count of 0.
constexpr std::array<int, 18> kSometimesOffChannels = {4,  5,  6,  8,  15, 16, 17, 18, 19,
                                                       20, 21, 24, 25, 27, 28, 29, 30, 31};
constexpr double kSensorOffPerCell = 0.002;
constexpr int kFirstFailureChannel = 34;
constexpr int kFailureChannels = 8;  // 34..41
constexpr double kFailurePerFlagFrame = 1.0 / 8000;
constexpr double kAntennaGlitchPerFrame = 1.0 / 2500;
constexpr double kResetPerPass = 1.0 / 80;

struct CountTexts {
  std::array<std::array<char, 4>, kTabulatedRawLimit> digits{};
  std::array<std::uint8_t, kTabulatedRawLimit> length{};
  CountTexts() {
    for (int count = 0; count < kTabulatedRawLimit; ++count) {
      char* end = std::to_chars(digits[count].data(), digits[count].data() + 4, count).ptr;
      length[count] = static_cast<std::uint8_t>(end - digits[count].data());
    }
  }
};

char* PutTwoDigits(char* p, int value) {
  p[0] = static_cast<char>('0' + value / 10);
  p[1] = static_cast<char>('0' + value % 10);
  return p + 2;
}

}  // namespace

std::optional<std::chrono::year_month_day> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  const auto number = [text](std::size_t from, std::size_t length, int& out) {
    const char* first = text.data() + from;
    const auto result = std::from_chars(first, first + length, out);
    return result.ec == std::errc() && result.ptr == first + length &&
           std::all_of(first, first + length, [](char c) { return c >= '0' && c <= '9'; });
  };
  int year = 0;
  int month = 0;
  int day = 0;
  if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || year < 1000) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) {
    return std::nullopt;
  }
  return date;
}

struct LogGenerator::State {
  explicit State(const GeneratorOptions& given) : options(given), rng(given.seed) {
    for (int c = 0; c < kConversionCount; ++c) {
      const auto conversion = static_cast<Conversion>(c);
      if (conversion != Conversion::kRaw) {
        const InverseWindow window = WindowFor(conversion);
        inverses[c].emplace(conversion, window.anchor, window.low, window.high);
      }
    }
    channel_of_field.fill(-1);
    for (int channel = 0; channel < kChannelCount; ++channel) {
      channel_of_field[ChannelTable[channel].field] = channel;
    }
    first_day = std::chrono::sys_days{options.start};

    // The spacecraft of this seed: where its orbit starts, how it spins, its panels and cells.
    orbit_offset = rng.Uniform(0, kOrbitSeconds);
    spin_rpm = rng.Uniform(1.1, 1.5);
    spin_phase = rng.Uniform();
    tilt_phase = rng.Uniform();
    for (double& peak : panel_peak) {
      peak = rng.Uniform(4.3, 4.8);
    }
    panel_peak[4] = rng.Uniform(2.8, 3.4);  // the Z faces carry fewer cells
    panel_peak[5] = rng.Uniform(2.8, 3.4);
    for (double& offset : battery_volt_offset) {
      offset = rng.Uniform(-0.02, 0.02);
    }
    for (double& offset : battery_temp_offset) {
      offset = rng.Uniform(-1.5, 1.5);
    }
    last_reset = -static_cast<std::int64_t>(rng.Uniform(2, 40) * kSecondsPerDay);
    sequence = static_cast<std::uint32_t>(rng.Below(65536));
  }

  bool StartDay();
  int PassesForDay();
  bool BeginNextPass();
  void WriteFrame(std::string& out);

  int Count(int channel, double wanted) const {
    return inverses[static_cast<int>(ChannelTable[channel].conversion)]->Count(wanted);
  }

  GeneratorOptions options;
  Random rng;
  std::array<std::optional<CountInverse>, kConversionCount> inverses;
  std::array<int, kFieldsPerLine> channel_of_field{};
  CountTexts count_texts;
  std::chrono::sys_days first_day;

  double orbit_offset = 0;
  double spin_rpm = 1.3;
  double spin_phase = 0;
  double tilt_phase = 0;
  std::array<double, 6> panel_peak{};  // volts in full sun: +X, -X, +Y, -Y, +Z, -Z
  std::array<double, 3> battery_volt_offset{};
  std::array<double, 4> battery_temp_offset{};  // batteries A, B, C and their board

  // Schedule, in seconds from midnight of the first day.
  int day = -1;
  std::vector<std::int64_t> pass_starts;  // of the current day
  std::size_t next_pass = 0;
  bool in_pass = false;
  std::int64_t pass_start = 0;
  std::int64_t pass_end = 0;
  double pass_peak_rssi = -100;
  int pass_diagnostic = 0;
  int pass_number = 0;
  std::int64_t time = 0;
  std::int64_t last_line_time = 0;
  std::int64_t lines_written = 0;

  std::int64_t last_reset = 0;
  int resets = 0;
  std::uint32_t sequence = 0;
  std::array<int, kFailureChannels> failure_frames_left{};

  int date_day = INT_MIN;  // the day `date` was written for
  std::array<char, 8> date{};
  bool past_year_9999 = false;
};

int LogGenerator::State::PassesForDay() {
  if (options.lines == 0 || options.days == 0 || day >= options.days) {
    return 4 + rng.Below(3);
  }
  const auto remaining = static_cast<double>(options.lines - lines_written);
  const int days_left = options.days - day;
  const double per_day = remaining / (days_left * kMeanFramesPerPass);
  int passes = 0;
  if (days_left == 1) {
    // A spare quarter and one pass more, so the lines run out on this day and not the next.
    passes = static_cast<int>(std::ceil(per_day * 1.25)) + 1;
  } else {
    passes = static_cast<int>(per_day + rng.Uniform());
  }
  // However sparse the passes, the log begins on its first day.
  return std::clamp(passes, day == 0 ? 1 : 0, kMaxPassesPerDay);
}

bool LogGenerator::State::StartDay() {
  ++day;
  if (options.lines == 0 && day >= options.days) {
    return false;
  }
  const std::chrono::year_month_day date_of_day{first_day + std::chrono::days{day}};
  if (date_of_day.year() > std::chrono::year{9999}) {
    past_year_9999 = true;
    return false;
  }
  const int passes = PassesForDay();
  pass_starts.clear();
  next_pass = 0;
  const double slot = static_cast<double>(kSecondsPerDay) / std::max(passes, 1);
  const double spare = std::max(0.0, slot - kMaxPassSeconds - 60);
  for (int k = 0; k < passes; ++k) {
    pass_starts.push_back(day * kSecondsPerDay +
                          static_cast<std::int64_t>(k * slot + rng.Uniform(0, spare)));
  }
  return true;
}

bool LogGenerator::State::BeginNextPass() {
  while (next_pass >= pass_starts.size()) {
    if (past_year_9999 || !StartDay()) {
      return false;
    }
  }
  const std::int64_t previous_end = pass_end;
  pass_start = pass_starts[next_pass++];
  pass_end = pass_start + kMinPassSeconds + rng.Below(kMaxPassSeconds - kMinPassSeconds + 1);
  pass_peak_rssi = rng.Uniform(-112, -92);
  ++pass_number;
  // Resets happen while no station listens, so the uptime of a pass starts afresh.
  const bool reset = pass_number > 1 && rng.Chance(kResetPerPass);
  if (reset) {
    last_reset = previous_end + static_cast<std::int64_t>(
                                    rng.Uniform() * static_cast<double>(pass_start - previous_end));
    ++resets;
  }
  // Mode nibble (0x5 safe mode for the pass after a reset, else 0xA nominal), reset counter,
  // pass counter.
  const int mode = reset ? 0x5 : 0xA;
  pass_diagnostic = mode << 8 | (resets & 0xF) << 4 | (pass_number & 0xF);
  time = pass_start;
  in_pass = true;
  return true;
}

void LogGenerator::State::WriteFrame(std::string& out) {
  std::array<int, kChannelCount> counts{};
  const auto t = static_cast<double>(time);
  const double progress =
      static_cast<double>(time - pass_start) / static_cast<double>(pass_end - pass_start);

  // Sunlight, with a short penumbra ramp at either end of the sunlit arc.
  const double phase = Frac((t + orbit_offset) / kOrbitSeconds);
  const double light =
      phase < kSunlitFraction
          ? std::clamp(std::min(phase, kSunlitFraction - phase) / kPenumbraFraction, 0.0, 1.0)
          : 0.0;
  // Temperatures peak as the sunlit arc ends and bottom out as the eclipse ends; the batteries
  // charge in sunlight and discharge in eclipse.
  const double thermal = SinTurns(phase - 0.25);
  const double charge = SinTurns(phase - 0.35);

  // The spin axis wanders slowly against the sun over weeks; the rate drifts over days.
  const double rpm = spin_rpm + 0.06 * SinTurns(t / (9.3 * kSecondsPerDay) + tilt_phase);
  const double spin = Frac(t * rpm / 60 + spin_phase);
  const double axis_to_sun = 0.2 + 0.45 * SinTurns(t / (31.0 * kSecondsPerDay) + tilt_phase);
  const double side_to_sun = std::sqrt(1 - axis_to_sun * axis_to_sun);
  const double c = CosTurns(spin);
  const double s = SinTurns(spin);
  const std::array<double, 6> facing = {
      side_to_sun * std::max(0.0, c), side_to_sun * std::max(0.0, -c),
      side_to_sun * std::max(0.0, s), side_to_sun * std::max(0.0, -s),
      std::max(0.0, axis_to_sun),     std::max(0.0, -axis_to_sun),
  };
  constexpr double kAlbedo = 0.001;  // light from the Earth on the faces turned away
  for (int face = 0; face < 6; ++face) {
    const double illumination = light * (facing[face] + kAlbedo);
    // Cell voltage rises steeply with the first light and then flattens.
    const double volts = panel_peak[face] * std::sqrt(std::sqrt(illumination));
    counts[9 + face] = Count(9 + face, std::clamp(volts + 0.01 * rng.Noise(), 0.0, 6.3));
  }
  static constexpr std::array<double, 6> kPanelMean = {12, 10, 14, 9, 16, 2};
  static constexpr std::array<double, 6> kPanelSwing = {20, 23, 17, 21, 18, 14};
  for (int face = 0; face < 6; ++face) {
    const double celsius = kPanelMean[face] + kPanelSwing[face] * thermal + 0.25 * rng.Noise();
    counts[15 + face] = Count(15 + face, std::clamp(celsius, -20.0, 40.0));
  }

  for (int b = 0; b < 3; ++b) {
    const double volts = 3.92 + battery_volt_offset[b] + 0.15 * charge + 0.004 * rng.Noise();
    counts[1 + b] = Count(1 + b, std::clamp(volts, 3.72, 4.13));
  }
  for (int b = 0; b < 4; ++b) {
    const double celsius =
        (b < 3 ? 11.0 : 14.0) + battery_temp_offset[b] + 2.5 * thermal + 0.15 * rng.Noise();
    counts[b < 3 ? 4 + b : 8] = Count(b < 3 ? 4 + b : 8, std::clamp(celsius, 0.0, 30.0));
  }
  // Total battery current is logged as a raw count, mid-scale at zero current.
  counts[7] = static_cast<int>(2048 + (light > 0.5 ? 360 : -240) + 20 * rng.Noise());

  const auto inside = [this](double celsius) {
    return std::clamp(celsius + 0.15 * rng.Noise(), 0.0, 30.0);
  };
  const double tx_celsius = 17 + 7 * progress + 2 * thermal;  // the transmitter warms up
  counts[21] = Count(21, inside(19 + 3 * thermal));
  counts[24] = Count(24, inside(tx_celsius));
  counts[25] = Count(25, inside(15 + 2 * thermal));
  counts[27] = Count(27, inside(16 + 3 * thermal));
  counts[31] = Count(31, inside(9 + 4 * thermal));

  counts[22] = Count(22, rpm + 0.008 * rng.Noise());
  counts[23] = Count(23, 150 + 0.4 * (tx_celsius - 20) + 2 * rng.Noise());
  // Weak at the horizon, strongest at the pass's highest elevation.
  const double rssi = -121 + (pass_peak_rssi + 121) * SinTurns(progress * 0.5) + 1.5 * rng.Noise();
  counts[26] = Count(26, std::clamp(rssi, -122.0, -90.0));
  // Nutation on X and Y; Z is the spin itself, in degrees per second.
  counts[28] = Count(28, 0.5 * SinTurns(spin + 0.1) + 0.04 * rng.Noise());
  counts[29] = Count(29, 0.5 * CosTurns(spin + 0.1) + 0.04 * rng.Noise());
  counts[30] = Count(30, rpm * 6 + 0.04 * rng.Noise());
  counts[32] = Count(32, 240 + 110 * light + 8 * rng.Noise());
  counts[33] = pass_diagnostic;

  if (rng.Chance(kFailurePerFlagFrame * kFailureChannels)) {
    const int flag = rng.Below(kFailureChannels);
    failure_frames_left[flag] = 1 + rng.Below(6);
  }
  for (int f = 0; f < kFailureChannels; ++f) {
    if (failure_frames_left[f] > 0) {
      --failure_frames_left[f];
      counts[kFirstFailureChannel + f] = 1;
    }
  }
  counts[42] = 1;
  counts[43] = 1;
  if (rng.Chance(kAntennaGlitchPerFrame)) {
    counts[42 + rng.Below(2)] = 0;
  }
  constexpr int kOffChannels = static_cast<int>(kSometimesOffChannels.size());
  if (rng.Chance(kSensorOffPerCell * kOffChannels)) {  // at most one sensor off per frame
    counts[kSometimesOffChannels[rng.Below(kOffChannels)]] = 0;
  }

  // The line, written in one go: 14-digit time, frame type, sequence, uptime, CRC status, counts.
  const int day_index = static_cast<int>(time / kSecondsPerDay);
  if (day_index != date_day) {
    const std::chrono::year_month_day ymd{first_day + std::chrono::days{day_index}};
    char* p = date.data();
    const int year = static_cast<int>(ymd.year());
    p = PutTwoDigits(p, year / 100);
    p = PutTwoDigits(p, year % 100);
    p = PutTwoDigits(p, static_cast<int>(static_cast<unsigned>(ymd.month())));
    PutTwoDigits(p, static_cast<int>(static_cast<unsigned>(ymd.day())));
    date_day = day_index;
  }
  const int second_of_day = static_cast<int>(time % kSecondsPerDay);
  char line[kFieldsPerLine * 8];
  char* p = line;
  std::memcpy(p, date.data(), date.size());
  p += date.size();
  p = PutTwoDigits(p, second_of_day / 3600);
  p = PutTwoDigits(p, second_of_day / 60 % 60);
  p = PutTwoDigits(p, second_of_day % 60);
  std::memcpy(p, ",RT,", 4);
  p = std::to_chars(p + 4, line + sizeof line, sequence % 65536).ptr;
  *p++ = ',';
  p = std::to_chars(p, line + sizeof line, time - last_reset).ptr;
  std::memcpy(p, ",OK", 3);
  p += 3;
  for (int field = 5; field < kFieldsPerLine; ++field) {
    const int count = std::clamp(counts[channel_of_field[field]], 0, kTabulatedRawLimit - 1);
    *p++ = ',';
    std::memcpy(p, count_texts.digits[count].data(), 4);
    p += count_texts.length[count];
  }
  *p++ = '\r';
  *p++ = '\n';
  out.append(line, static_cast<std::size_t>(p - line));
}

LogGenerator::LogGenerator(const GeneratorOptions& options)
    : state_(std::make_unique<State>(options)) {}

LogGenerator::~LogGenerator() = default;

bool LogGenerator::AppendLine(std::string& out) {
  State& s = *state_;
  if (s.options.lines > 0 && s.lines_written >= s.options.lines) {
    return false;
  }
  if ((!s.in_pass || s.time > s.pass_end) && !s.BeginNextPass()) {
    return false;
  }
  s.WriteFrame(out);
  s.last_line_time = s.time;
  ++s.lines_written;
  // Nominally a frame every 5 s; the receiver's clock stamps whole seconds, and now and then a
  // frame is lost, which leaves a gap in the time and the sequence.
  const double jitter = s.rng.Uniform();
  s.time += jitter < 0.15 ? 4 : (jitter < 0.85 ? 5 : 6);
  ++s.sequence;
  if (s.rng.Chance(0.03)) {
    s.time += 5;
    ++s.sequence;
  }
  return true;
}

std::chrono::sys_seconds LogGenerator::LastLineTime() const {
  return std::chrono::sys_seconds{state_->first_day} + std::chrono::seconds{state_->last_line_time};
}

std::string GenerateLog(const GeneratorOptions& options) {
  std::string out;
  const double expected_lines = options.lines > 0 ? static_cast<double>(options.lines)
                                                  : options.days * 5 * kMeanFramesPerPass;
  out.reserve(static_cast<std::size_t>(std::min(expected_lines, 1e7) * 240));
  LogGenerator generator(options);
  while (generator.AppendLine(out)) {
  }
  return out;
}

bool WriteLog(const GeneratorOptions& options, const std::function<bool(std::string_view)>& write) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string chunk;
  chunk.reserve(kChunk + 1024);
  LogGenerator generator(options);
  bool more = true;
  while (more) {
    more = generator.AppendLine(chunk);
    if (chunk.size() >= kChunk || (!more && !chunk.empty())) {
      if (!write(chunk)) {
        return false;
      }
      chunk.clear();
    }
  }
  return true;
}

}  // namespace orlin::genlog
