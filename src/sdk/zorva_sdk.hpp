#pragma once
// ZorvaSdk: the one facade the game calls for adverts, login, analytics, remote configuration
// and HTTP. At first use it reads the build's channel (AppConfig), creates the channel class
// bound to it (SdkBindings, DemoSdk for unbound channels) and forwards every operation to it.
// It lives on a persistent node named "ZorvaSdk". Main thread, except that Instance() may be
// called from any thread (creation is locked).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/ui/listeners.hpp"
#include "src/sdk/base_sdk.hpp"
#include "src/sdk/sdk_types.hpp"

namespace cadenza {

class SdkHttpClient;
class LocalHostCloudArchiveServer;

// Flat event array element: text, integer, float, bool, or missing.
using DotValue = std::variant<std::monostate, std::string, std::int32_t, float>;

class ZorvaSdk : public engine::Component {
 public:
  // The shared facade, created (and initialised) on first use; null without an engine.
  static ZorvaSdk* Instance();
  // Forgets the shared facade (tests, a new engine). The node goes with its engine.
  static void ResetInstance();

  // Writes "[ZORVA_VANTOR] " + text to the log while LOG_MODE is on.
  static void Log(const std::string& text);
  static inline bool LOG_MODE = false;
  static inline bool UserPropertyIsEnable = true;

  // Class-wide events.
  static engine::Listeners<>& OnVideoRewardSuccessEvent();
  static engine::Listeners<bool>& OnIOSPauseGameEvent();
  static engine::Listeners<>& OnCloudArchiveSyncBeginEvent();
  static engine::Listeners<>& OnCloudArchiveSyncEndEvent();

  // Life cycle and login.
  void InitSdk(SdkAction success, SdkAction fail);
  void Login(SdkAction success, SdkAction fail);

  // Adverts.
  bool GetVideoFlag();
  void ShowVideo(const std::string& sceneName, SdkAction success, SdkAction fail);
  bool GetIntersFlag();
  void ShowInters(const std::string& sceneName, SdkAction onClose);
  void ShowBanner(BannerType bannerType);
  void HideBanner();
  bool GetNativeIconFlag();
  void ShowNativeIcon(const std::string& scene, float x, float y);
  void HideNativeIcon();

  // Analytics. A missing string value is sent as the integer 1.
  void DotEvent(const std::string& eventName, const std::string& field, DotValue value, EventLevel level);
  // Flat array key, value, key, value...: a pair with a missing or empty key is skipped, a
  // trailing unpaired element ignored.
  void DoEventMultipleWithLevel(const std::string& eventName, EventLevel level, const std::vector<KVArg>& keyValues);
  static KVItems ItemsFromFlatArray(const std::vector<KVArg>& keyValues);
  void SetUserProperty(const KVItems& items);

  // Remote configuration: `complete` runs exactly once, with the channel's text or with "" when
  // the channel has not answered within timeOut seconds (frame time).
  void RequestRemoteConfig(std::function<void(const std::string&)> complete, float timeOut);

  // HTTP, toasts, settings screens.
  void HttpGet(const std::string& url, std::function<void(const HttpGetResult&)> success,
               std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers, float timeOut);
  void OpenWifiSettings();
  std::int32_t ShowToast(const std::string& text, bool blocksRaycasts, float duration);

  // Identity.
  ChannelName GetChannelName();
  std::string GetVersionCode();
  bool IsSeaApp();

  // Result entry points for channel implementations.
  void OnRewardVideoCallBack(bool success);
  void OnExtraCallBack(CallBackCode code, const std::string& data);

  // State.
  BaseSdk* sdk() const { return sdk_.get(); }
  AppChannel channel() const { return channel_; }
  SdkHttpClient& HttpClient();  // made on first use
  LocalHostCloudArchiveServer* ArchiveServer() const { return archiveServer_; }

  // The built-in toast (also used by channels that keep the default).
  static std::int32_t ShowBuiltInToast(const std::string& text, bool blocksRaycasts, float duration);

  // The folders searched for the debug switch file: the data folder and four levels above it.
  static bool DebugSwitchPresent(const std::filesystem::path& dataDir);

 ~ZorvaSdk() override;

 protected:
  void on_destroy() override;

 private:
  void Init();

  std::unique_ptr<BaseSdk> sdk_;
  AppChannel channel_ = AppChannel::Tarn;
  SdkAction videoSuccess, videoFail;
  SdkAction intersClose, interOnShow;
  SdkHttpClient* httpClient_ = nullptr;
  LocalHostCloudArchiveServer* archiveServer_ = nullptr;

  static inline ZorvaSdk* instance = nullptr;
  static inline std::recursive_mutex instanceLock;
};

}  // namespace cadenza
