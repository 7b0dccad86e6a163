#pragma once
// The data folder of one run, locked for the whole run (engine/storage/data_dir_lock.hpp).
// The player's own folder serves the game in a window; tool runs (headless runs, autoplay, the
// `play --autoplay` command) get a fresh temporary folder, removed at exit, unless --data-dir is
// given, so a bot never plays on the player's coins and progress.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/data_dir_lock.hpp"

namespace app {

class RunDataFolder {
 public:
  enum class Kind { Player, Tool };
  // Resolves, creates and locks the folder. On refusal prints the reason to standard error and
  // returns null; `refusal` (may be null) receives it for a window to show.
  static std::unique_ptr<RunDataFolder> open(const std::string& data_dir_option, Kind kind,
                                             engine::DataDirLock::Refusal* refusal = nullptr);
  ~RunDataFolder();
  RunDataFolder(const RunDataFolder&) = delete;
  RunDataFolder& operator=(const RunDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool temporary() const { return temporary_; }

 private:
  RunDataFolder() = default;
  std::filesystem::path path_;
  bool temporary_ = false;
  engine::DataDirLock lock_;
};

// Exit status of a run refused its data folder.
inline constexpr int kDataFolderRefused = 3;

}  // namespace app
