/*
 * Turns calls from game code into SDK facade calls. The typed helpers fix the event name and keys,
 * then pass through DotEvent for a single field, DoEventMultiple for several, or SetUserProp for
 * user properties; these three look up the facade and silently drop the call when there is none.
 * Advert calls follow the same rule, and showing the icon advert also depends on a flag the SDK
 * reports. No event is queued or retried here.
 */
#include "src/ads/rl_ads_manager.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"

#include <cmath>

namespace cadenza {

RLAdsManager* RLAdsManager::Instance() {
  // on_destroy and ResetSingleton both clear the pointer, so a later call builds a new node and
  // component.
  if (instance) return instance;
  if (!engine::Engine::exists()) return nullptr;
  instance = &engine::Engine::get().persistent().create("RLAdsManager").add_component<RLAdsManager>();
  return instance;
}

namespace {
constexpr EventLevel kLevel = EventLevel::Level_10;
// Asked for on each use, so no facade pointer is kept here; every caller must handle null.
ZorvaSdk* sdk() { return ZorvaSdk::Instance(); }
}  // namespace

void RLAdsManager::awake() { showDebug = false; }

void RLAdsManager::DotEvent(const std::string& eventName, const std::string& field, const std::string& value) {
  if (auto* s = sdk()) s->DotEvent(eventName, field, DotValue(value), kLevel);
}
void RLAdsManager::DotEvent(const std::string& eventName, const std::string& field, std::int32_t value) {
  if (auto* s = sdk()) s->DotEvent(eventName, field, DotValue(value), kLevel);
}
void RLAdsManager::DotEvent(const std::string& eventName, const std::string& field, float value) {
  if (auto* s = sdk()) s->DotEvent(eventName, field, DotValue(value), kLevel);
}
// The texts are made into std::string so that the call resolves to the string overload above
// instead of this one.
void RLAdsManager::DotEvent(EnumDotEvent eventName, EnumDotItem field, EnumDotData value) {
  DotEvent(std::string(ToString(eventName)), std::string(ToString(field)), std::string(ToString(value)));
}

// Keys and values alternate, so the list needs an even length and its order matters: {"level_id",
// 3, "level_name", "a"} means level_id = 3 and level_name = a.
void RLAdsManager::DoEventMultiple(const std::string& eventName, const std::vector<KVArg>& keyValues) {
  if (auto* s = sdk()) s->DoEventMultipleWithLevel(eventName, kLevel, keyValues);
}

// Takes the same flat key and value list, paired up by ItemsFromFlatArray; unlike events, user
// properties are sent without a level.
void RLAdsManager::SetUserProp(const std::vector<KVArg>& keyValues) {
  if (auto* s = sdk()) s->SetUserProperty(ZorvaSdk::ItemsFromFlatArray(keyValues));
}

void RLAdsManager::ShowInters(const std::string&, SdkAction, SdkAction onclose) {
  if (onclose) onclose();
}

void RLAdsManager::HideBanner() {
  spdlog::info("隐藏横幅");
  if (auto* s = sdk()) s->HideBanner();
}

void RLAdsManager::TryShowNative(const std::string& scene, float x, float y) {
  auto* s = sdk();
  // With the flag off the request is dropped before the log line, so that line in the log means
  // the SDK was really asked.
  if (!s || !s->GetNativeIconFlag()) return;
  spdlog::info("显示格子广告:(x-{}, y-{})", x, y);
  s->ShowNativeIcon(scene, x, y);
}

// Does not look at the icon flag, so an advert shown earlier is still hidden if the flag has since
// gone off. The log line appears even without an SDK.
void RLAdsManager::HideNative() {
  spdlog::info("隐藏格子广告");
  if (auto* s = sdk()) s->HideNativeIcon();
}

// The game's events.

float RLAdsManager::OneDecimal(float sec) { return std::round(sec * 10.0f) / 10.0f; }

void RLAdsManager::UEViewShow(const std::string& screen) { DotEvent("UE", "view_show", screen); }
void RLAdsManager::UEButton(const std::string& button, const std::string& screen) {
  DoEventMultiple("UE", {"button", button, "view_show", screen});
}
// The level helpers from here to LevelTime share the event name "level"; only their keys and
// values tell the reports apart, so a renamed key changes what a report means.
void RLAdsManager::LevelLoaded(std::int32_t order, const std::string& name) {
  DoEventMultiple("level", {"level_id", order, "level_name", name});
}
// Start, revive and fail use the same key, level_status, with a different fixed text for each.
void RLAdsManager::LevelStart(const std::string& name) {
  DoEventMultiple("level", {"level_status", "开始", "level_name", name});
}
void RLAdsManager::LevelRevive(const std::string& name) {
  DoEventMultiple("level", {"level_name", name, "level_status", "复活"});
}
// deadTime is sent as given; only the loading helpers round their times.
void RLAdsManager::LevelFail(const std::string& name, float deadTime) {
  DoEventMultiple("level", {"level_status", "失败", "level_name", name, "dead_time", deadTime});
}
void RLAdsManager::LevelSeat(const std::string& name, float seat) {
  DoEventMultiple("level", {"level_name", name, "level_seat", seat});
}
void RLAdsManager::LevelFps(const std::string& name, float fps) {
  DoEventMultiple("level", {"level_name", name, "level_fps", fps});
}
// Reuses the key level_seat, which LevelSeat fills with a number, for the text "reward_end";
// whoever reads that key meets both kinds of value.
void RLAdsManager::LevelRewardEnd(const std::string& name) {
  DoEventMultiple("level", {"level_seat", "reward_end", "level_name", name});
}
// playTime goes out as level_time and clipLength as default_level_time. Both are floats, so
// swapped arguments would compile unnoticed.
void RLAdsManager::LevelTime(const std::string& name, float playTime, float clipLength) {
  DoEventMultiple("level", {"level_name", name, "level_time", playTime, "default_level_time", clipLength});
}
void RLAdsManager::GameResultScoreError(const std::string& name, std::int32_t order, std::int32_t score) {
  DoEventMultiple(std::string(ToString(EnumDotEvent::game_result)),
                  {std::string(ToString(EnumDotItem::music_name)), name,
                   std::string(ToString(EnumDotItem::music_number)), order, "score_error", score});
}
void RLAdsManager::HomeViewShow() { DotEvent(EnumDotEvent::home, EnumDotItem::action, EnumDotData::view_show); }
// Here the click item is the key and free_play its value; the song's name follows as a second
// pair.
void RLAdsManager::HomePlayFree(const std::string& name) {
  DoEventMultiple(std::string(ToString(EnumDotEvent::home)),
                  {std::string(ToString(EnumDotItem::play_btn_click)), std::string(ToString(EnumDotData::free_play)),
                   std::string(ToString(EnumDotItem::music_name)), name});
}
// The language is free text, not an EnumDotData member, so the enum overload does not fit and the
// other two names are converted by hand.
void RLAdsManager::InstallLanguageSwitch(const std::string& languageMember) {
  DotEvent(std::string(ToString(EnumDotEvent::install)), std::string(ToString(EnumDotItem::language_switch)),
           languageMember);
}
void RLAdsManager::InstallAboutUs() {
  DotEvent(EnumDotEvent::install, EnumDotItem::about_us_action, EnumDotData::view_show);
}
void RLAdsManager::InstallVibrateSwitch(bool on) {
  DotEvent(EnumDotEvent::install, EnumDotItem::vibrate_switch, on ? EnumDotData::on : EnumDotData::off);
}
void RLAdsManager::InstallSoundSwitch(bool on) {
  DotEvent(EnumDotEvent::install, EnumDotItem::sound_switch, on ? EnumDotData::on : EnumDotData::off);
}
// Loading times are rounded to one decimal, halves away from zero: 2.34 becomes 23.4, then 23,
// then 2.3, while 2.25 becomes 22.5, then 23, and is also sent as 2.3.
void RLAdsManager::StartAppLoading(const std::string& viewState, float loadingTimeSec) {
  DoEventMultiple(std::string(ToString(EnumDotEvent::startAPP_loading)),
                  {std::string(ToString(EnumDotItem::view_state)), viewState,
                   std::string(ToString(EnumDotItem::loading_time)), OneDecimal(loadingTimeSec)});
}
void RLAdsManager::GamePlayLoading(const std::string& viewState, float loadingTimeSec) {
  DoEventMultiple(std::string(ToString(EnumDotEvent::game_play_loading)),
                  {std::string(ToString(EnumDotItem::view_state)), viewState,
                   std::string(ToString(EnumDotItem::loading_time)), OneDecimal(loadingTimeSec)});
}
// Reports under the same event as GamePlayLoading, but carries the song's name in place of the
// loading time.
void RLAdsManager::GamePlayLoadingMusic(const std::string& viewState, const std::string& name) {
  DoEventMultiple(std::string(ToString(EnumDotEvent::game_play_loading)),
                  {std::string(ToString(EnumDotItem::view_state)), viewState,
                   std::string(ToString(EnumDotItem::music_name)), name});
}
void RLAdsManager::Ranking(const std::string& action) { DotEvent("ranking", "action", action); }
void RLAdsManager::Rating(const std::string& action) { DotEvent("rating", "action", action); }

void RLAdsManager::UserPropMusicList(const std::string& variant) { SetUserProp({"rc_musiclist", variant}); }
void RLAdsManager::UserPropLanguage(const std::string& languageMember) { SetUserProp({"language", languageMember}); }
void RLAdsManager::UserPropStartAppOldUser(const std::string& scene) { SetUserProp({"start_app_olduser", scene}); }
// The count stays an integer in the argument list and is not turned into text here.
void RLAdsManager::UserPropLevelExpend(std::int32_t songsPlayed) { SetUserProp({"level_expend", songsPlayed}); }

}  // namespace cadenza
