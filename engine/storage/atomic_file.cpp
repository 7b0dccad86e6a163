/*
 * Replaces a file so that a reader finds either the old content or the new, not a mix: the bytes
 * go to a temporary file, are synced, and are then renamed over the target. Failures pass through
 * fail, which logs them and fills the optional error. A plain reader for whole files completes it.
 */
#include "engine/storage/atomic_file.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& what) {
  spdlog::error("atomic write: {}", what);
  if (error) *error = what;
  return false;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, so the loop continues with the rest, and a call
    // interrupted by a signal is repeated.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool write_file_atomic(const fs::path& path, std::string_view bytes, std::string* error, unsigned mode) {
  std::error_code ec;
  fs::path dir = path.parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) return fail(error, "cannot create " + dir.string() + ": " + ec.message());
  }
  // Unique per process and call, so concurrent writers of different files never share a temp.
  static std::atomic<unsigned> counter{0};
  // The temporary file sits beside the target because rename cannot cross file systems.
  fs::path tmp = path;
  tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return fail(error, "cannot open " + tmp.string() + ": " + std::strerror(errno));
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  int saved = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    fs::remove(tmp, ec);
    return fail(error, "cannot write " + tmp.string() + ": " + std::strerror(saved));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    saved = errno;
    fs::remove(tmp, ec);
    return fail(error, "cannot rename onto " + path.string() + ": " + std::strerror(saved));
  }
  // The rename itself is durable only once the folder entry is on disk.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool read_file(const fs::path& path, std::string& out) {
  // If the file cannot be opened, out keeps its old content.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace engine
