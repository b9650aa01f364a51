// SPDX-License-Identifier: MIT
#include "outputs/atomic_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "outputs/signal_cleanup.h"

namespace orlin {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit before ELOOP

std::string Reason(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// Opens `path` for writing in place with `flags` added. Without a reader a FIFO's open would
// wait; with `fail_without_reader` O_NONBLOCK makes it fail with ENXIO instead, and is dropped
// again once open, so that writes wait for the reader as usual. -1 with `reason` on failure.
int OpenInPlace(const std::string& path, int flags, bool fail_without_reader, std::string& reason) {
  const int fd = ::open(
      path.c_str(),
      O_WRONLY | O_NOCTTY | O_CLOEXEC | flags | (fail_without_reader ? O_NONBLOCK : 0), 0666);
  if (fd < 0) {
    const int error = errno;
    reason = Reason("cannot write", path, error) +
             (error == ENXIO ? std::string(" (nobody reads it)") : std::string());
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> SameFileAsInput(const struct stat& output, const std::string& shown,
                                           const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    struct stat file {};
    if (::stat(input.c_str(), &file) == 0 && file.st_dev == output.st_dev &&
        file.st_ino == output.st_ino) {
      std::string reason = shown;
      reason += " is the same file as the input ";
      reason += input;
      return reason;
    }
  }
  return std::nullopt;
}

// Keeps the signals that remove the temporary file away while it is created or given up, so
// the handler never sees a file that is not registered yet, or a name that is no longer ours.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      sigaddset(&held, signal_number);
    }
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows `path` through its symbolic links to the name at the end of the chain, which need not
// exist (a dangling link). A link inside /proc, where /dev/stdout and /dev/fd/N lead, stands for
// an open descriptor rather than a name to rename over: the chain stops there and
// `descriptor_link` is set.
std::optional<std::string> FollowLinks(const std::string& path, std::string& target,
                                       bool& descriptor_link) {
  target = path;
  for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
    struct stat link {};
    if (::lstat(target.c_str(), &link) != 0) {
      return errno == ENOENT ? std::nullopt : std::optional(Reason("cannot write", path, errno));
    }
    if (!S_ISLNK(link.st_mode)) {
      return std::nullopt;
    }
    const std::string folder = Folder(target);
    struct statfs file_system {};
    if (::statfs(folder.c_str(), &file_system) == 0 && file_system.f_type == PROC_SUPER_MAGIC) {
      descriptor_link = true;
      return std::nullopt;
    }
    std::string next(PATH_MAX, '\0');
    const ssize_t length = ::readlink(target.c_str(), next.data(), next.size());
    if (length < 0 || static_cast<std::size_t>(length) == next.size()) {
      return Reason("cannot follow the link", target, length < 0 ? errno : ENAMETOOLONG);
    }
    next.resize(static_cast<std::size_t>(length));
    if (next.front() != '/') {
      next.insert(0, folder + '/');
    }
    target = std::move(next);
  }
  return Reason("cannot write", path, ELOOP);
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The descriptor of this process that `link`, a name inside /proc where FollowLinks stopped,
// stands for: /proc/self/fd/N, /proc/thread-self/fd/N, /proc/<our pid>/fd/N, and /dev/fd/N,
// which leads there. -1 for any other name, a descriptor of another process among them.
int OwnDescriptor(const std::string& link) {
  const std::string_view number = std::string_view(link).substr(link.rfind('/') + 1);
  if (!AllDigits(number) || number.size() > 9) {
    return -1;
  }
  // The folder, its links to this process and thread resolved, is <proc>/<pid>/fd or
  // <proc>/<pid>/task/<tid>/fd.
  char resolved[PATH_MAX];
  if (::realpath(Folder(link).c_str(), resolved) == nullptr) {
    return -1;
  }
  std::string_view folder(resolved);
  if (!folder.ends_with("/fd")) {
    return -1;
  }
  folder.remove_suffix(3);
  const std::size_t task = folder.rfind("/task/");
  if (task != std::string_view::npos && AllDigits(folder.substr(task + 6))) {
    folder = folder.substr(0, task);
  }
  std::string own_folder = "/";
  own_folder += std::to_string(::getpid());
  if (!folder.ends_with(own_folder)) {
    return -1;
  }
  // A /proc of another pid namespace could show another process under our number: the name
  // must lead to the file the descriptor has open.
  int fd = -1;
  std::from_chars(number.data(), number.data() + number.size(), fd);
  struct stat open_file {};
  struct stat named {};
  if (::fstat(fd, &open_file) != 0 || ::stat(link.c_str(), &named) != 0 ||
      open_file.st_dev != named.st_dev || open_file.st_ino != named.st_ino) {
    return -1;
  }
  return fd;
}

// A descriptor of our own on `fd`'s open file, sharing its offset and its O_APPEND, so that
// writes go on where the shell's ">" or ">>" put them. -1 with `reason` on failure.
int Duplicate(int fd, const std::string& shown, std::string& reason) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    reason = Reason("cannot write", shown, flags < 0 ? errno : EBADF) +
             (flags < 0 ? std::string() : std::string(" (it is open only for reading)"));
    return -1;
  }
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    reason = Reason("cannot write", shown, errno);
  }
  return copy;
}

