// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "outputs/atomic_file.h"

class QObject;

namespace orlin::viewer {

// The picture as the converter's command line asks for it: at most kConvertedColours colours
// in a colour table (8 bits a pixel), the window's grey kTransparentGrey transparent. A picture
// of no more colours than that keeps every one of them. One of more gets a table cut to fit its
// colours (median cut, weighted by how many pixels have each colour), with the grey kept as an
// entry of its own, so that exactly the pixels of the background are transparent.
[[nodiscard]] QImage IndexedPicture(const QImage& picture);

// Does the converter's work on `picture`, the bitmap saved as `bitmap_path`: writes
// IndexedPicture as a PNG beside it (ConvertedPicturePath), through AtomicFile with `options`,
// then deletes the bitmap. Returns the status line's text when something went wrong; the bitmap
// stays unless the PNG has been written.
[[nodiscard]] std::optional<QString> ConvertPicture(const QImage& picture,
                                                    const std::string& bitmap_path,
                                                    const OutputOptions& options);

// Runs ConvertPicture on a thread of its own, so that the window goes on at once, and calls
// `failed` with its text, on `owner`'s thread, when something went wrong. The conversion belongs
// to `owner`: destroying the owner waits for it, and then `failed` is not called. A conversion
// still running for an earlier picture is waited for first and is not heard of any more, so that
// the pictures are converted in the order they were taken and the status line tells of the last.
void StartPictureConversion(QObject& owner, const QImage& picture, const std::string& bitmap_path,
                            const OutputOptions& options,
                            std::function<void(const QString&)> failed);

}  // namespace orlin::viewer
