#pragma once
// One catalogue record (MusicInfo, read from the catalogue file) and its persisted progress
// (MusicData). Progress keys: the bools in the plain store as 1/0 under id + "unLockState" and
// id + "isLike"; the integers in the obfuscating store under id + "totalPoint", "starNum",
// "finishNum", "playNum". Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"

namespace cadenza {

enum class MusicUnlockType : int { Coin = 0, Ad = 1, None = 2 };

class MusicData {
 public:
  // Stores default to engine::Storage's process-wide ones.
  explicit MusicData(std::string musicId, engine::PrefStore* prefs = nullptr,
                     engine::SecurePrefStore* secure = nullptr);

  std::string MusicId;
  bool isUnlock = false;
  bool isLike = false;
  int score = 0;
  int starNum = 0;
  int finishNum = 0;
  int playNum = 0;

  // Every get reads the store and refreshes the field.
  bool IsUnlock();
  bool IsLike();
  int Score();
  int StarNum();
  int FinishNum();
  int PlayNum();
  // The bools are stored as given; the numbers only when larger than the field, so they never
  // go down.
  void SetIsUnlock(bool value);
  void SetIsLike(bool value);
  void SetScore(int value);
  void SetStarNum(int value);
  void SetFinishNum(int value);
  void SetPlayNum(int value);

  // Reads all six fields.
  void ReadAll();
  // Reads all six fields of every record (all on the same stores) in one pass over each store.
  static void ReadAll(const std::vector<MusicData*>& records);

 private:
  engine::PrefStore& prefs() const;
  engine::SecurePrefStore& secure() const;
  void SetIfLarger(int& field, const char* suffix, int value);
  engine::PrefStore* prefs_;
  engine::SecurePrefStore* secure_;
};

class MusicInfo {
 public:
  std::string musicId;
  int orderNumber = 0;  // position in play order; set when the catalogue is built
  std::string musicName;
  std::string singerName;
  std::string coverFile;
  std::string style;
  std::string musicFile;
  std::string unlockType;
  std::string unlockCost;
  std::string ex_show;
  std::string ex_listen;
  std::string ex_tag1_genre;
  std::string ex_tag2_speed;
  std::string ex_tag3_scene;
  std::string ex_tag4_mood;
  std::string ex_tag5_language;
  std::string ex_ItemId;
  std::string ex_copyright;
  std::string json_qvdr;
  std::string ex_level = "Easy";
  std::string ex_state;
  std::unique_ptr<MusicData> musicData;  // created when the song enters the catalogue

  // "coin" → Coin, "video" → Ad, anything else → None.
  MusicUnlockType UnlockType() const;
  // `unlockCost` as a decimal integer; 0 (logged) when it is not one.
  int UnlockCost() const;
  // Title or artist contains the text, both folded for search (case and accents ignored).
  bool Contain(std::string_view text) const;
  // Creates musicData; a free song (None, or Coin costing 0 or less) is stored as unlocked first.
  // The fields are read by ReadAll, for every new record at once.
  void CreateMusicData(engine::PrefStore* prefs = nullptr, engine::SecurePrefStore* secure = nullptr);
  // Cuts a chart address ending ".json.json" to end in ".json".
  void FixChartAddress();
  bool Hidden() const;  // `ex_show` not blank
};

using MusicInfoPtr = std::shared_ptr<MusicInfo>;

// Creates the musicData of every record and reads their fields in one pass over each store.
void InitMusicData(const std::vector<MusicInfoPtr>& records, engine::PrefStore* prefs = nullptr,
                   engine::SecurePrefStore* secure = nullptr);

// The catalogue file: a JSON array of objects keyed by the field names. Absent keys keep the
// default; a value of the wrong kind is logged and keeps the default; an element that is not an
// object, or a record without a musicId, is logged and skipped. Text that is not a JSON array
// gives an empty list (logged). Never throws.
std::vector<MusicInfoPtr> ParseMusicInfos(std::string_view text);

// Leading and trailing white space removed (ASCII white space and U+3000).
std::string TrimText(std::string_view text);
bool IsBlank(std::string_view text);

}  // namespace cadenza