// The byte before `offset` in the regular file open as `fd`, read through a descriptor of its
// own, since `fd` may be open for writing only; nullopt when it cannot be read.
std::optional<char> ByteBefore(int fd, off_t offset) {
  const int reader =
      ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (reader < 0) {
    return std::nullopt;
  }
  char byte = 0;
  const bool read = ::pread(reader, &byte, 1, offset - 1) == 1;
  ::close(reader);
  return read ? std::optional(byte) : std::nullopt;
}

// A fresh name beside `target`, created with 0666 so that the umask (and a default ACL) apply as
// to any new file; mkstemp would make it 0600.
int CreateBeside(const std::string& target, std::string& temp_path) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = target + '.';
    for (int i = 0; i < 6; ++i) {
      name += kLetters[letter(random)];
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      temp_path = std::move(name);
      return fd;
    }
    if (errno != EEXIST) {
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, OutputOptions options)
    : path_(std::move(path)),
      shown_(options.dash_is_standard_output && path_ == "-" ? "standard output" : path_),
      options_(std::move(options)) {}

AtomicFile::~AtomicFile() {
  if (file_ != nullptr) {
    Close();
  }
  if (!committed_ && !temp_path_.empty()) {
    const SignalsHeld held;
    ::unlink(temp_path_.c_str());
    ForgetTemporaryFile(temp_path_);
  }
}

std::optional<std::string> AtomicFile::Open() {
  const bool standard_output = options_.dash_is_standard_output && path_ == "-";
  struct stat existing {};
  const bool exists = standard_output ? ::fstat(STDOUT_FILENO, &existing) == 0
                                      : ::stat(path_.c_str(), &existing) == 0;
  if (exists) {
    if (auto same = SameFileAsInput(existing, shown_, options_.inputs)) {
      return same;
    }
    if (S_ISDIR(existing.st_mode)) {
      return Reason("cannot replace", shown_, EISDIR);
    }
  }
  int inherited = standard_output ? STDOUT_FILENO : -1;
  bool descriptor_link = false;
  if (!standard_output) {
    if (auto error = FollowLinks(path_, target_, descriptor_link)) {
      return error;
    }
    if (descriptor_link) {
      inherited = OwnDescriptor(target_);
    }
  }

  int fd = -1;
  if (inherited >= 0) {
    // Opening the name again would make a new open file, without the shell's O_APPEND and at
    // offset 0, and truncating it would take back what ">>" keeps.
    std::string reason;
    fd = Duplicate(inherited, shown_, reason);
    if (fd < 0) {
      return reason;
    }
  } else if (options_.append) {
    std::string reason;
    fd = OpenInPlace(path_, O_APPEND | O_CREAT, options_.fail_without_reader, reason);
    if (fd < 0) {
      return reason;
    }
    // An input that is not there yet, as a followed log may not be, is only now this file.
    struct stat opened {};
    if (!exists && ::fstat(fd, &opened) == 0) {
      if (auto same = SameFileAsInput(opened, path_, options_.inputs)) {
        ::close(fd);
        ::unlink(target_.c_str());
        return same;
      }
    }
  } else if (descriptor_link || (exists && !S_ISREG(existing.st_mode))) {
    // As ">" opens it.
    std::string reason;
    fd = OpenInPlace(path_, 0, options_.fail_without_reader, reason);
    if (fd < 0) {
      return reason;
    }
    // Only another process's descriptor's regular file has contents to drop, as ">" would; a
    // name that turned into a regular file since it was looked at is not written in place.
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
      if (!descriptor_link) {
        ::close(fd);
        return "cannot write " + path_ + ": it changed while it was opened";
      }
      if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return Reason("cannot write", path_, error);
      }
    }
  } else {
    // Replacing a file the user may not write is what ">" refuses; root may, as with ">".
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      const int error = errno;
      return Reason("cannot replace", path_, error) +
             (error == EACCES ? std::string(" (the file is write-protected)") : std::string());
    }
    {
      const SignalsHeld held;
      fd = CreateBeside(target_, temp_path_);
      if (fd < 0) {
        return Reason("cannot create a file beside", path_, errno);
      }
      RegisterTemporaryFile(temp_path_);
    }
    if (exists) {
      if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
          // Only root may give a file away: anyone else's copy is theirs, as with cp.
        }
      }
      if (::fchmod(fd, existing.st_mode & 07777) != 0) {
        const int error = errno;
        ::close(fd);
        return Reason("cannot keep the permissions of", path_, error);
      }
    }
  }
  if (options_.append) {
    if (auto error = LockAndFindTheEnd(fd)) {
      ::close(fd);
      return error;
    }
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    ::close(fd);
    return Reason("cannot write", shown_, error);
  }
  return std::nullopt;
}

