/*
 * Takes an exclusive flock on a file in the data folder and ties it to a move-only object that
 * owns the descriptor. Acquiring creates the folder, opens the lock file, then locks it; a stage
 * that fails hands back an unheld object and a reason. The process id is written only once the
 * lock is won, so a refused process can read the holder's id from the same file.
 */
#include "engine/storage/data_dir_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

pid_t read_holder(int fd) {
  char buf[32] = {};
  // Reading at most 31 bytes leaves the last zero of the buffer in place to end the text for
  // strtol.
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  return static_cast<pid_t>(std::strtol(buf, nullptr, 10));
}

void write_holder(int fd) {
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) return;
  // The lock is what matters; a missing pid only makes a refusal less informative.
}

DataDirLock refuse(DataDirLock::Refusal* out, DataDirLock::Refusal r) {
  if (out) *out = std::move(r);
  return {};
}

}  // namespace

DataDirLock DataDirLock::acquire(const fs::path& dir, Refusal* refusal) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec))
    return refuse(refusal, {Failure::Unusable, 0, "data folder " + dir.string() + " is not usable: " +
                                                      (ec ? ec.message() : std::string("it is not a folder"))});
  DataDirLock lock;
  lock.file_ = dir / "cadenza.lock";
  // There is no O_TRUNC, since at this point the file may still carry another holder's id.
  // O_CLOEXEC keeps programs started later from inheriting the descriptor and so prolonging the
  // lock.
  lock.fd_ = ::open(lock.file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock.fd_ < 0)
    return refuse(refusal, {Failure::Unusable, 0,
                            "data folder " + dir.string() + " is not usable: cannot write " + lock.file_.string() + ": " +
                                std::strerror(errno)});
  if (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because the read of the holder's id may overwrite errno.
    const int err = errno;
    const pid_t holder = read_holder(lock.fd_);
    if (err != EWOULDBLOCK)
      return refuse(refusal, {Failure::Unusable, 0,
                              "data folder " + dir.string() + " cannot be locked: " + std::strerror(err)});
    std::string who = holder > 0 ? "process " + std::to_string(holder) : "another process";
    return refuse(refusal, {Failure::Held, holder,
                            "data folder " + dir.string() + " is in use by " + who +
                                " (another Cadenza); close it first or pass --data-dir"});
  }
  write_holder(lock.fd_);
  return lock;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_), file_(std::move(other.file_)) {
  // The source gives up the descriptor, or its destructor would close it and drop the lock.
  other.fd_ = -1;
}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    file_ = std::move(other.file_);
    other.fd_ = -1;
  }
  return *this;
}

}  // namespace engine
