// SPDX-License-Identifier: MIT
// The far end of a FIFO for tests: reads it to its end in a thread of its own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace orlin::testing {

class FifoReader {
 public:
  // Opens the FIFO for reading at once (without waiting for a writer), so a writer's open
  // succeeds from now on.
  explicit FifoReader(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { Read(); }) {}
  ~FifoReader() { Finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Everything written, once the writer has closed its end; call it when the writer is done
  // (or never came).
  std::string Finish() {
    stop_when_idle_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    return text_;
  }

 private:
  void Read() {
    if (fd_ < 0) {
      return;
    }
    // Linux reports the hang-up only after a writer has come and gone, so until one comes poll
    // just waits; after that, read returns what is left and then 0.
    pollfd ready{fd_, POLLIN, 0};
    while (true) {
      const int events = ::poll(&ready, 1, 20);
      if (events < 0) {
        continue;
      }
      if (events == 0) {
        if (stop_when_idle_) {
          break;
        }
        continue;
      }
      char buffer[1 << 16];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        text_.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        break;
      }
    }
    ::close(fd_);
  }

  int fd_;
  std::string text_;
  std::atomic<bool> stop_when_idle_ = false;
  std::thread thread_;
};

}  // namespace orlin::testing
