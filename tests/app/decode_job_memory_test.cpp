// SPDX-License-Identifier: MIT
// Running out of memory in a thread that decodes a chunk ends the job as running out in the one
// thread of a single job does: std::bad_alloc thrown out of RunDecodeJob, for the program to
// say so and exit with status 1, unless a failure earlier in the logs ends it first. The test
// makes its own allocations fail, so it is an executable of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <sstream>
#include <thread>

#include "app/decode_job.h"
#include "tests/support/log_text.h"
#include "tests/support/temp_dir.h"

namespace {

// While not 0: allocations of at least this many bytes fail, on any thread but the main one.
std::atomic<std::size_t> fail_from{0};
const std::thread::id main_thread = std::this_thread::get_id();

}  // namespace

// Every other form of new (arrays, nothrow) calls this one. The deletes are replaced with it: the
// library's own free with std::free, but the sanitizer build's check that memory is freed by the
// kind of call that allocated it, and ours allocates with std::malloc.
// NOLINTNEXTLINE(misc-new-delete-overloads,cert-dcl54-cpp)
void* operator new(std::size_t size) {
  const std::size_t from = fail_from.load(std::memory_order_relaxed);
  if (from != 0 && size >= from && std::this_thread::get_id() != main_thread) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {  // NOLINT(cppcoreguidelines-no-malloc)
    return memory;
  }
  throw std::bad_alloc();
}

// g++ takes the free for one of memory from operator new, not knowing that ours is std::malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
  std::free(memory);  // NOLINT(cppcoreguidelines-no-malloc)
}
#pragma GCC diagnostic pop

void operator delete(void* memory, std::size_t /*size*/) noexcept { ::operator delete(memory); }

namespace orlin {
namespace {

using testing::LogText;
using testing::ReadFile;
using testing::TempDir;

struct FailingAllocations {
  explicit FailingAllocations(std::size_t from) { fail_from = from; }
  ~FailingAllocations() { fail_from = 0; }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

TEST(DecodeJobOutOfMemory, EndsTheJobInFileOrderAndKeepsThePreviousOutput) {
  const std::string short_line = "20180303,1,2\r\n";
  // A valid line of 20,000 bytes: its chunk is read whole, and its rows need more room than a
  // chunk of short lines left, which is what fails.
  std::string long_line = testing::LogLine("20180303130000");
  long_line.insert(long_line.find(',') + 1, std::string(20000, 'x'));
  const struct {
    const char* name;
    std::string log;
    std::size_t fail_from;
    bool skip_bad_lines;
    bool throws;
    const char* message;  // what is said before it ends
  } cases[] = {
      {"in the first chunk", LogText(300), 1, false, true, ""},
      {"after a skipped bad line", LogText(20) + short_line + LogText(20) + long_line + "\r\n",
       16384, true, true, "line 21 has 3 fields; 48 are needed; skipped\n"},
      {"after a bad line that stops, which comes first",
       LogText(20) + short_line + LogText(20) + long_line + "\r\n", 16384, false, false,
       "line 21 has 3 fields; 48 are needed\n"},
  };
  TempDir dir;
  DecodeJob job;
  job.output = dir.Write("out.csv", "previous export");
  job.jobs = 2;
  job.chunk_bytes = 1024;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    job.inputs = {dir.Write("a.log", c.log)};
    job.skip_bad_lines = c.skip_bad_lines;
    std::ostringstream warm_up;  // the shared CSV tables are built before anything may fail
    job.output = dir.Path("warm_up.csv");
    RunDecodeJob(job, warm_up);
    std::filesystem::remove(job.output);
    job.output = dir.Path("out.csv");
    const std::size_t files = dir.FileCount();

    std::ostringstream diagnostics;
    int status = -1;
    bool threw = false;
    {
      const FailingAllocations failing(c.fail_from);
      try {
        status = RunDecodeJob(job, diagnostics);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }
    EXPECT_EQ(threw, c.throws);
    if (!c.throws) {
      EXPECT_EQ(status, 1);
    }
    const std::string said = diagnostics.str();
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), std::strlen(c.message))), c.message)
        << said;
    EXPECT_EQ(ReadFile(job.output), "previous export");
    EXPECT_EQ(dir.FileCount(), files) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace orlin
