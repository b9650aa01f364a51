// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include "outputs/atomic_file.h"
#include "viewer/file_names.h"

namespace orlin::viewer {

// How the window writes a file: never onto one of `sources`, the files the records shown come
// from, and never waiting for the reader of a FIFO, since the window chose no such name.
[[nodiscard]] inline OutputOptions ViewerOutput(const QStringList& sources) {
  OutputOptions options;
  options.fail_without_reader = true;
  for (const QString& source : sources) {
    if (!source.isEmpty()) {
      options.inputs.push_back(LocalPath(source));
    }
  }
  return options;
}

}  // namespace orlin::viewer
