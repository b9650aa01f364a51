// SPDX-License-Identifier: MIT
// The user's locale as the C library reads it, set for a test to two locales compiled into the
// build (tests/CMakeLists.txt) rather than to whatever the machine has installed.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace orlin::testing {

// Decimal point ",".
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
// Decimal point U+066B, two bytes in UTF-8.
inline constexpr const char* kTwoBytePointLocale = "ps_AF.UTF-8";

// While it lives, setlocale(LC_ALL, "") in this process and in the programs it starts loads
// `name` from the build's locales; the environment is put back afterwards.
class UserLocale {
 public:
  explicit UserLocale(const char* name) : locpath_(Get("LOCPATH")), lc_all_(Get("LC_ALL")) {
    ::setenv("LOCPATH", ORLIN_TEST_LOCALES_DIR, 1);
    ::setenv("LC_ALL", name, 1);
  }
  ~UserLocale() {
    Put("LOCPATH", locpath_);
    Put("LC_ALL", lc_all_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

 private:
  static std::optional<std::string> Get(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Put(const char* variable, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(variable, value->c_str(), 1);
    } else {
      ::unsetenv(variable);
    }
  }

  std::optional<std::string> locpath_;
  std::optional<std::string> lc_all_;
};

}  // namespace orlin::testing
