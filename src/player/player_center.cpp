/*
 * Keeps the point totals, the played-song count and the selected skin in step with their stores,
 * and resets the period figures when the calendar moves on. The constructor loads the stored
 * values, settles the skin and reads the score ceilings; after that the setters write field and
 * store together. CalculateTotalPoint rebuilds the all-time total from the per-song bests, while
 * ClearPoint compares the stored date with today and renews the weekly and monthly files. Both
 * depend on the catalogue for the song ids.
 */
#include "src/player/player_center.hpp"

#include <spdlog/spdlog.h>

#include <limits>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/storage/storage.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/core/static_utlis.hpp"

namespace cadenza {

namespace {
constexpr std::string_view kTotalPoint = "totalPoint";
constexpr std::string_view kWeekTotalPoint = "weekTotalPoint";
constexpr std::string_view kMonthTotalPoint = "monthTotalPoint";
constexpr std::string_view kConsumeMusicNum = "ConsumeMusicNum";
constexpr std::string_view kRecalculateTotalPoint = "RecalculateTotalPoint";
constexpr std::string_view kSkinName = "SkinName";
constexpr std::string_view kDateLastPlayed = "date_last_played";
constexpr std::string_view kSongsPerDay = "3SongsPerDay";
constexpr std::string_view kAllPoint = "Json/AllPoint";
const std::string kWeekScore = "weekscore";
const std::string kMonthScore = "monthscore";

std::optional<std::string> LoadPackResource(std::string_view path) {
  if (engine::Assets::exists()) return engine::Assets::get().pack().load_resource(path);
  // Without a running asset system a pack is located and opened for this one read; if there is
  // none, the caller gets nullopt.
  if (auto root = engine::locate_content_pack()) return engine::ContentPack(*root).load_resource(path);
  return std::nullopt;
}

// Live instances, oldest first, so Instance falls back to a live one whatever the order of
// destruction.
std::vector<PlayerCenter*>& LiveCenters() {
  static std::vector<PlayerCenter*> live;
  return live;
}

// The skin names from the one table (the gameplay library's lookup functions are not linked here).
std::string_view SkinText(SkinNameEnum skin) {
  for (auto& [m, t] : kSkinNameTexts)
    if (m == skin) return t;
  // A skin missing from the table gets the text of the first entry, so the table must not be
  // empty.
  return kSkinNameTexts[0].second;
}
std::optional<SkinNameEnum> SkinFromText(std::string_view text) {
  for (auto& [m, t] : kSkinNameTexts)
    if (t == text) return m;
  return std::nullopt;
}

}  // namespace

PlayerCenter::PlayerCenter(const PlayerCatalogue* catalogue, PlayerCenterStores stores, PlayerCenterHooks hooks)
    : catalogue_(catalogue), stores_(stores), hooks_(std::move(hooks)) {
  // The value -1 marks the count as uncached, so ConsumeMusicNum reads the store until a value is
  // set.
  consumeMusicNum = -1;
  // The newest instance becomes the current one; the list lets an older one take over again when
  // it is destroyed.
  LiveCenters().push_back(this);
  Instance = this;
  totalPoint = secure().get_int(kTotalPoint, 0);
  weekTotalPoint = secure().get_int(kWeekTotalPoint, 0);
  monthTotalPoint = secure().get_int(kMonthTotalPoint, 0);
  unlockedMusicNum = 0;
  std::string stored = prefs().get_string(kSkinName, SkinText(SkinNameEnum::默认皮肤));
  if (auto parsed = SkinFromText(stored)) {
    SkinName = *parsed;
  } else {
    spdlog::error("SkinName 不是皮肤名: {}, 使用默认皮肤", stored);
    SkinName = SkinNameEnum::默认皮肤;
  }
  path = "皮肤/" + std::string(SkinText(SkinName)) + "/";
  // An empty record resets skin and skinIndex, and with them the shared CurrentSkin::skinIndex,
  // before the stored skin is applied.
  SetSkinRecord(SkinInfo{});
  // Writes the name back as well, so a stored text that named no skin is replaced by the default.
  SetSkin(SkinName);
  LoadMaxPoints();
}

PlayerCenter::~PlayerCenter() {
  std::erase(LiveCenters(), this);
  // With A, B and C alive and C current, destroying C makes B current; destroying A changes
  // nothing.
  if (Instance == this) Instance = LiveCenters().empty() ? nullptr : LiveCenters().back();
}

// The default store is looked up at each call and not kept, so an explicit store is the only
// pointer held here.
engine::PrefStore& PlayerCenter::prefs() const { return stores_.prefs ? *stores_.prefs : engine::Storage::prefs(); }
engine::SecurePrefStore& PlayerCenter::secure() const {
  return stores_.secure ? *stores_.secure : engine::Storage::secure();
}
RankingDataManager& PlayerCenter::ranking() const {
  return stores_.ranking ? *stores_.ranking : RankingDataManager::Instance();
}

// An id without an entry has no ceiling. Each failure below therefore loosens the limit and does
// not stop the player center from loading.
void PlayerCenter::LoadMaxPoints() {
  maxPointsDic.clear();
  auto text = hooks_.LoadResource ? hooks_.LoadResource(kAllPoint) : LoadPackResource(kAllPoint);
  if (!text) {
    spdlog::warn("{} 不存在: 不限制歌曲分数", kAllPoint);
    return;
  }
  // With exceptions off, malformed text yields a discarded value, which then fails the object
  // check.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) {
    spdlog::error("{} 不是 JSON 对象: 不限制歌曲分数", kAllPoint);
    return;
  }
  for (const auto& [id, value] : j.items()) {
    // The type is tested first because get would throw on a text value. The range is tested in 64
    // bits before narrowing: 3000000000 is skipped here, where a plain cast to int32_t could not
    // hold it.
    if (!value.is_number_integer() || value.get<long long>() < 0 ||
        value.get<long long>() > std::numeric_limits<int32_t>::max()) {
      spdlog::warn("{}: {} 的上限不是整数, 不限制", kAllPoint, id);
      continue;
    }
    maxPointsDic[id] = static_cast<int32_t>(value.get<long long>());
  }
}

