#pragma once
// The persistent data folder: prefs database, download caches, score files, logs.
// `--data-dir` wins; otherwise $XDG_DATA_HOME/cadenza, else ~/.local/share/cadenza.
// The folder is created on demand. Main thread only for set_current(); current() is read-only after.
#include <filesystem>
#include <string>

namespace engine {

class DataDir {
 public:
  // The folder a run uses: `override_dir` when not empty, else the user's data directory.
  static std::filesystem::path resolve(const std::string& override_dir = {});

  // The process-wide data folder (resolve() until set_current is called).
  static const std::filesystem::path& current();
  static void set_current(std::filesystem::path dir);

  // current() / relative, with its parent folders created. Returns the empty path (and logs)
  // when the folder cannot be created.
  static std::filesystem::path ensure(const std::filesystem::path& relative = {});
};

}  // namespace engine
