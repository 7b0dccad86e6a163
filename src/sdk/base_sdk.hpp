#pragma once
// The base of every channel implementation. Each operation has a harmless default (false, empty,
// a log line, or an immediate call of the failure or close callback), so a channel overrides
// only what its platform offers. Log lines go through ZorvaSdk::Log (debug flag). Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/net/web_client.hpp"
#include "src/sdk/sdk_types.hpp"

namespace cadenza {

class ZorvaSdk;

using SdkAction = std::function<void()>;

struct HttpGetResult {
  std::string Data;            // body as text
  engine::HttpHeaders Header_;
  std::int64_t StatusCode = 0;
};
struct HttpPostResult {
  std::string Data;
  engine::HttpHeaders Header_;
  std::int64_t StateCode = 0;
};

class BaseSdk {
 public:
  virtual ~BaseSdk() = default;

  // Set by the facade that created the channel; channels report results back through it.
  ZorvaSdk* facade = nullptr;

  // Life cycle.
  virtual void OnCreate() {}
  virtual void InitSdk(SdkAction success, SdkAction fail) = 0;
  virtual void Login(SdkAction success, SdkAction fail);

  // Rewarded video and interstitials.
  virtual bool HasVideo();
  virtual void ShowVideo(const std::string& sceneName, SdkAction success, SdkAction fail);
  virtual bool HasInters();
  virtual void ShowInters(const std::string& sceneName, SdkAction onClose);

  // Banners and native icon adverts (x, y: fractions of the screen, y from the top).
  virtual void ShowBanner(BannerType bannerType);
  virtual void HideBanner();
  virtual bool GetNativeIconFlag();
  virtual void ShowNativeIcon(const std::string& scene, float spx, float spy);
  virtual void HideNativeIcon();

  // Large native adverts, floating icons, exit and the publisher's extra entries.
  virtual void ShowNativeAd(const std::string& scene);
  virtual void HideNativeAd();
  virtual void ShowFloatIcon(float spx, float spy);
  virtual void HideFloatIcon();
  virtual void ShowExitRetention(SdkAction onStay);
  virtual void ExitGame();
  virtual void ShowGameCounsel();
  virtual void ShowMoreGames();
  virtual bool GetSpecialGameSwitch();
  virtual void ShareApp(std::function<void(bool)> result);

  // Analytics.
  virtual void Track(const std::string& eventName, const KVItems& items, EventLevel level);
  virtual void TrackUserProperty(const KVItems& items);

  // Remote configuration, HTTP, toasts and settings screens.
  virtual void RequestRemoteConfig(std::function<void(const std::string&)> complete);
  virtual void HttpGet(const std::string& url, std::function<void(const HttpGetResult&)> success,
                       std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers,
                       float timeOut);
  virtual void OpenWifiSettings();
  virtual std::int32_t ShowToast(const std::string& text, bool blocksRaycasts, float duration);

  // Channel identity.
  virtual ChannelName GetChannelName();
  // The sea-app test of the configured channel, unless a channel knows better.
  virtual bool IsSeaApp();
};

}  // namespace cadenza