bool AtomicFile::Write(std::string_view bytes) {
  if (file_ == nullptr || write_errno_ != 0) {
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    write_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

bool AtomicFile::Flush() {
  if (file_ == nullptr || write_errno_ != 0) {
    return false;
  }
  if (std::fflush(file_) != 0) {
    write_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

std::optional<std::string> AtomicFile::Commit() {
  if (file_ == nullptr) {
    return "nothing was written to " + shown_;
  }
  int error = write_errno_;
  if (std::fflush(file_) != 0 && error == 0) {
    error = errno;
  }
  const int close_error = Close();
  if (error == 0) {
    error = close_error;
  }
  if (error != 0) {
    return Reason("cannot write", shown_, error);
  }
  if (!temp_path_.empty()) {
    const SignalsHeld held;
    if (std::rename(temp_path_.c_str(), target_.c_str()) != 0) {
      return Reason("cannot replace", path_, errno);
    }
    ForgetTemporaryFile(temp_path_);
  }
  committed_ = true;
  return std::nullopt;
}

// For a file appended to: where the writing starts, looked at only once no other writer that
// locks can move it.
std::optional<std::string> AtomicFile::LockAndFindTheEnd(int fd) {
  struct stat opened {};
  // A device or a FIFO is not locked: a lock there would hold back every program writing to,
  // say, /dev/null.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    locked_ = true;
  } else if (errno == EWOULDBLOCK) {
    return "cannot write " + shown_ + ": it is being written by another program";
  }
  // A descriptor the shell opened without ">>" writes at its offset, not at the end.
  const off_t start = (::fcntl(fd, F_GETFL) & O_APPEND) != 0 && ::fstat(fd, &opened) == 0
                          ? opened.st_size
                          : ::lseek(fd, 0, SEEK_CUR);
  starts_empty_ = start <= 0;
  if (!starts_empty_) {
    const std::optional<char> last = ByteBefore(fd, start);
    unfinished_line_end_ = !last || *last == '\n' ? "" : *last == '\r' ? "\n" : "\r\n";
  }
  return std::nullopt;
}

// The lock is let go of before the descriptor is closed: it belongs to the open file, which a
// duplicate of the shell's descriptor shares, so closing ours alone would keep it held.
int AtomicFile::Close() {
  static_cast<void>(std::fflush(file_));  // a failed write was told by Commit already
  if (locked_) {
    ::flock(::fileno(file_), LOCK_UN);
    locked_ = false;
  }
  const int error = std::fclose(file_) == 0 ? 0 : errno;
  file_ = nullptr;
  return error;
}

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view content,
                                               const OutputOptions& options) {
  AtomicFile file(path, options);
  if (auto error = file.Open()) {
    return error;
  }
  static_cast<void>(file.Write(content));  // Commit reports a failed write with its reason
  return file.Commit();
}

bool IsSameFile(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace orlin
