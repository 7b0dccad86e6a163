/*
 * Parses the song catalogue from JSON, answers questions about each song, and mirrors its saved
 * progress between memory and two key-value stores. Parsing makes one record per usable array
 * element and holds its warnings back until the whole text has been read without error.
 * InitMusicData then gives each record its progress object, storing free songs as unlocked, and
 * only afterwards reads all progress in a batch. The number setters compare with the fields that
 * this read fills, so it has to come first.
 */
#include "src/music/music_info.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

#include "engine/storage/storage.hpp"
#include "src/core/json_ondemand.hpp"
#include "src/music/search_fold.hpp"

namespace cadenza {

// Progress record.

MusicData::MusicData(std::string musicId, engine::PrefStore* prefs, engine::SecurePrefStore* secure)
    : MusicId(std::move(musicId)), prefs_(prefs), secure_(secure) {}

// The store is picked on each call, not at construction, so a record made with null always uses
// the process-wide one.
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
// Compares with the field, not the store, so the field must have been read before the first set.
// With score at 900, setting 850 or 900 writes nothing, while 950 updates both the field and the
// store.
void MusicData::SetIfLarger(int& field, const char* suffix, int value) {
  if (value <= field) return;
  field = value;
  secure().set_int(MusicId + suffix, value);
}
void MusicData::SetScore(int value) { SetIfLarger(score, "totalPoint", value); }
void MusicData::SetStarNum(int value) { SetIfLarger(starNum, "starNum", value); }
void MusicData::SetFinishNum(int value) { SetIfLarger(finishNum, "finishNum", value); }
void MusicData::SetPlayNum(int value) { SetIfLarger(playNum, "playNum", value); }

void MusicData::ReadAll() { ReadAll({this}); }

void MusicData::ReadAll(const std::vector<MusicData*>& records) {
  if (records.empty()) return;
  // The order of these suffixes fixes the offsets used when the results are handed out below; a
  // new suffix also changes the strides 2 and 4 there.
  static constexpr const char* kBools[] = {"unLockState", "isLike"};
  static constexpr const char* kInts[] = {"totalPoint", "starNum", "finishNum", "playNum"};
  std::vector<std::string> boolKeys, intKeys;
  boolKeys.reserve(records.size() * std::size(kBools));
  intKeys.reserve(records.size() * std::size(kInts));
  for (const MusicData* r : records) {
    for (const char* suffix : kBools) boolKeys.push_back(r->MusicId + suffix);
    for (const char* suffix : kInts) intKeys.push_back(r->MusicId + suffix);
  }
  // The first record's stores serve the whole batch, so records on different stores must not be
  // mixed in one call.
  const auto bools = records.front()->prefs().get_many(boolKeys);
  const auto ints = records.front()->secure().get_ints(intKeys, 0);
  for (std::size_t i = 0; i < records.size(); ++i) {
    MusicData& r = *records[i];
    // Results lie record by record: for record 1, isLike is bools[3] and its four numbers start at
    // ints[4]. A flag with no stored entry reads as false.
    const auto flag = [&](std::size_t k) { return bools[i * 2 + k] ? bools[i * 2 + k]->as_bool(false) : false; };
    r.isUnlock = flag(0);
    r.isLike = flag(1);
    const int* n = &ints[i * 4];
    r.score = n[0], r.starNum = n[1], r.finishNum = n[2], r.playNum = n[3];
  }
}

// Catalogue record.

MusicUnlockType MusicInfo::UnlockType() const {
  // The comparison is exact, so "Coin" or an empty text falls through to None, which
  // CreateMusicData treats as free.
  if (unlockType == "coin") return MusicUnlockType::Coin;
  if (unlockType == "video") return MusicUnlockType::Ad;
  return MusicUnlockType::None;
}

int MusicInfo::UnlockCost() const {
  std::string t = TrimText(unlockCost);
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole trimmed text must be consumed: " 30 " gives 30, while "30.5" stops at the point and
  // gives 0, as does a number too large for int. Empty text also gives 0, but without a warning.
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

void MusicInfo::CreateMusicData(engine::PrefStore* prefs, engine::SecurePrefStore* secure) {
  // Replaces any earlier progress object, so raw pointers to the old one die here.
  musicData = std::make_unique<MusicData>(musicId, prefs, secure);
  MusicUnlockType type = UnlockType();
  // UnlockCost gives 0 for an empty or unreadable cost, so a coin song with such a cost is stored
  // as unlocked too.
  if (type == MusicUnlockType::None || (type == MusicUnlockType::Coin && UnlockCost() <= 0))
    musicData->SetIsUnlock(true);
}

void InitMusicData(const std::vector<MusicInfoPtr>& records, engine::PrefStore* prefs, engine::SecurePrefStore* secure) {
  std::vector<MusicData*> data;
  data.reserve(records.size());
  for (const MusicInfoPtr& r : records) {
    // Creation may write the unlocked flag, so it has to finish before the batch read, which then
    // finds that flag in the store. Every record gets the same two stores, as the batch read
    // requires. Records must not be null.
    r->CreateMusicData(prefs, secure);
    data.push_back(r->musicData.get());
  }
  MusicData::ReadAll(data);
}

void MusicInfo::FixChartAddress() {
  static constexpr std::string_view twice = ".json.json";
  // Cuts one ".json" only: "a.json.json" (11 characters) becomes "a.json" (6), and a single
  // ".json" ending is left alone.
  if (json_qvdr.size() >= twice.size() && json_qvdr.compare(json_qvdr.size() - twice.size(), twice.size(), twice) == 0)
    json_qvdr.resize(json_qvdr.size() - std::string_view(".json").size());
}

bool MusicInfo::Hidden() const { return !IsBlank(ex_show); }

// Catalogue file.

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

// Maps each JSON key to the member it fills. A key without a row here is skipped silently, so a
// new text field needs a row as well as a member.
constexpr std::pair<std::string_view, std::string MusicInfo::*> kTextFields[] = {
    {"musicId", &MusicInfo::musicId},
    {"musicName", &MusicInfo::musicName},
    {"singerName", &MusicInfo::singerName},
    {"coverFile", &MusicInfo::coverFile},
    {"style", &MusicInfo::style},
    {"musicFile", &MusicInfo::musicFile},
    {"unlockType", &MusicInfo::unlockType},
    {"unlockCost", &MusicInfo::unlockCost},
    {"ex_show", &MusicInfo::ex_show},
    {"ex_listen", &MusicInfo::ex_listen},
    {"ex_tag1_genre", &MusicInfo::ex_tag1_genre},
    {"ex_tag2_speed", &MusicInfo::ex_tag2_speed},
    {"ex_tag3_scene", &MusicInfo::ex_tag3_scene},
    {"ex_tag4_mood", &MusicInfo::ex_tag4_mood},
    {"ex_tag5_language", &MusicInfo::ex_tag5_language},
    {"ex_ItemId", &MusicInfo::ex_ItemId},
    {"ex_copyright", &MusicInfo::ex_copyright},
    {"json_qvdr", &MusicInfo::json_qvdr},
    {"ex_level", &MusicInfo::ex_level},
    {"ex_state", &MusicInfo::ex_state},
};

// What a catalogue read notes on its way; logged only when the whole text is valid JSON.
using Notes = std::vector<std::string>;

// A text field: text as it is; an integer (e.g. unlockCost 30) still meant as that number; null
// keeps the default; anything else is noted and keeps the default.
error_code read_text(od::value value, std::string& out, std::string_view key, std::size_t index, Notes& notes) {
  od::json_type type;
  // A returned error aborts the whole catalogue; a value of the wrong kind is only noted, and
  // reading goes on.
  if (error_code e = value.type().get(type)) return e;
  if (type == od::json_type::string) {
    std::string_view text;
    if (error_code e = value.get_string().get(text)) return e;
    out.assign(text);
    return SUCCESS;
  }
  if (type == od::json_type::number) {
    // Signed is tried first so negatives work; unsigned then takes values above the signed 64-bit
    // maximum. A fraction such as 1.5 fails both and falls through to the note below.
    std::int64_t i = 0;
    std::uint64_t u = 0;
    if (value.get_int64().get(i) == SUCCESS) return out = std::to_string(i), SUCCESS;
    if (value.get_uint64().get(u) == SUCCESS) return out = std::to_string(u), SUCCESS;
  }
  // The parser moves forward through the text, so an unused value is skipped before the next field
  // is read.
  if (error_code e = json::SkipValue(value)) return e;
  if (type != od::json_type::null)
    notes.push_back(fmt::format("catalogue record {}: \"{}\" is not text; default kept", index, key));
  return SUCCESS;
}

error_code read_record(od::value value, std::size_t index, std::vector<MusicInfoPtr>& out, Notes& notes) {
  od::json_type type;
  if (error_code e = value.type().get(type)) return e;
  if (type != od::json_type::object) {
    notes.push_back(fmt::format("catalogue record {} is not an object; skipped", index));
    return json::SkipValue(value);
  }
  od::object object;
  if (error_code e = value.get_object().get(object)) return e;
  auto info = std::make_shared<MusicInfo>();
  for (auto item : object) {
    od::field field;
    std::string_view key;
    if (error_code e = std::move(item).get(field)) return e;
    if (error_code e = json::MemberName(field, key)) return e;
    // A key that occurs twice is read twice, and the later text wins.
    auto it = std::find_if(std::begin(kTextFields), std::end(kTextFields), [&](const auto& f) { return f.first == key; });
    error_code e = it == std::end(kTextFields) ? json::SkipValue(field.value())
                                               : read_text(field.value(), (*info).*(it->second), it->first, index, notes);
    if (e) return e;
  }
  // Checked after all fields, since musicId may stand anywhere in the object. Two records with the
  // same musicId are both kept.
  if (info->musicId.empty()) {
    notes.push_back(fmt::format("catalogue record {} has no musicId; skipped", index));
    return SUCCESS;
  }
  out.push_back(std::move(info));
  return SUCCESS;
}

error_code read_records(std::string_view text, std::vector<MusicInfoPtr>& out, Notes& notes) {
  od::document doc;
  od::array records;
  if (error_code e = json::Iterate(text, doc)) return e;
  if (error_code e = doc.get_array().get(records)) return e;
  std::size_t index = 0;
  for (auto item : records) {
    od::value value;
    if (error_code e = item.get(value)) return e;
    // The index also advances for skipped elements, so a note gives the element's position in the
    // file, counted from 0.
    if (error_code e = read_record(value, index++, out, notes)) return e;
  }
  return json::CheckEnd(doc);
}

}  // namespace

std::vector<MusicInfoPtr> ParseMusicInfos(std::string_view text) {
  std::vector<MusicInfoPtr> out;
  Notes notes;
  // An error late in the text also discards the records already parsed, and their notes go
  // unlogged: the result is the full list or nothing.
  if (error_code e = read_records(text, out, notes)) {
    spdlog::error("catalogue file is not a JSON array; the catalogue is empty ({})", simdjson::error_message(e));
    return {};
  }
  for (const std::string& note : notes) spdlog::warn("{}", note);
  return out;
}

namespace {
// Sets len to the byte length of the white space starting at i, and leaves it untouched when there
// is none. The index must be inside the text.
bool is_space_at(std::string_view s, std::size_t i, std::size_t& len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return len = 1, true;
  // U+3000 takes three bytes in UTF-8. Near the end substr returns fewer bytes, which simply do
  // not match.
  if (s.substr(i, 3) == "\u3000") return len = 3, true;
  return false;
}
}  // namespace

std::string TrimText(std::string_view text) {
  std::size_t begin = 0, len = 0;
  while (begin < text.size() && is_space_at(text, begin, len)) begin += len;
  std::size_t end = text.size();
  // Going backwards, end - 1 is the last byte of a character, so the three-byte space needs its
  // own test from end - 3. An "A" between two U+3000 is 7 bytes: begin becomes 3, end drops from 7
  // to 4, and "A" remains. For all-blank text begin already equals end, and the result is empty.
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
