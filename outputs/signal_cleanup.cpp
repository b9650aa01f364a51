// SPDX-License-Identifier: MIT
#include "outputs/signal_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

namespace orlin {

namespace {

// The handler may run between any two instructions of the program, so it reads only this buffer
// and the flag, and calls only unlink and raise, which are async-signal-safe. The fences keep the
// compiler from moving the buffer's writes past the flag that publishes them.
char temporary_path[PATH_MAX];
volatile std::sig_atomic_t registered = 0;
// The window writes one output beside another at times, a picture's PNG on a thread of its own
// while the user writes a CSV file: the two must not write the buffer at once. The handler only
// reads it, and takes no lock.
std::mutex registry;

void RemoveTemporaryFileAndDie(int signal_number) {
  if (registered != 0) {
    ::unlink(temporary_path);
  }
  // SA_RESETHAND has restored the default action; the signal, blocked while the handler runs,
  // arrives again on return and ends the process the way it would have without the handler.
  static_cast<void>(::raise(signal_number));
}

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int /*signal_number*/) { stop_requested = 1; }

void HandleSignals(void (*handler)(int), int flags) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void RemoveTemporaryFileOnSignals() { HandleSignals(RemoveTemporaryFileAndDie, SA_RESETHAND); }

void StopOnSignals() { HandleSignals(RequestStop, SA_RESETHAND | SA_RESTART); }

bool StopRequested() { return stop_requested != 0; }

void RegisterTemporaryFile(const std::string& path) {
  const std::lock_guard lock(registry);
  registered = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (path.size() >= sizeof temporary_path) {
    return;
  }
  std::memcpy(temporary_path, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  registered = 1;
}

void ForgetTemporaryFile(const std::string& path) {
  const std::lock_guard lock(registry);
  if (registered != 0 && path == temporary_path) {
    registered = 0;
  }
}

}  // namespace orlin
