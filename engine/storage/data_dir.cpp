/*
 * Works out where persistent files live and keeps that one folder for the whole process. A folder
 * set beforehand wins; otherwise the first request resolves it from the environment and stores it,
 * so later changes to the environment have no effect.
 */
#include "engine/storage/data_dir.hpp"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <optional>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::optional<fs::path>& current_dir() {
  static std::optional<fs::path> dir;
  return dir;
}
}  // namespace

fs::path DataDir::resolve(const std::string& override_dir) {
  if (!override_dir.empty()) return fs::path(override_dir);
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "cadenza";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "cadenza";
  // No home at all (a bare service account): stay beside the working folder.
  return fs::current_path() / "cadenza-data";
}

const fs::path& DataDir::current() {
  auto& dir = current_dir();
  if (!dir) dir = resolve();
  return *dir;
}

void DataDir::set_current(fs::path dir) { current_dir() = std::move(dir); }

fs::path DataDir::ensure(const fs::path& relative) {
  fs::path full = relative.empty() ? current() : current() / relative;
  std::error_code ec;
  // For "logs/run.txt" only "logs" is created, as the last part is taken as a file name.
  fs::create_directories(relative.empty() ? full : full.parent_path(), ec);
  if (ec) {
    spdlog::error("data folder {} cannot be created: {}", full.string(), ec.message());
    return {};
  }
  return full;
}

}  // namespace engine
