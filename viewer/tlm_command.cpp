// SPDX-License-Identifier: MIT
#include "viewer/tlm_command.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "outputs/atomic_file.h"
#include "outputs/tlm_report.h"
#include "viewer/file_names.h"
#include "viewer/viewer_output.h"

namespace orlin::viewer {

namespace {

// The report is written in the single-byte code page the logs are read in.
std::string Bytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

CommandResult WriteTlmReport(const Form1Controls& controls, const QString& current_log_path,
                             const QStringList& sources, const QString& call_sign) {
  // With no log loaded there is no folder or name to derive the report's path from, so it returns
  // before reading any widget.
  if (current_log_path.isEmpty()) {
    return {QStringLiteral("no input file"), std::nullopt};
  }
  GridTexts grid;
  // Each channel gives one caption, value and unit from the option button, line edit and label at
  // the same index, so all three control arrays must hold kChannelCount widgets.
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    grid.captions[channel] = Bytes(controls.Option1[channel]->text());
    grid.values[channel] = Bytes(controls.Text1[channel]->text());
    grid.units[channel] = Bytes(controls.Label2[channel]->text());
  }
  grid.timestamp = Bytes(controls.Label1->text());

  // The report's path is derived from the log's local path, then turned back with PathFromLocal
  // for the message the user sees.
  const std::string path = TlmPath(LocalPath(current_log_path));
  const QString shown_path = PathFromLocal(path);
  // ViewerOutput makes the write refuse any of `sources`, and FileWrittenResult turns the write's
  // outcome into the command's result.
  return FileWrittenResult(
      shown_path, QStringLiteral("Write TLM File"),
      WriteFileAtomically(path, BuildTlmReport(grid, Bytes(call_sign)), ViewerOutput(sources)));
}

}  // namespace orlin::viewer
