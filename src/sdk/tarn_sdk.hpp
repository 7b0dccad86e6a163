#pragma once
// The Tarn channel (this build's own): the publisher layer is ours. Adverts are house adverts
// (house_ads.hpp) on persistent nodes, analytics go to the JSON-lines log (analytics_log.hpp),
// remote configuration is fetched from the setting "remote_config_url" when set. Native icon
// adverts, HTTP, toasts and settings screens keep the BaseSdk defaults unless noted.
#include <memory>

#include "engine/core/node.hpp"
#include "src/sdk/analytics_log.hpp"
#include "src/sdk/base_sdk.hpp"

namespace cadenza {

class HouseAds;

class TarnSdk : public BaseSdk {
 public:
  void OnCreate() override;
  void InitSdk(SdkAction success, SdkAction fail) override;
  void Login(SdkAction success, SdkAction fail) override;

  bool HasVideo() override;
  void ShowVideo(const std::string& sceneName, SdkAction success, SdkAction fail) override;
  bool HasInters() override;
  void ShowInters(const std::string& sceneName, SdkAction onClose) override;
  void ShowBanner(BannerType bannerType) override;
  void HideBanner() override;
  // Native icons are drawn by the house layer when the setting house_ad_native_icon is on.
  bool GetNativeIconFlag() override;
  void ShowNativeIcon(const std::string& scene, float spx, float spy) override;
  void HideNativeIcon() override;
  void ShowNativeAd(const std::string& scene) override;
  void HideNativeAd() override;
  void ShowFloatIcon(float spx, float spy) override;
  void HideFloatIcon() override;
  void ShowExitRetention(SdkAction onStay) override;
  void ExitGame() override;
  void ShowGameCounsel() override;
  void ShowMoreGames() override;
  bool GetSpecialGameSwitch() override;

  void Track(const std::string& eventName, const KVItems& items, EventLevel level) override;
  void TrackUserProperty(const KVItems& items) override;
  void RequestRemoteConfig(std::function<void(const std::string&)> complete) override;

  ChannelName GetChannelName() override;

  HouseAds* house() const;
  AnalyticsLog* analytics() const { return analytics_.get(); }

 private:
  HouseAds& EnsureHouse();
  std::unique_ptr<AnalyticsLog> analytics_;
  engine::NodeRef houseNode_;
};

}  // namespace cadenza
