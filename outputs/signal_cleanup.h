// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace orlin {

// For the command-line programs, called once at start: on SIGINT, SIGTERM or SIGHUP the temporary
// file of the output being written is removed, then the program dies of that signal as if it had
// no handler, so the shell sees the usual 130 or 143 and no half-written file stays beside the
// output. A signal the program was started with ignored (a background job) stays ignored.
void RemoveTemporaryFileOnSignals();

// Instead, for a command-line program that runs until it is told to stop (following a log, where
// the output is written in place and there is no temporary file): the first SIGINT, SIGTERM or
// SIGHUP only sets what StopRequested() reads, so the program ends its loop, writes what it has
// and exits as at any other end; the same signal again ends it at once, as if it had no handler.
// A blocked write goes on after the signal. A signal the program was started with ignored stays
// ignored.
void StopOnSignals();
[[nodiscard]] bool StopRequested();

// The temporary file the handler removes: registered when it is created, forgotten once it has
// been renamed or removed. One at a time, which is all a program writing one output needs; a path
// too long for any system call is not registered.
void RegisterTemporaryFile(const std::string& path);
void ForgetTemporaryFile(const std::string& path);

}  // namespace orlin
