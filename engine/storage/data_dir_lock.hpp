#pragma once
// One running game per data folder: an advisory lock (flock) on "<data folder>/cadenza.lock",
// held for the life of the DataDirLock and released by the kernel when the process ends, however
// it ends. The file carries the holder's process id so a refused second instance can say who has
// the folder. Headless runs and tool commands that write take it as well as the window.
//
// acquire() also proves the folder usable: it must exist as (or be creatable as) a folder in
// which a file can be opened for writing. Main thread only.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class DataDirLock {
 public:
  enum class Failure { Unusable, Held };
  struct Refusal {
    Failure failure = Failure::Unusable;
    pid_t holder = 0;     // Held: the process that has the folder (0 when it could not be read)
    std::string message;  // one line for the player, naming the folder and the holder or the cause
  };

  // Takes the lock or says why not; never waits.
  static DataDirLock acquire(const std::filesystem::path& dir, Refusal* refusal);

  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  bool held() const { return fd_ >= 0; }
  const std::filesystem::path& file() const { return file_; }

 private:
  int fd_ = -1;
  std::filesystem::path file_;
};

}  // namespace engine
