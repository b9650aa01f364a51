// SPDX-License-Identifier: MIT
// A command-line program run by a test, its standard output and error kept in files.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orlin::testing {

constexpr uid_t kNobody = 65534;

struct Outcome {
  int status = -1;  // as a shell shows it: the exit status, or 128 + the signal
  std::string out;
  std::string err;
};

struct StartOptions {
  bool as_ordinary_user = false;  // run as nobody when the test runs as root
  std::string standard_output;    // a file to append standard output to instead of io's own
  // The size no file may grow beyond: a write past it fails with EFBIG, as on a full disk.
  std::optional<rlim_t> file_size_limit{};
};

// A program started with its standard output and error in files of `io`.
class Process {
 public:
  Process(const std::vector<std::string>& arguments, const TempDir& io,
          const StartOptions& options = {})
      : out_path_(options.standard_output.empty() ? io.Path("stdout") : options.standard_output),
        err_path_(io.Path("stderr")),
        pid_(Start(arguments, options, out_path_, err_path_)) {}
  ~Process() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  void Signal(int signal_number) const { ::kill(pid_, signal_number); }
  // What it has written so far.
  [[nodiscard]] std::string Output() const { return ReadFile(out_path_); }
  [[nodiscard]] std::string Errors() const { return ReadFile(err_path_); }

  // Waits for the end, however long it takes; with a `limit`, ends the program with SIGKILL
  // once that has passed, so a program that fails to end fails its test instead of hanging it.
  Outcome Wait(std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + limit.value_or(kNoLimit);
    while (::waitpid(pid_, &status, limit ? WNOHANG : 0) == 0) {
      if (std::chrono::steady_clock::now() >= give_up) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    waited_ = true;
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadFile(out_path_);
    outcome.err = ReadFile(err_path_);
    return outcome;
  }

 private:
  // Forks and runs the program in the child. Everything the child needs is made before the
  // fork: a test's other threads may hold the allocator's lock at that moment.
  static pid_t Start(const std::vector<std::string>& arguments, const StartOptions& options,
                     const std::string& out_path, const std::string& err_path) {
    std::vector<std::string> owned(arguments);  // execv wants char*, which c_str() is not
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (std::string& argument : owned) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int out_flags =
        O_WRONLY | O_CREAT | (options.standard_output.empty() ? O_TRUNC : O_APPEND);
    const bool drop_root = options.as_ordinary_user && ::geteuid() == 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out = ::open(out_path.c_str(), out_flags, 0644);
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
        ::_exit(125);
      }
      // The signals as a shell's foreground job has them, whatever this test was started with.
      if (std::signal(SIGINT, SIG_DFL) == SIG_ERR || std::signal(SIGTERM, SIG_DFL) == SIG_ERR) {
        ::_exit(125);
      }
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (options.file_size_limit) {
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
          ::_exit(125);
        }
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *options.file_size_limit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (drop_root &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        ::_exit(126);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  static constexpr std::chrono::milliseconds kNoLimit{0};
  std::string out_path_;
  std::string err_path_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

}  // namespace orlin::testing
