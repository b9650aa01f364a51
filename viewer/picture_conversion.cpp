// SPDX-License-Identifier: MIT
#include "viewer/picture_conversion.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "outputs/snapshot_names.h"
#include "viewer/file_names.h"

namespace orlin::viewer {

namespace {

// The background grey as an opaque key: every pixel is looked up with its alpha byte forced to
// 0xff, so only this form can match.
constexpr QRgb kGrey = qRgb(kTransparentGrey, kTransparentGrey, kTransparentGrey);

// One distinct colour and the number of pixels that have it; the count weights both where a box is
// cut and the box's mean.
struct Colour {
  QRgb rgb;
  qint64 pixels;
};

int Component(QRgb rgb, int channel) {
  switch (channel) {
    case 0:
      return qRed(rgb);
    case 1:
      return qGreen(rgb);
    default:
      return qBlue(rgb);
  }
}

// The colours [begin, end) of the median cut's list, and the channel along which they spread
// most.
struct Box {
  std::size_t begin = 0;
  std::size_t end = 0;
  int channel = 0;
  int spread = 0;
};

// Finds each channel's lowest and highest value over the box's colours and keeps the widest range;
// ties go to the earlier channel because the comparison is strict, and one colour gives spread 0.
void Measure(const std::vector<Colour>& colours, Box& box) {
  std::array<int, 3> low{255, 255, 255};
  std::array<int, 3> high{0, 0, 0};
  for (std::size_t i = box.begin; i < box.end; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      const int value = Component(colours[i].rgb, static_cast<int>(c));
      low[c] = std::min(low[c], value);
      high[c] = std::max(high[c], value);
    }
  }
  box.spread = -1;
  for (std::size_t c = 0; c < 3; ++c) {
    if (high[c] - low[c] > box.spread) {
      box.spread = high[c] - low[c];
      box.channel = static_cast<int>(c);
    }
  }
}

// At most `entries` colours standing for `colours`: the box that spreads widest is cut in two
// where half of its pixels lie on either side, until there are as many boxes as entries or
// every box holds one colour; each box stands for the mean of its pixels.
QList<QRgb> MedianCut(std::vector<Colour> colours, std::size_t entries) {
  std::vector<Box> boxes;
  boxes.push_back({0, colours.size()});
  Measure(colours, boxes.back());
  while (boxes.size() < entries) {
    const auto widest = std::max_element(
        boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.spread < b.spread; });
    // The widest spread being 0 means each box holds a single colour, so cutting stops early and
    // the table has fewer entries than asked.
    if (widest->spread <= 0) {
      break;
    }
    Box lower = *widest;
    const int channel = lower.channel;
    const auto first = colours.begin() + static_cast<std::ptrdiff_t>(lower.begin);
    const auto last = colours.begin() + static_cast<std::ptrdiff_t>(lower.end);
    std::sort(first, last, [channel](const Colour& a, const Colour& b) {
      return Component(a.rgb, channel) < Component(b.rgb, channel);
    });
    qint64 total = 0;
    for (auto it = first; it != last; ++it) {
      total += it->pixels;
    }
    // Both halves keep at least one colour.
    std::size_t cut = lower.begin + 1;
    qint64 below = colours[lower.begin].pixels;
    // Stops once the lower half holds at least half the pixels, or when one colour is left above;
    // counts 5,1,1,3 (total 10) cut after the 5, counts 1,1,1,1 cut after the second.
    while (cut + 1 < lower.end && 2 * below < total) {
      below += colours[cut].pixels;
      ++cut;
    }
    Box upper{cut, lower.end};
    lower.end = cut;
    Measure(colours, lower);
    Measure(colours, upper);
    *widest = lower;
    boxes.push_back(upper);
  }

  QList<QRgb> table;
  for (const Box& box : boxes) {
    std::array<double, 3> sum{};
    double pixels = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      const auto weight = static_cast<double>(colours[i].pixels);
      for (std::size_t c = 0; c < 3; ++c) {
        sum[c] += weight * Component(colours[i].rgb, static_cast<int>(c));
      }
      pixels += weight;
    }
    // Rounded to the nearest integer; the mean is weighted by pixel counts, so a colour covering
    // many pixels pulls the entry toward itself.
    const auto mean = [&](std::size_t c) { return static_cast<int>(std::lround(sum[c] / pixels)); };
    table.append(qRgb(mean(0), mean(1), mean(2)));
  }
  return table;
}

