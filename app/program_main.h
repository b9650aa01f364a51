// SPDX-License-Identifier: MIT
// What every command-line program does around its own work: its options' numbers, the exit
// status and messages of its options, and running out of memory.
#pragma once

#include <CLI/CLI.hpp>
#include <cmath>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>

namespace orlin {

// A number from `min` to `max`, for an option read into a double. CLI::Range would let "nan"
// through, as every comparison with NaN is false, and a NaN gap or pause breaks every rule
// that compares with it; "inf" is refused even where the range has room for it.
[[nodiscard]] inline CLI::Validator FiniteRange(double min, double max) {
  std::ostringstream from;
  std::ostringstream to;
  from << min;
  to << max;
  return CLI::Validator(
      [min, max,
       expected = "expected a number from " + from.str() + " to " + to.str()](std::string& input) {
        double value = 0;
        if (!CLI::detail::lexical_cast(input, value) || !std::isfinite(value) || value < min ||
            value > max) {
          return expected + ", not " + input;
        }
        return std::string();
      },
      "FLOAT in [" + from.str() + " - " + to.str() + "]");
}

// Parses the options, then runs `validate`, which may throw a CLI::ValidationError about how
// they go together. When they end the program (--help and --version with status 0, a usage
// error with status 2, apart from the status 1 of bad input), returns that status.
[[nodiscard]] inline std::optional<int> ParseOptions(CLI::App& app, int argc, char** argv,
                                                     const std::function<void()>& validate = {}) {
  // Every message of a program starts with its name, those of a usage error too: a script's
  // log then tells which of its programs complained.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    return failed->get_name() + ": " + CLI::FailureMessage::simple(failed, error);
  });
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
  } catch (const std::exception& error) {
    // Nothing the program throws on purpose gets here; whatever does still ends in words.
    std::cerr << name << ": " << error.what() << "\n";
    return 1;
  } catch (...) {
    std::cerr << name << ": an unknown failure\n";
    return 1;
  }
}

}  // namespace orlin
