/*
 * Picks the folder a run keeps its data in, holds a lock on it for the life of the returned
 * object, and cleans up afterwards. open chooses the path first and locks it second; the
 * destructor undoes this in reverse, unlocking before it deletes a temporary folder.
 */
#include "app/data_folder.hpp"

#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <cstdio>
#include <system_error>

#include "engine/storage/data_dir.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

// A new folder under the system's temporary folder; empty when none can be made.
fs::path make_temporary_folder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "cadenza-run-XXXXXX").string();
  // mkdtemp replaces the six X in place and creates the folder, so it needs the string's own
  // writable buffer.
  if (!mkdtemp(templ.data())) return {};
  return templ;
}

}  // namespace

std::unique_ptr<RunDataFolder> RunDataFolder::open(const std::string& option, Kind kind,
                                                   engine::DataDirLock::Refusal* refusal) {
  std::unique_ptr<RunDataFolder> run(new RunDataFolder);
  if (option.empty() && kind == Kind::Tool) {
    run->path_ = make_temporary_folder();
    run->temporary_ = !run->path_.empty();
    if (run->temporary_) spdlog::info("tool run: temporary data folder {}", run->path_.string());
  }
  if (run->path_.empty()) run->path_ = engine::DataDir::resolve(option);
  engine::DataDirLock::Refusal why;
  run->lock_ = engine::DataDirLock::acquire(run->path_, &why);
  if (!run->lock_.held()) {
    std::fprintf(stderr, "cadenza: %s\n", why.message.c_str());
    if (refusal) *refusal = why;
    // Returning null destroys run, so a temporary folder made above is removed again.
    return nullptr;
  }
  return run;
}

RunDataFolder::~RunDataFolder() {
  lock_ = engine::DataDirLock{};
  if (!temporary_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
  if (ec) spdlog::warn("temporary data folder {} not removed: {}", path_.string(), ec.message());
}

}  // namespace app
