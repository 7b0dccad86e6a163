#pragma once
// RLAdsManager: the one service through which game code sends analytics and asks for adverts.
// Events go to the SDK facade at level 10. The typed helpers below are the events the game
// sends, with their keys and fixed values, so every screen reports the same texts. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "src/ads/enum_dot.hpp"
#include "src/sdk/sdk_types.hpp"
#include "src/sdk/zorva_sdk.hpp"
#include "engine/core/component.hpp"

namespace cadenza {

class RLAdsManager : public engine::Component {
 public:
  // The run's instance on a persistent node named "RLAdsManager", made on first use; null without an engine.
  static RLAdsManager* Instance();
  static void ResetSingleton() { instance = nullptr; }

  bool showDebug = true;  // the debug display; off outside the editor

  // Raw events.
  void DotEvent(const std::string& eventName, const std::string& field, const std::string& value);
  void DotEvent(const std::string& eventName, const std::string& field, std::int32_t value);
  void DotEvent(const std::string& eventName, const std::string& field, float value);
  void DotEvent(EnumDotEvent eventName, EnumDotItem field, EnumDotData value);
  // Flat array key, value, key, value...
  void DoEventMultiple(const std::string& eventName, const std::vector<KVArg>& keyValues);
  void SetUserProp(const std::vector<KVArg>& keyValues);

  // Adverts.
  void ShowInters(const std::string& sceneName, SdkAction noad, SdkAction onclose);  // onclose at once
  void ShowBanner() {}
  void HideBanner();
  void TryShowNative(const std::string& scene, float x, float y);
  void HideNative();

  // The game's events ("UE", "level", ...). Screen and button texts are the callers'.
  void UEViewShow(const std::string& screen);                             // "首页", "关卡", "复活", "胜利", "失败"
  void UEButton(const std::string& button, const std::string& screen);
  void LevelLoaded(std::int32_t order, const std::string& name);
  void LevelStart(const std::string& name);
  void LevelRevive(const std::string& name);
  void LevelFail(const std::string& name, float deadTime);
  void LevelSeat(const std::string& name, float seat);
  void LevelFps(const std::string& name, float fps);
  void LevelRewardEnd(const std::string& name);
  void LevelTime(const std::string& name, float playTime, float clipLength);
  void GameResultScoreError(const std::string& name, std::int32_t order, std::int32_t score);
  void HomeViewShow();
  void HomePlayFree(const std::string& name);
  void InstallLanguageSwitch(const std::string& languageMember);
  void InstallAboutUs();
  void InstallVibrateSwitch(bool on);
  void InstallSoundSwitch(bool on);
  void StartAppLoading(const std::string& viewState, float loadingTimeSec);  // one decimal
  void GamePlayLoading(const std::string& viewState, float loadingTimeSec);
  void GamePlayLoadingMusic(const std::string& viewState, const std::string& name);
  void Ranking(const std::string& action);  // "name_click", "nationality_click"
  void Rating(const std::string& action);   // "view_show", "ok_click", "close_click"

  // User properties.
  void UserPropMusicList(const std::string& variant);
  void UserPropLanguage(const std::string& languageMember);
  void UserPropStartAppOldUser(const std::string& scene);
  void UserPropLevelExpend(std::int32_t songsPlayed);

  static float OneDecimal(float sec);

 protected:
  void on_destroy() override {
    if (instance == this) instance = nullptr;
  }
  void awake() override;

  static inline RLAdsManager* instance = nullptr;
};

}  // namespace cadenza
