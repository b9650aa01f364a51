// SPDX-License-Identifier: MIT
// What every command-line program does around its own work: the exit status of its options, and
// running out of memory.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <iostream>
#include <new>
#include <optional>

namespace orlin {

// Parses the options, then runs `validate`, which may throw a CLI::ValidationError about how
// they go together. When they end the program (--help and --version with status 0, a usage
// error with status 2, apart from the status 1 of bad input), returns that status.
[[nodiscard]] inline std::optional<int> ParseOptions(CLI::App& app, int argc, char** argv,
                                                     const std::function<void()>& validate = {}) {
  try {
    app.parse(argc, argv);
    if (validate) {
      validate();
    }
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  return std::nullopt;
}

// Runs a program's body. Running out of memory ends in a message and status 1, never an abort;
// unwinding removes a half-written output.
template <typename Body>
int RunProgram(const char* name, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::cerr << name << ": out of memory\n";
    return 1;
  }
}

}  // namespace orlin