// The entry of `table` nearest to `rgb`, leaving out the transparent one at `skipped`.
uchar Nearest(const QList<QRgb>& table, QRgb rgb, qsizetype skipped) {
  // Compares squared RGB distances; the first entry at the smallest distance wins, and a skipped
  // index of -1 leaves out nothing.
  qsizetype best = 0;
  int best_distance = -1;
  for (qsizetype i = 0; i < table.size(); ++i) {
    if (i == skipped) {
      continue;
    }
    const int red = qRed(table[i]) - qRed(rgb);
    const int green = qGreen(table[i]) - qGreen(rgb);
    const int blue = qBlue(table[i]) - qBlue(rgb);
    const int distance = red * red + green * green + blue * blue;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<uchar>(best);
}

constexpr const char* kConversionName = "orlin-picture-conversion";

// Owned by `owner` as a QObject child; its destructor waits for run to end, so deleting it,
// directly or through the owner, blocks until the conversion is done.
class Conversion final : public QThread {
 public:
  Conversion(QImage picture, std::string bitmap_path, OutputOptions options,
             std::function<void(const QString&)> failed, QObject* owner)
      : QThread(owner),
        picture_(std::move(picture)),
        bitmap_path_(std::move(bitmap_path)),
        options_(std::move(options)),
        failed_(std::move(failed)) {
    setObjectName(QLatin1String(kConversionName));
  }
  ~Conversion() override { wait(); }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

 protected:
  void run() override {
    if (const std::optional<QString> status = ConvertPicture(picture_, bitmap_path_, options_)) {
      // Handed to the owner's thread; dropped with this object, should the owner go first.
      QMetaObject::invokeMethod(
          this, [this, text = *status] { failed_(text); }, Qt::QueuedConnection);
    }
  }

 private:
  const QImage picture_;
  const std::string bitmap_path_;
  const OutputOptions options_;
  const std::function<void(const QString&)> failed_;
};

}  // namespace

// Two passes over an RGB32 copy: one counts each distinct colour to build the table, the other
// maps every pixel, remembering each colour's index so Nearest runs once per colour.
QImage IndexedPicture(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, qint64> counts;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      ++counts[line[x] | 0xff000000U];
    }
  }

  QList<QRgb> table;
  const bool has_grey = counts.contains(kGrey);
  // With few enough colours the table is exactly the distinct colours, grey included, in hash
  // order; every pixel then finds itself at distance 0.
  if (counts.size() <= kConvertedColours) {
    table = counts.keys();
  } else {
    std::vector<Colour> colours;
    colours.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
      if (it.key() != kGrey) {
        colours.push_back({it.key(), it.value()});
      }
    }
    // Grey is kept out of the cut and one entry reserved for it, so its pixels never merge with a
    // neighbouring colour and no other colour joins it.
    table = MedianCut(std::move(colours), kConvertedColours - (has_grey ? 1 : 0));
    if (has_grey) {
      table.append(kGrey);
    }
  }
  // Only the table entry is made transparent; index_of below is keyed by the opaque grey, so grey
  // pixels map straight to it while Nearest skips it for every other colour.
  const qsizetype grey_index = has_grey ? table.indexOf(kGrey) : -1;
  if (has_grey) {
    table[grey_index] = qRgba(kTransparentGrey, kTransparentGrey, kTransparentGrey, 0);
  }

  QImage indexed(rgb.size(), QImage::Format_Indexed8);
  indexed.setColorTable(table);
  QHash<QRgb, uchar> index_of;
  if (has_grey) {
    index_of.insert(kGrey, static_cast<uchar>(grey_index));
  }
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* out = indexed.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb colour = line[x] | 0xff000000U;
      auto it = index_of.find(colour);
      if (it == index_of.end()) {
        it = index_of.insert(colour, Nearest(table, colour, grey_index));
      }
      out[x] = *it;
    }
  }
  return indexed;
}

std::optional<QString> ConvertPicture(const QImage& picture, const std::string& bitmap_path,
                                      const OutputOptions& options) {
  // The PNG is encoded into memory first, so a failed encode writes no file; the bitmap is removed
  // only after the atomic write succeeded.
  const std::string png_path = ConvertedPicturePath(bitmap_path);
  const QString not_converted =
      PathFromLocal(bitmap_path) + QStringLiteral(" saved, not converted: ");
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!IndexedPicture(picture).save(&buffer, "PNG")) {
    return not_converted + QStringLiteral("the PNG could not be made");
  }
  if (const auto failure = WriteFileAtomically(
          png_path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
          options)) {
    return not_converted + PathFromLocal(*failure);
  }
  std::error_code error;
  // remove returns false without an error when the bitmap is already gone; that counts as success.
  if (!std::filesystem::remove(bitmap_path, error) && error) {
    return PathFromLocal(png_path) + QStringLiteral(" converted and saved, ") +
           PathFromLocal(bitmap_path) + QStringLiteral(" not deleted: ") +
           QString::fromStdString(error.message());
  }
  return std::nullopt;
}

void StartPictureConversion(QObject& owner, const QImage& picture, const std::string& bitmap_path,
                            const OutputOptions& options,
                            std::function<void(const QString&)> failed) {
  // Each earlier conversion is deleted before the new one starts; its destructor waits for its
  // thread, and a failure it queued is dropped with it.
  for (QThread* earlier :
       owner.findChildren<QThread*>(QLatin1String(kConversionName), Qt::FindDirectChildrenOnly)) {
    delete earlier;  // waits for it to finish
  }
  auto* conversion = new Conversion(picture, bitmap_path, options, std::move(failed), &owner);
  // A finished conversion is deleted through deleteLater; one still running when the owner is
  // destroyed is deleted as its child.
  QObject::connect(conversion, &QThread::finished, conversion, &QObject::deleteLater);
  conversion->start(QThread::LowPriority);
}

}  // namespace orlin::viewer
