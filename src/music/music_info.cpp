#include "src/music/music_info.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/storage/storage.hpp"
#include "src/music/search_fold.hpp"

namespace cadenza {

// Progress record.

MusicData::MusicData(std::string musicId, engine::PrefStore* prefs, engine::SecurePrefStore* secure)
    : MusicId(std::move(musicId)), prefs_(prefs), secure_(secure) {}

engine::PrefStore& MusicData::prefs() const { return prefs_ ? *prefs_ : engine::Storage::prefs(); }
engine::SecurePrefStore& MusicData::secure() const { return secure_ ? *secure_ : engine::Storage::secure(); }

bool MusicData::IsUnlock() { return isUnlock = prefs().get_bool(MusicId + "unLockState", false); }
bool MusicData::IsLike() { return isLike = prefs().get_bool(MusicId + "isLike", false); }
int MusicData::Score() { return score = secure().get_int(MusicId + "totalPoint", 0); }
int MusicData::StarNum() { return starNum = secure().get_int(MusicId + "starNum", 0); }
int MusicData::FinishNum() { return finishNum = secure().get_int(MusicId + "finishNum", 0); }
int MusicData::PlayNum() { return playNum = secure().get_int(MusicId + "playNum", 0); }

void MusicData::SetIsUnlock(bool value) {
  isUnlock = value;
  prefs().set_bool(MusicId + "unLockState", value);
}
void MusicData::SetIsLike(bool value) {
  isLike = value;
  prefs().set_bool(MusicId + "isLike", value);
}
void MusicData::SetIfLarger(int& field, const char* suffix, int value) {
  if (value <= field) return;
  field = value;
  secure().set_int(MusicId + suffix, value);
}
void MusicData::SetScore(int value) { SetIfLarger(score, "totalPoint", value); }
void MusicData::SetStarNum(int value) { SetIfLarger(starNum, "starNum", value); }
void MusicData::SetFinishNum(int value) { SetIfLarger(finishNum, "finishNum", value); }
void MusicData::SetPlayNum(int value) { SetIfLarger(playNum, "playNum", value); }

void MusicData::ReadAll() {
  IsUnlock();
  IsLike();
  Score();
  StarNum();
  FinishNum();
  PlayNum();
}

// Catalogue record.

MusicUnlockType MusicInfo::UnlockType() const {
  if (unlockType == "coin") return MusicUnlockType::Coin;
  if (unlockType == "video") return MusicUnlockType::Ad;
  return MusicUnlockType::None;
}

int MusicInfo::UnlockCost() const {
  std::string t = TrimText(unlockCost);
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc{} || end != t.data() + t.size()) {
    if (!t.empty()) spdlog::warn("song {}: unlockCost \"{}\" is not a whole number; read as 0", musicId, unlockCost);
    return 0;
  }
  return value;
}

bool MusicInfo::Contain(std::string_view text) const {
  const std::string needle = FoldForSearch(text);
  return FoldedContains(musicName, needle) || FoldedContains(singerName, needle);
}

void MusicInfo::InitMusicData(engine::PrefStore* prefs, engine::SecurePrefStore* secure) {
  musicData = std::make_unique<MusicData>(musicId, prefs, secure);
  MusicUnlockType type = UnlockType();
  if (type == MusicUnlockType::None || (type == MusicUnlockType::Coin && UnlockCost() <= 0))
    musicData->SetIsUnlock(true);
  musicData->ReadAll();
}

void MusicInfo::FixChartAddress() {
  static constexpr std::string_view twice = ".json.json";
  if (json_qvdr.size() >= twice.size() && json_qvdr.compare(json_qvdr.size() - twice.size(), twice.size(), twice) == 0)
    json_qvdr.resize(json_qvdr.size() - std::string_view(".json").size());
}

bool MusicInfo::Hidden() const { return !IsBlank(ex_show); }

// Catalogue file.

namespace {

void read_text(const nlohmann::json& obj, const char* key, std::string& out, std::size_t index) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return;
  if (it->is_string()) {
    out = it->get<std::string>();
  } else if (it->is_number_integer()) {
    // A number where text is expected (e.g. unlockCost 30) is still meant as that number.
    out = std::to_string(it->get<long long>());
  } else {
    spdlog::warn("catalogue record {}: \"{}\" is not text; default kept", index, key);
  }
}

}  // namespace

std::vector<MusicInfoPtr> ParseMusicInfos(std::string_view text) {
  std::vector<MusicInfoPtr> out;
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) {
    spdlog::error("catalogue file is not a JSON array; the catalogue is empty");
    return out;
  }
  out.reserve(doc.size());
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const nlohmann::json& obj = doc[i];
    if (!obj.is_object()) {
      spdlog::warn("catalogue record {} is not an object; skipped", i);
      continue;
    }
    auto info = std::make_shared<MusicInfo>();
    read_text(obj, "musicId", info->musicId, i);
    read_text(obj, "musicName", info->musicName, i);
    read_text(obj, "singerName", info->singerName, i);
    read_text(obj, "coverFile", info->coverFile, i);
    read_text(obj, "style", info->style, i);
    read_text(obj, "musicFile", info->musicFile, i);
    read_text(obj, "unlockType", info->unlockType, i);
    read_text(obj, "unlockCost", info->unlockCost, i);
    read_text(obj, "ex_show", info->ex_show, i);
    read_text(obj, "ex_listen", info->ex_listen, i);
    read_text(obj, "ex_tag1_genre", info->ex_tag1_genre, i);
    read_text(obj, "ex_tag2_speed", info->ex_tag2_speed, i);
    read_text(obj, "ex_tag3_scene", info->ex_tag3_scene, i);
    read_text(obj, "ex_tag4_mood", info->ex_tag4_mood, i);
    read_text(obj, "ex_tag5_language", info->ex_tag5_language, i);
    read_text(obj, "ex_ItemId", info->ex_ItemId, i);
    read_text(obj, "ex_copyright", info->ex_copyright, i);
    read_text(obj, "json_qvdr", info->json_qvdr, i);
    read_text(obj, "ex_level", info->ex_level, i);
    read_text(obj, "ex_state", info->ex_state, i);
    if (info->musicId.empty()) {
      spdlog::warn("catalogue record {} has no musicId; skipped", i);
      continue;
    }
    out.push_back(std::move(info));
  }
  return out;
}

namespace {
bool is_space_at(std::string_view s, std::size_t i, std::size_t& len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return len = 1, true;
  if (s.substr(i, 3) == "\u3000") return len = 3, true;
  return false;
}
}  // namespace

std::string TrimText(std::string_view text) {
  std::size_t begin = 0, len = 0;
  while (begin < text.size() && is_space_at(text, begin, len)) begin += len;
  std::size_t end = text.size();
  while (end > begin) {
    if (is_space_at(text, end - 1, len) && len == 1) {
      --end;
    } else if (end - begin >= 3 && text.substr(end - 3, 3) == "\u3000") {
      end -= 3;
    } else {
      break;
    }
  }
  return std::string(text.substr(begin, end - begin));
}

bool IsBlank(std::string_view text) { return TrimText(text).empty(); }

}  // namespace cadenza