// Totals.
void PlayerCenter::SetTotalPoint(int32_t value) {
  totalPoint = value;
  // Stored and saved in the same call, so field and store agree as soon as the setter returns; the
  // week and month setters do the same.
  secure().set_int(kTotalPoint, value);
  secure().save();
}
void PlayerCenter::SetWeekTotalPoint(int32_t value) {
  weekTotalPoint = value;
  secure().set_int(kWeekTotalPoint, value);
  secure().save();
}
void PlayerCenter::SetMonthTotalPoint(int32_t value) {
  monthTotalPoint = value;
  secure().set_int(kMonthTotalPoint, value);
  secure().save();
}

int32_t PlayerCenter::ConsumeMusicNum() const {
  // Reading does not fill the cache; the store is asked again until SetConsumeMusicNum has run.
  return consumeMusicNum == -1 ? prefs().get_int(kConsumeMusicNum, 0) : consumeMusicNum;
}

void PlayerCenter::SetConsumeMusicNum(int32_t value) {
  if (hooks_.SetUserProperty) hooks_.SetUserProperty("level_expend", std::to_string(value));
  consumeMusicNum = value;
  spdlog::info("consumeMusicNum={}", value);
  prefs().set_int(kConsumeMusicNum, value);
  prefs().save();
}

// Skin.
SkinInfo PlayerCenter::Skin() {
  SkinInfo record;
  if (hooks_.FillSkin) {
    hooks_.FillSkin(record, SkinName, 1);
  } else {
    static bool warned = false;
    // The flag is static, so the warning appears once per run of the program and not once per
    // instance.
    if (!warned) spdlog::warn("PlayerCenter: 皮肤图片未接入, 只记皮肤名"), warned = true;
    record.SkinName = SkinName;
    record.skinIndex = 0;
    record.path = "皮肤/" + std::string(SkinText(SkinName)) + "/";
    CurrentSkin::path = record.path;
  }
  // The path is taken from the shared CurrentSkin, which is why the branch without a hook has to
  // set it first.
  path = CurrentSkin::path;
  return record;
}

void PlayerCenter::SetSkinRecord(const SkinInfo& record) {
  skin = record;
  skinIndex = record.skinIndex;
  CurrentSkin::skinIndex = skinIndex;
}

void PlayerCenter::SetSkin(SkinNameEnum value) {
  prefs().set_string(kSkinName, SkinText(value));
  // Must be set before Skin runs, which builds its record from this field. The returned record is
  // not kept here; the call serves to refresh path.
  SkinName = value;
  CurrentSkin::SkinName = value;
  Skin();
}

// Every skin counts as unlocked, whatever the argument.
bool PlayerCenter::CheckUnlock(SkinNameEnum) const { return true; }

