#pragma once
// The leaderboard data service, with no screen of its own. One shared instance (Singleton);
// tests may make their own with a folder. Main thread only.
//
// Boards: DownloadRankingList turns the board file into three board record texts (ranking_info.hpp)
// in `rankingList`: index 0 "All", 1 "Week", 2 "Month". The board file is the pack's built-in
// "billboardData", or the copy the remote storage client downloaded to "rankingList/billboardData"
// when that one parses and was produced later (its UpdateTime). With a billboard server (the
// setting "billboard_base_url") its live boards come first: written to that downloaded file and
// read from it; when the server fails, the boards come as above.
//
// Player record: `selfInfo`, read from the preferences, is the player's own row that the ranking
// and profile screens share; Upload writes it to "userPoint.json" at most once every 3 minutes
// and, with a billboard server, sends it there too (SendUserInfo, with the installation's board
// key in "X-Board-Key", made once and kept in the obfuscating store as "board_key").
//
// Period score files: "weekscore.json" and "monthscore.json", each one JSON object mapping every
// song id to the best score of the current week or month, followed by a line break.
//
// Files are replaced atomically.
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_messages/board_messages.hpp"
#include "engine/core/task.hpp"
#include "src/leaderboard/ranking_info.hpp"
#include "src/core/singletons.hpp"

namespace cadenza {

class RankingDataManager {
 public:
  static RankingDataManager& Instance() { return Singleton<RankingDataManager>::Instance(); }

  // `dataDir` empty: engine::DataDir::current() at each use.
  RankingDataManager() = default;
  explicit RankingDataManager(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

  // Boards.
  static constexpr std::array<const char*, 3> kBoardTypes = {"All", "Week", "Month"};
  static constexpr const char* kBoardFile = "billboardData";
  static constexpr const char* kBoardFolder = "rankingList";
  std::vector<std::string> rankingList;
  // The last DownloadRankingList found no readable board file: screens stop waiting for boards.
  bool boardsFailed = false;
  // Sets the game manager's downloadRankingList, asks the remote storage client for the board
  // file, then Loads. Fails (boards left as they were) when no board file can be read.
  engine::Task<engine::Unit> DownloadRankingList();
  // Replaces `rankingList` by the three texts of the newer valid one of the built-in resource
  // `fileName` and the downloaded file of that name in `pointSavedPath`. False (logged, boards
  // left as they were) when neither can be read.
  bool Load(const std::string& fileName, const std::filesystem::path& pointSavedPath);
  // The text of board "All", "Week" or "Month" (exact spelling); nullopt when the type is
  // another or the boards are not built.
  std::optional<std::string> GetRankingList(const std::string& type) const;
  // A whole board file; nullopt when the bytes are not one complete BillboardData.
  static std::optional<PianoBillboardHttpServer::BillboardData> ParseBoardFile(std::string_view bytes);
  // The three texts in `rankingList` order; a board absent from the file is "[]".
  static std::vector<std::string> BoardTexts(const PianoBillboardHttpServer::BillboardData& data);

  // Player record.
  static constexpr std::chrono::minutes kUploadInterval{3};
  static constexpr const char* kRecordFile = "userPoint.json";
  RankingInfo selfInfo;
  nlohmann::ordered_json dic;  // the record Upload writes, rebuilt each time
  // Fills selfInfo's identity (id, name, country, avatar) and all-time points from the stores;
  // isVip true. Board positions are the screens' business.
  void LoadSelfInfo();
  // Writes the record unless the last upload is less than 3 minutes ago. True when written; a
  // failed write is logged, returns false and leaves "date_last_uploaded" as it was.
  bool Upload();
  // At least 3 minutes since "date_last_uploaded"; also true when the stored time is missing,
  // cannot be read or lies in the future.
  bool AllowToUpload() const;
  // The device id, or "123456789" when it is shorter than 4 characters.
  static std::string UserId(std::string_view deviceId);
  static std::string UserId();  // of this device
  // "Player-" + the first four characters of the user id.
  static std::string DefaultUserName(std::string_view userId);
  std::filesystem::path RecordPath() const;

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
