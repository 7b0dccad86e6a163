#pragma once
// The leaderboard data service. This part keeps the two period score files in the data folder:
// "weekscore.json" and "monthscore.json", each one JSON object mapping every song id to the best
// score of the current week or month, followed by a line break. Files are replaced atomically.
// One shared instance (Singleton); tests may make their own with a folder. Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/task.hpp"
#include "src/shell/singletons.hpp"

namespace cadenza {

class RankingDataManager {
 public:
  static RankingDataManager& Instance() { return Singleton<RankingDataManager>::Instance(); }

  // `dataDir` empty: engine::DataDir::current() at each use.
  RankingDataManager() = default;
  explicit RankingDataManager(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

  // Period score files. `type` / `filename`: "weekscore" or "monthscore" (no extension).
  bool HasScore(const std::string& type) const;
  // Both write the file atomically; false (logged) when it cannot be written, the old file kept.
  bool SaveWeekOrMonthScore(const std::string& type, const std::map<std::string, int>& scores);
  bool SaveWeekOrMonthScore(const std::string& type, const std::string& text);
  // Reads the file through the web loader (a file:// address) and calls `success` with its text
  // on the main thread. A missing or unreadable file logs "fail  " + the loader's result state; a
  // text that is not a JSON object of integers logs an error. `success` is not called then. The
  // task settles after that, with the text or the error.
  engine::Task<std::string> LoadScore(const std::string& filename, std::function<void(const std::string&)> success);

  // The file's scores, read synchronously: nullopt when missing; nullopt with an error log when
  // it does not hold a JSON object of integers.
  std::optional<std::map<std::string, int>> ReadScore(const std::string& type) const;
  // Moves an unreadable period file aside as "<type>.json.corrupt" (an earlier one is replaced),
  // so a fresh file can be written without losing what was there. False when nothing was moved.
  bool SetAsideScore(const std::string& type) const;

  // The whole path of the file `type` + ".json".
  std::filesystem::path ScorePath(const std::string& type) const;
  // Parses a period file's text; nullopt when it is not a JSON object whose values are integers.
  static std::optional<std::map<std::string, int>> ParseScore(std::string_view text);

 private:
  std::filesystem::path Folder() const;
  std::filesystem::path dataDir_;
};

}  // namespace cadenza
