// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace orlin {

// For the command-line programs, called once at start: on SIGINT, SIGTERM or SIGHUP the temporary
// file of the output being written is removed, then the program dies of that signal as if it had
// no handler, so the shell sees the usual 130 or 143 and no half-written file stays beside the
// output. A signal the program was started with ignored (a background job) stays ignored.
void RemoveTemporaryFileOnSignals();

// The temporary file the handler removes: registered when it is created, forgotten once it has
// been renamed or removed. One at a time, which is all a program writing one output needs; a path
// too long for any system call is not registered.
void RegisterTemporaryFile(const std::string& path);
void ForgetTemporaryFile(const std::string& path);

}  // namespace orlin
