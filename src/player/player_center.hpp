#pragma once
// The player's long-lived progress: all-time, weekly and monthly point totals (leaderboards), the
// count of distinct songs played, the selected skin, the per-song score ceilings ("Json/AllPoint"),
// and the day / week / month roll-over of those figures with the period score files. One instance
// for the run (the game manager's `playerCenter`), reachable as PlayerCenter::Instance.
// No per-frame work. Main thread only.
//
// Dates: "date_last_played" holds a UTC date as "MM/dd/yyyy 00:00:00". "Today" comes from
// StaticUtlis::Now(), so tests set the clock there.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/skins/skin_info.hpp"
#include "src/player/player_catalogue.hpp"

namespace cadenza {

class RankingDataManager;

// What the player center asks of services that live elsewhere; empty hooks are skipped.
struct PlayerCenterHooks {
  // Analytics user property (key, value).
  std::function<void(const std::string&, const std::string&)> SetUserProperty;
  // Built-in text resource by path (no extension); default: the current content pack.
  std::function<std::optional<std::string>(std::string_view)> LoadResource;
  // Fills a skin record for a skin at a variant (1 to 3): the game wires SkinInfo::GetSkin here.
  // Without it only the record's identity (skin, variant, folder) is set, with one warning.
  std::function<void(SkinInfo&, SkinNameEnum, int32_t)> FillSkin;
};

struct PlayerCenterStores {
  engine::PrefStore* prefs = nullptr;          // default engine::Storage::prefs()
  engine::SecurePrefStore* secure = nullptr;   // default engine::Storage::secure()
  RankingDataManager* ranking = nullptr;       // default RankingDataManager::Instance()
};

class PlayerCenter {
 public:
  // The live instance (set by the constructor, cleared by the destructor); null before.
  static inline PlayerCenter* Instance = nullptr;

  explicit PlayerCenter(const PlayerCatalogue* catalogue = nullptr, PlayerCenterStores stores = {},
                        PlayerCenterHooks hooks = {});
  ~PlayerCenter();
  PlayerCenter(const PlayerCenter&) = delete;
  PlayerCenter& operator=(const PlayerCenter&) = delete;

  // The catalogue whose songs the recount and the period resets cover (wired once it is built).
  void SetCatalogue(const PlayerCatalogue* catalogue) { catalogue_ = catalogue; }

  // Fields.
  SkinNameEnum SkinName = SkinNameEnum::默认皮肤;
  std::string path;                  // asset folder of the selected skin
  int32_t unlockedMusicNum = 0;      // set by the ranking screen, shown by the profile screen
  int32_t totalPoint = 0;
  int32_t weekTotalPoint = 0;
  int32_t monthTotalPoint = 0;
  int32_t consumeMusicNum = -1;      // -1: not read from the store yet
  SkinInfo skin;
  std::map<std::string, int32_t> maxPointsDic;  // song id → highest score it can give
  int32_t skinIndex = 0;             // background variant of the current skin, 0 to 2
  bool ifCanReturn = true;           // the back control may leave the current screen

  // Totals: setting stores the value in the obfuscating store and saves it.
  int32_t TotalPoint() const { return totalPoint; }
  void SetTotalPoint(int32_t value);
  int32_t WeekTotalPoint() const { return weekTotalPoint; }
  void SetWeekTotalPoint(int32_t value);
  int32_t MonthTotalPoint() const { return monthTotalPoint; }
  void SetMonthTotalPoint(int32_t value);

  // Distinct songs played: the cache, or the stored value while the cache is -1 (not filled).
  int32_t ConsumeMusicNum() const;
  void SetConsumeMusicNum(int32_t value);

  // Skin. Every read fills a new record for SkinName at variant 1.
  SkinInfo Skin();
  void SetSkinRecord(const SkinInfo& record);
  void SetSkin(SkinNameEnum skin);
  bool CheckUnlock(SkinNameEnum skin) const;

  // Rebuilds the all-time total and the played-song count from the per-song bests, capping
  // stored bests at their ceilings.
  void CalculateTotalPoint();
  // The day, week and month roll-over; writes today under "date_last_played".
  void ClearPoint();
  // Started by the settings screen's rate button: waits one frame.
  engine::Routine JumpToRate();

  // Date form of "date_last_played".
  static std::string FormatDate(std::chrono::sys_days day);
  // nullopt when the text is not "MM/dd/yyyy HH:mm:ss" with a real calendar date and time.
  static std::optional<std::chrono::sys_days> ParseDate(std::string_view text);

 private:
  void LoadMaxPoints();
  std::map<std::string, int> EmptyDictionary() const;
  // Period file state for the roll-over: false when missing or unreadable (an unreadable one
  // is set aside first, so its bytes are kept).
  bool PeriodFileUsable(const std::string& type);
  engine::PrefStore& prefs() const;
  engine::SecurePrefStore& secure() const;
  RankingDataManager& ranking() const;

  const PlayerCatalogue* catalogue_;
  PlayerCenterStores stores_;
  PlayerCenterHooks hooks_;
};

}  // namespace cadenza
