#pragma once
// The process-wide owner of the game's services (catalogue, configuration, player state,
// localisation, remote storage) and of the persisted song selection. A scene singleton: it
// survives scene changes. Other screens reach the services through GameManager::Instance().
//
// The start-up sequence (init, LoadScene, the network checks, remote configuration) is built on
// top of this class; what is here is the state it shares and the selection rules. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/catalogue/country_id.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/core/config_center.hpp"
#include "src/core/singletons.hpp"

namespace cadenza {

class LanguageManager;
class PlayerCenter;
class MyTencentCloudTool;

class GameManager final : public SceneSingleton<GameManager> {
 public:
  // Country and screen.
  CountryID userCountryId = CountryID::ALL;
  std::string userCountry;
  float scale = 1.0f;
  float screenwidth = 1080.0f;
  float screenHeight = 2359.0f;

  // Songs playing or prepared.
  engine::ClipPtr playingItem;       // the hall's preview clip
  engine::ClipPtr NextAudioClip;     // prepared for the results screen
  std::string backgroundPlaying;     // id of the hall's preview song
  std::string newPlayerMusicName = "EN001";
  std::string rc_musiclist;          // name of the song list in force

  // Services (created by the start-up sequence; shared_ptr so their headers are not needed here).
  std::shared_ptr<LanguageManager> languageManager;
  std::unique_ptr<MusicCenter> musicCenter;
  std::unique_ptr<ConfigCenter> configCenter;
  std::shared_ptr<PlayerCenter> playerCenter;
  MyTencentCloudTool* tool = nullptr;

  int checkLoginTime = 0;            // offline allowance; only goes down during a run
  bool downloadRankingList = false;

  // Creates the catalogue (which starts region detection) and wires its hooks to this manager:
  // the selection, the first-run song. The start-up sequence adds the player center, language
  // and analytics hooks when it creates those services.
  MusicCenter& CreateMusicCenter(engine::PrefStore* prefs = nullptr, engine::SecurePrefStore* secure = nullptr,
                                 std::filesystem::path dataDir = {});

  // Selection. SelectedMusic: the stored "SelectedMusic", else newPlayerMusicName. Setting a
  // different song costs one unit of the offline allowance; the value is stored either way.
  std::string SelectedMusic() const;
  void SetSelectedMusic(const std::string& value);
  const std::string& NewPlayerMusic() const { return newPlayerMusicName; }
  void SetNewPlayerMusic(const std::string& value) { newPlayerMusicName = value; }

  // The song list: the default handler and the remote one (key "music_list").
  void SetMusicList();
  void SetMusicList(const std::string& text);

  // ALL on devices; userCountry is then the empty text.
  CountryID UserCountryId();
  // Setting either updates scale = min(width / 1080, height / 2359, 1).
  void SetScreenWidth(float value);
  void SetScreenHeight(float value);

  // Start-up (game_manager_startup.cpp): services, the wait for the SDK login and the
  // blocked-word list, the network rules and the remote configuration.
  using TextHandler = std::function<void(const std::string&)>;
  void init();
  engine::Routine LoadScene(std::string name);
  // checkLoginTime > 0, or the device reports the internet reachable.
  bool SimpleCheckNet();
  bool BeginCheckNetInLoadingMusic() { return SimpleCheckNet(); }
  // The SDK's remote configuration, answered within kRemoteConfigLimit_sec; then ParseRemoteStr.
  static constexpr float kRemoteConfigLimit_sec = 3.0f;
  void GetRemoteInfo(const std::string& key, TextHandler success, std::function<void()> OnDefault);
  static void ParseRemoteStr(const std::string& json, const std::string& key, const TextHandler& success,
                             const std::function<void()>& OnDefault);
  // Sent to the background: a returning player's leaderboard record is uploaded. The window's
  // background and foreground changes call it.
  void OnApplicationPause(bool paused);

 protected:
  void start() override;
  void on_destroy() override;

 private:
  engine::UiInput* input_ = nullptr;
  engine::Listeners<engine::InputEvent::AppState>::Id appListener_{};
  engine::PrefStore& prefs() const;
  void UpdateScale();
};

}  // namespace cadenza