// Recount.
void PlayerCenter::CalculateTotalPoint() {
  if (!catalogue_) {
    // Counting over no songs would wipe the stored total.
    spdlog::error("CalculateTotalPoint: 没有歌曲目录, 不重算");
    return;
  }
  int32_t count = 0;
  // Summed in 64 bits so that many large bests cannot overflow before the clamp at the end.
  int64_t sum = 0;
  for (const auto& id : catalogue_->SongIds()) {
    int32_t best = secure().get_int(id, 0);
    // Opened songs without a score are stored as 0 and are not counted as played.
    if (best > 0) ++count;
    // With a ceiling of 900 a stored best of 1000 is rewritten as 900 and adds 900 to the sum.
    if (auto it = maxPointsDic.find(id); it != maxPointsDic.end() && it->second < best) {
      best = it->second;
      secure().set_int(id, best);
    }
    sum += best;
  }
  prefs().set_int(kRecalculateTotalPoint, 1);
  // The save in here also covers the recalculation flag set just above.
  SetConsumeMusicNum(count);
  // Clamped to the int32_t range. Its save of the secure store also covers the capped bests
  // written in the loop.
  SetTotalPoint(static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())));
}

// Roll-over.
std::map<std::string, int> PlayerCenter::EmptyDictionary() const {
  if (!catalogue_) {
    spdlog::warn("没有歌曲目录: 分数文件不含歌曲");
    return {};
  }
  return catalogue_->EmptyDictionary();
}

bool PlayerCenter::PeriodFileUsable(const std::string& type) {
  // A missing file ends here, so SetAsideScore is reached only for one that exists but cannot be
  // read.
  if (!ranking().HasScore(type)) return false;
  if (ranking().ReadScore(type)) return true;
  // Unreadable: keep its bytes beside it and treat the period as having no file.
  spdlog::error("{}.json 无法使用, 按缺失处理", type);
  ranking().SetAsideScore(type);
  return false;
}

void PlayerCenter::ClearPoint() {
  using namespace std::chrono;
  // Cut to whole UTC days, so 23:59 and 00:01 the next morning count as one day apart.
  const sys_days today = floor<days>(StaticUtlis::Now());
  const auto stored = prefs().find_string(kDateLastPlayed);
  const bool present = stored.has_value();
  sys_days last = today;
  if (present) {
    if (auto parsed = ParseDate(*stored)) {
      last = *parsed;
    } else {
      // Only this class writes the key; a foreign value must not cost the player a period's
      // points, so it counts as a check made today.
      spdlog::error("date_last_played 不是日期: \"{}\", 按今天处理", *stored);
    }
  }
  // Gives 0 for a second check on the same day and when no date is stored. A clock set back makes
  // it negative, which meets none of the day-count conditions below.
  const auto dayCount = (today - last).count();

  if (dayCount >= 1) prefs().set_int(kSongsPerDay, 0);

  const bool monday = weekday{today} == Monday;
  // Asked before the other conditions, so an unreadable file is set aside before a reset writes a
  // new one under the same name.
  const bool weekFile = PeriodFileUsable(kWeekScore);
  // From Saturday to Monday dayCount is 2 and the week is cleared; a second check that Monday has
  // dayCount 0 and keeps new points. A total of 0 also renews the file, so that the two start out
  // equal.
  if (!weekFile || (monday && dayCount >= 1) || dayCount >= 7 || !present || weekTotalPoint == 0) {
    SetWeekTotalPoint(0);
    ranking().SaveWeekOrMonthScore(kWeekScore, EmptyDictionary());
    spdlog::info("ClearWeek");
  }

  const year_month_day l{last}, t{today};
  const bool monthFile = PeriodFileUsable(kMonthScore);
  const bool sameMonth = l.year() == t.year() && l.month() == t.month();
  // The month is kept only if all four conditions hold. The year is part of the comparison because
  // the same month a year later is a new period.
  if (!(monthFile && sameMonth && present && monthTotalPoint != 0)) {
    SetMonthTotalPoint(0);
    ranking().SaveWeekOrMonthScore(kMonthScore, EmptyDictionary());
    spdlog::info("ClearMonth");
  }

  // Written even when nothing was reset, so the next check counts from today; it also replaces a
  // value that could not be parsed.
  prefs().set_string(kDateLastPlayed, FormatDate(today));
}

engine::Routine PlayerCenter::JumpToRate() { co_await engine::WaitFrame{}; }

std::string PlayerCenter::FormatDate(std::chrono::sys_days day) {
  return StaticUtlis::FormatGeneralDateTime(std::chrono::sys_seconds{day});
}

std::optional<std::chrono::sys_days> PlayerCenter::ParseDate(std::string_view text) {
  auto time = StaticUtlis::ParseGeneralDateTime(text);
  if (!time) return std::nullopt;
  // The time of day is dropped: 18:30 and 00:00 of one date give the same day.
  return std::chrono::floor<std::chrono::days>(*time);
}

}  // namespace cadenza
