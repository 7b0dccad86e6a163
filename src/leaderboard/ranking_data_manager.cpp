/*
 * Keeps the period score files on disk, with each path built from what Folder() returns. Both
 * savers end in the same atomic write; the map form turns its scores into text first. The
 * synchronous ReadScore and the asynchronous LoadScore both pass what they read through
 * ParseScore, so they accept the same texts. SetAsideScore renames a file without looking at its
 * content, so judging it unreadable is up to the caller.
 */
#include "src/leaderboard/ranking_data_manager.hpp"

#include <spdlog/spdlog.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/net/web_client.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/data_dir.hpp"
#include "src/platform_access/web_loader.hpp"

namespace cadenza {

std::filesystem::path RankingDataManager::Folder() const {
  return dataDir_.empty() ? engine::DataDir::current() : dataDir_;
}

std::filesystem::path RankingDataManager::ScorePath(const std::string& type) const {
  return Folder() / (type + ".json");
}

bool RankingDataManager::HasScore(const std::string& type) const {
  // With an error code the check does not throw on a file system error; it answers false, as it
  // also does for a directory of that name.
  std::error_code ec;
  return std::filesystem::is_regular_file(ScorePath(type), ec);
}

bool RankingDataManager::SaveWeekOrMonthScore(const std::string& type, const std::map<std::string, int>& scores) {
  // Started as an object so that an empty map is saved as "{}"; a default json value would be
  // written as "null", which ParseScore refuses.
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [id, score] : scores) object[id] = score;
  return SaveWeekOrMonthScore(type, object.dump() + "\n");
}

bool RankingDataManager::SaveWeekOrMonthScore(const std::string& type, const std::string& text) {
  std::string error;
  if (!engine::write_file_atomic(ScorePath(type), text, &error)) {
    spdlog::error("{}.json 写入失败: {}", type, error);
    return false;
  }
  return true;
}

std::optional<std::map<std::string, int>> RankingDataManager::ParseScore(std::string_view text) {
  // Without exceptions, malformed or empty text gives a discarded value, which is not an object
  // and so ends in the nullopt below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  std::map<std::string, int> out;
  for (const auto& [id, value] : j.items()) {
    // One bad value refuses the whole text, so callers never get part of the scores. 3.0 counts as
    // a float and is refused too.
    if (!value.is_number_integer()) return std::nullopt;
    auto v = value.get<long long>();
    // Checked in the wider type before narrowing: 3000000000 is refused here, not wrapped to a
    // negative score.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    out[id] = static_cast<int>(v);
  }
  return out;
}

std::optional<std::map<std::string, int>> RankingDataManager::ReadScore(const std::string& type) const {
  if (!HasScore(type)) return std::nullopt;
  std::string text;
  if (!engine::read_file(ScorePath(type), text)) {
    spdlog::error("{}.json 无法读取", type);
    return std::nullopt;
  }
  auto scores = ParseScore(text);
  if (!scores) spdlog::error("{}.json 不是歌曲分数的 JSON 对象", type);
  return scores;
}

bool RankingDataManager::SetAsideScore(const std::string& type) const {
  std::error_code ec;
  auto from = ScorePath(type);
  auto to = from;
  // += adds to the file name, where /= would start a new path component.
  to += ".corrupt";
  std::filesystem::rename(from, to, ec);
  if (ec) {
    spdlog::error("{}.json 无法移到一旁: {}", type, ec.message());
    return false;
  }
  spdlog::warn("{}.json 已移到 {}", type, to.filename().string());
  return true;
}

engine::Task<std::string> RankingDataManager::LoadScore(const std::string& filename,
                                                        std::function<void(const std::string&)> success) {
  // The web client reads file:// addresses on every platform here; the path is escaped so a data
  // folder with blanks or '#' in its name still works.
  std::error_code ec;
  auto file = std::filesystem::absolute(Folder() / (filename + ".json"), ec);
  std::string url = engine::file_url((ec ? Folder() / (filename + ".json") : file).string());
  // Both callbacks share the promise, which keeps it alive after this function returns; the one
  // that runs settles the task.
  auto promise = std::make_shared<engine::Promise<std::string>>();
  auto task = promise->task();
  WebLoader::LoadAsync(
      url,
      [promise, filename, success = std::move(success)](const DownloadHandler& handler) {
        std::string text(handler.text());
        if (!ParseScore(text)) {
          spdlog::error("{}.json 不是歌曲分数的 JSON 对象", filename);
          promise->reject(engine::Error{filename + ".json is not a JSON object of scores", 0});
          return;
        }
        // Must come before resolve, which moves the text away.
        if (success) success(text);
        promise->resolve(std::move(text));
      },
      [promise, filename](RequestResultState state) {
        spdlog::info("fail  {}", ToString(state));
        promise->reject(engine::Error{"fail  " + std::string(ToString(state)), 0});
      });
  return task;
}

}  // namespace cadenza
