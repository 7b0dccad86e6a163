// RankingDataManager: the player's own record and its upload file.
#include <spdlog/spdlog.h>

#include <random>

#include "engine/device/device.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/storage.hpp"
#include "src/leaderboard/protocol_factory.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/static_utlis.hpp"

namespace cadenza {

namespace {

constexpr std::string_view kDateLastUploaded = "date_last_uploaded";
constexpr const char* kDefaultAvatar = "TR008";
constexpr std::string_view kBoardKeyPref = "board_key";

// The stored country, else the region the game detected, else the world flag.
std::string StoredCountry() {
  std::string fallback = "Aearth";
  if (GameManager* gm = GameManager::Instance(); gm && !gm->userCountry.empty()) fallback = gm->userCountry;
  return engine::Storage::secure().get_string("rankingCountry", fallback);
}

std::chrono::sys_seconds NowSeconds() { return std::chrono::floor<std::chrono::seconds>(StaticUtlis::Now()); }

// The secret that binds this player's board entry to this installation: made once from the
// system's random source and kept in the obfuscating store; never logged.
std::string BoardKey() {
  auto& secure = engine::Storage::secure();
  std::string key = secure.get_string(kBoardKeyPref, "");
  if (key.size() >= 32) return key;
  std::random_device random;
  key.clear();
  for (int i = 0; i < 16; ++i) key += fmt::format("{:02x}", random() & 0xFF);
  secure.set_string(kBoardKeyPref, key);
  secure.save();
  return key;
}

// Sends the record to the billboard server, when there is one. A failure is logged; the next
// allowed upload sends again.
void SendUserInfo(const nlohmann::ordered_json& record) {
  ProtocolFactory* factory = ProtocolFactory::Instance();
  if (!factory || factory->uri.empty()) return;
  PianoBillboardHttpServer::UserInfo info;
  info.set_userid(record["userId"].get<std::string>());
  info.set_username(record["userName"].get<std::string>());
  info.set_totalpoint(record["totalPoint"].get<int32_t>());
  info.set_weekpoint(record["weekPoint"].get<int32_t>());
  info.set_monthpoint(record["monthPoint"].get<int32_t>());
  info.set_datetime(record["date"].get<std::string>());
  info.set_country(record["country"].get<std::string>());
  info.set_head(record["head"].get<std::string>());
  info.set_isvip(true);
  auto request = factory->Create(ProtocolEnum::SendUserInfo, info);
  request->headers.emplace_back("X-Board-Key", BoardKey());
  request->Send([] { spdlog::info("billboard: own entry sent"); },
                [](const std::string& text) { spdlog::warn("billboard: own entry not sent ({}); sent again at the next upload", text); });
}

}  // namespace

std::string RankingDataManager::UserId(std::string_view deviceId) {
  return deviceId.size() < 4 ? std::string(StaticUtlis::DefaultUserId) : std::string(deviceId);
}

std::string RankingDataManager::UserId() { return UserId(engine::Device::get().device_id()); }

std::string RankingDataManager::DefaultUserName(std::string_view userId) {
  // Four characters, not four bytes, so a multi-byte id is never cut inside a character.
  std::size_t end = 0;
  for (int chars = 0; end < userId.size() && chars < 4; ++chars) {
    ++end;
    while (end < userId.size() && (static_cast<unsigned char>(userId[end]) & 0xC0) == 0x80) ++end;
  }
  return "Player-" + std::string(userId.substr(0, end));
}

std::filesystem::path RankingDataManager::RecordPath() const { return Folder() / kRecordFile; }

void RankingDataManager::LoadSelfInfo() {
  auto& secure = engine::Storage::secure();
  selfInfo.userId = UserId();
  selfInfo.head = secure.get_string("rankingAvatar", kDefaultAvatar);
  selfInfo.country = StoredCountry();
  selfInfo.userName = secure.get_string("userName", DefaultUserName(selfInfo.userId));
  selfInfo.totalPoint = secure.get_int("totalPoint", 0);
  selfInfo.isVip = true;
}

bool RankingDataManager::AllowToUpload() const {
  auto stored = engine::Storage::prefs().find_string(kDateLastUploaded);
  if (!stored) return true;
  auto last = StaticUtlis::ParseGeneralDateTime(*stored);
  if (!last) {
    spdlog::warn("date_last_uploaded is not a date-time: \"{}\"; uploading", *stored);
    return true;
  }
  const auto now = StaticUtlis::Now();
  // A stored time ahead of the clock (the clock was set back) must not block uploads for good.
  if (*last > now) {
    spdlog::warn("date_last_uploaded {} lies in the future; uploading", *stored);
    return true;
  }
  return now - *last >= kUploadInterval;
}

bool RankingDataManager::Upload() {
  if (!AllowToUpload()) return false;
  auto& secure = engine::Storage::secure();
  const std::string userId = UserId();
  const auto now = NowSeconds();
  dic = nlohmann::ordered_json::object();
  dic["userId"] = userId;
  dic["userName"] = secure.get_string("userName", DefaultUserName(userId));
  dic["totalPoint"] = secure.get_int("totalPoint", 0);
  dic["weekPoint"] = secure.get_int("weekTotalPoint", 0);
  dic["monthPoint"] = secure.get_int("monthTotalPoint", 0);
  dic["date"] = StaticUtlis::FormatGeneralDateTime(std::chrono::floor<std::chrono::days>(now));
  dic["country"] = StoredCountry();
  dic["head"] = secure.get_string("rankingAvatar", kDefaultAvatar);
  dic["isVip"] = true;
  std::string error;
  const std::string text = dic.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  if (!engine::write_file_atomic(RecordPath(), text, &error)) {
    spdlog::error("{} 写入失败: {}", kRecordFile, error);
    return false;
  }
  engine::Storage::prefs().set_string(kDateLastUploaded, StaticUtlis::FormatGeneralDateTime(now));
  SendUserInfo(dic);
  return true;
}

}  // namespace cadenza
