/*
 * Answers the facade's calls for this channel: adverts go to the HouseAds component, events to the
 * analytics log, and login to TarnPublisher. Advert results return through facade, which holds the
 * caller's callbacks; the ones passed in here are used only when facade is null. OnCreate has to
 * run before tracking for anything to reach the analytics log, while the HouseAds node is made on
 * first need.
 */
#include "src/sdk/tarn_sdk.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"
#include "src/sdk/house_ads.hpp"
#include "src/sdk/tarn_publisher.hpp"
#include "src/sdk/zorva_sdk.hpp"

namespace cadenza {

namespace {
constexpr float kRemoteConfigFetchSec = 10.0f;
void log(const std::string& s) { ZorvaSdk::Log("[TarnSdk] " + s); }
}  // namespace

void TarnSdk::OnCreate() {
  if (AnalyticsLog::EnabledBySettings())
    analytics_ = std::make_unique<AnalyticsLog>(AnalyticsLog::DefaultPath(engine::DataDir::current()));
}

HouseAds* TarnSdk::house() const { return houseNode_ ? houseNode_->get_component<HouseAds>() : nullptr; }

// Finds the component through the node reference, so if the node has been destroyed a new one is
// built and initialised.
HouseAds& TarnSdk::EnsureHouse() {
  if (HouseAds* h = house()) return *h;
  engine::Node& n = engine::Engine::get().persistent().create("HouseAds");
  auto& h = n.add_component<HouseAds>();
  h.Init();
  houseNode_ = n.ref();
  return h;
}

void TarnSdk::InitSdk(SdkAction success, SdkAction) {
  EnsureHouse();
  log("InitSdk 成功");
  // Publisher listeners hear of the initialisation before success runs, and success may go
  // straight on to Login.
  TarnPublisher::Instance().ReportInit(true);
  if (success) success();
}

void TarnSdk::Login(SdkAction success, SdkAction) {
  log("Login 成功");
  // While these listeners run, ZorvaManager::IsLogin is still false on a first login, because
  // success sets it afterwards.
  TarnPublisher::Instance().ReportLogin(true);
  if (success) success();
}

// Adverts: results go back through the facade's entry points, as a native SDK's would.

bool TarnSdk::HasVideo() { return EnsureHouse().VideoReady(); }

void TarnSdk::ShowVideo(const std::string& sceneName, SdkAction success, SdkAction fail) {
  // One result takes one path: calling success here as well as the facade would run the caller's
  // callback twice, as the facade keeps copies.
  auto report = [this, success, fail](bool completed) {
    if (facade) {
      facade->OnRewardVideoCallBack(completed);
    } else if (completed) {
      if (success) success();
    } else if (fail) {
      fail();
    }
  };
  // A refused request is answered as a failure before ShowVideo returns, so the facade has to
  // store its callbacks before calling in.
  if (!EnsureHouse().ShowVideo(sceneName, report)) {
    log("ShowVideo 无可用视频 sceneName：" + sceneName);
    report(false);
  }
}

bool TarnSdk::HasInters() { return EnsureHouse().IntersReady(); }

void TarnSdk::ShowInters(const std::string& sceneName, SdkAction onClose) {
  auto closed = [this, onClose] {
    if (facade)
      facade->OnExtraCallBack(CallBackCode::IntersOnClose, "");
    else if (onClose)
      onClose();
  };
  // With no advert to show, the close is reported at once, so a caller that continues on close is
  // not left waiting.
  if (!EnsureHouse().ShowInters(sceneName, closed)) {
    log("ShowInters 无可用插屏 sceneName：" + sceneName);
    closed();
  }
}

void TarnSdk::ShowBanner(BannerType bannerType) { EnsureHouse().ShowBanner(bannerType); }
void TarnSdk::HideBanner() { EnsureHouse().HideBanner(); }

bool TarnSdk::GetNativeIconFlag() {
  if (!EnsureHouse().NativeIconEnabled()) return BaseSdk::GetNativeIconFlag();
  return true;
}
void TarnSdk::ShowNativeIcon(const std::string& scene, float spx, float spy) {
  if (!EnsureHouse().NativeIconEnabled()) return BaseSdk::ShowNativeIcon(scene, spx, spy);
  EnsureHouse().ShowIcon("HouseNativeIcon", spx, spy);
}
void TarnSdk::HideNativeIcon() {
  if (!EnsureHouse().NativeIconEnabled()) return BaseSdk::HideNativeIcon();
  EnsureHouse().HideIcon("HouseNativeIcon");
}

void TarnSdk::ShowNativeAd(const std::string& scene) { EnsureHouse().ShowNativeBig(scene, nullptr); }
void TarnSdk::HideNativeAd() {
  // The overlay is closed only if it shows a big native advert; one of another kind stays open.
  if (auto* ov = EnsureHouse().overlay(); ov && ov->kind() == HouseAdOverlay::Kind::NativeBig) ov->Close();
}
void TarnSdk::ShowFloatIcon(float spx, float spy) { EnsureHouse().ShowIcon("HouseFloatIcon", spx, spy); }
void TarnSdk::HideFloatIcon() { EnsureHouse().HideIcon("HouseFloatIcon"); }

void TarnSdk::ShowExitRetention(SdkAction onStay) {
  ZorvaSdk::ShowBuiltInToast("再玩一首吧！", false, 2.0f);
  if (onStay) onStay();
}

void TarnSdk::ExitGame() {
  log("ExitGame");
  if (engine::Engine::exists()) engine::Engine::get().request_quit();
}

void TarnSdk::ShowGameCounsel() {
  ZorvaSdk::ShowBuiltInToast("抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。"
                             "合理安排时间，享受健康生活。",
                             false, 4.0f);
}

void TarnSdk::ShowMoreGames() { ZorvaSdk::ShowBuiltInToast("更多游戏敬请期待", false, 2.0f); }

bool TarnSdk::GetSpecialGameSwitch() { return engine::Settings::current().get_bool("tarn_special_game_switch", false); }

// Analytics.

void TarnSdk::Track(const std::string& eventName, const KVItems& items, EventLevel level) {
  log(fmt::format("Track eventName：{} items：{} level：{}", eventName, items.ToJson(), ToString(level)));
  if (analytics_) analytics_->WriteEvent(eventName, items, level);
}

void TarnSdk::TrackUserProperty(const KVItems& items) {
  log("TrackUserProperty items：" + items.ToJson());
  if (analytics_) analytics_->WriteUserProperty(items);
}

// Remote configuration: the publisher's configuration document, when the build names one.

void TarnSdk::RequestRemoteConfig(std::function<void(const std::string&)> complete) {
  std::string url = engine::Settings::current().get_string("remote_config_url", "");
  if (url.empty() || !engine::WebClient::exists()) return BaseSdk::RequestRemoteConfig(std::move(complete));
  // The 10 second fetch limit is separate from the facade's timeOut; a reply that comes after that
  // timer has fired is dropped by the facade.
  engine::WebClient::get().get(url, {}, kRemoteConfigFetchSec).on_done(
      [complete = std::move(complete)](const engine::Result<engine::WebResponse>& r) {
        // A failed fetch is delivered as empty text, the same answer the facade gives on a
        // timeout.
        if (!r.ok()) {
          spdlog::warn("[TarnSdk] remote configuration not fetched: {}", r.error().message);
          if (complete) complete("");
          return;
        }
        if (complete) complete(r.value().body);
      });
}

ChannelName TarnSdk::GetChannelName() {
  std::string name = engine::Settings::current().get_string("tarn_channel_name", "Vestrian");
  // A name that matches no member gives Unknown and a warning, not the default Vestrian.
  if (auto c = ChannelNameFromName(name)) return *c;
  spdlog::warn("tarn_channel_name {} is no channel name; Unknown", name);
  return ChannelName::Unknown;
}

}  // namespace cadenza
