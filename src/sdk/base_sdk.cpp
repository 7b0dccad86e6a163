/*
 * Supplies the fallback behaviour of a channel SDK: most calls just log that they do nothing, and
 * queries answer false or Unknown. Where a caller may be waiting for an outcome, the callback is
 * usually run at once, before the method returns, so the game flow can continue. HttpGet and
 * ShowToast do real work by handing it to the facade's client and the built-in toast, and IsSeaApp
 * computes its answer.
 */
#include "src/sdk/base_sdk.hpp"

#include <fmt/format.h>

#include "src/sdk/app_config.hpp"
#include "src/sdk/sdk_bindings.hpp"
#include "src/sdk/sdk_http_client.hpp"
#include "src/sdk/zorva_sdk.hpp"

namespace cadenza {

namespace {
void log(const std::string& s) { ZorvaSdk::Log(s); }
std::string headers_text(const engine::HttpHeaders& headers) {
  // Starting from an object makes an empty header list print as "{}"; a default json value would
  // print "null".
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : headers) j[k] = v;
  return j.dump();
}
}  // namespace

// Neither callback is run, so a caller must not wait for an answer from this version.
void BaseSdk::Login(SdkAction, SdkAction) { log("[BaseSdk] Login 空实现！"); }

bool BaseSdk::HasVideo() {
  log("[BaseSdk] HasVideo 默认返回:false");
  return false;
}

void BaseSdk::ShowVideo(const std::string& sceneName, SdkAction, SdkAction fail) {
  log("[BaseSdk] ShowVideo 空实现！sceneName：" + sceneName + " 触发失败回调");
  // Matches HasVideo's false: the request ends in failure and the unnamed success callback is
  // dropped, so no reward is given.
  if (fail) fail();
}

bool BaseSdk::HasInters() {
  log("[BaseSdk] HasInters 默认返回:false");
  return false;
}

void BaseSdk::ShowInters(const std::string& sceneName, SdkAction onClose) {
  log("[BaseSdk] ShowInters  空实现！ sceneName：" + sceneName);
  log("[BaseSdk] ShowInters  触发onclose");
  // Reported as closed although nothing was shown, so code that resumes the game on close still
  // runs.
  if (onClose) onClose();
}

void BaseSdk::ShowBanner(BannerType bannerType) {
  log(fmt::format("[BaseSdk] ShowBanner  空实现！ bannerType：{}", ToString(bannerType)));
}
void BaseSdk::HideBanner() { log("[BaseSdk] HideBanner  空实现！"); }

bool BaseSdk::GetNativeIconFlag() {
  log("[BaseSdk] GetNativeIconFlag 默认返回false");
  return false;
}
void BaseSdk::ShowNativeIcon(const std::string& scene, float spx, float spy) {
  log(fmt::format("[BaseSdk] ShowNativeIcon 空实现！scene:{} spx:{}  spy:{}", scene, spx, spy));
}
void BaseSdk::HideNativeIcon() { log("[BaseSdk] HideNativeIcon 空实现！"); }

void BaseSdk::ShowNativeAd(const std::string& scene) { log("[BaseSdk] ShowNativeAd 空实现！scene:" + scene); }
void BaseSdk::HideNativeAd() { log("[BaseSdk] HideNativeAd 空实现！"); }
void BaseSdk::ShowFloatIcon(float spx, float spy) {
  log(fmt::format("[BaseSdk] ShowFloatIcon 空实现！spx:{}  spy:{}", spx, spy));
}
void BaseSdk::HideFloatIcon() { log("[BaseSdk] HideFloatIcon 空实现！"); }
void BaseSdk::ShowExitRetention(SdkAction onStay) {
  log("[BaseSdk] ShowExitRetention 空实现！");
  // With no dialog to show, the player is taken to have chosen to stay.
  if (onStay) onStay();
}
void BaseSdk::ExitGame() { log("[BaseSdk] ExitGame 空实现！"); }
void BaseSdk::ShowGameCounsel() { log("[BaseSdk] ShowGameCounsel 空实现！"); }
void BaseSdk::ShowMoreGames() { log("[BaseSdk] ShowMoreGames 空实现！"); }
bool BaseSdk::GetSpecialGameSwitch() {
  log("[BaseSdk] GetSpecialGameSwitch 默认返回false");
  return false;
}
void BaseSdk::ShareApp(std::function<void(bool)> result) {
  log("[BaseSdk] ShareApp 空实现！");
  // Sharing is reported as not done.
  if (result) result(false);
}

void BaseSdk::Track(const std::string& eventName, const KVItems& items, EventLevel level) {
  log(fmt::format("[BaseSdk] Track  未实现！ eventName：{} items：{} level：{}", eventName, items.ToJson(),
                  ToString(level)));
}

void BaseSdk::TrackUserProperty(const KVItems& items) {
  log("[BaseSdk] TrackUserProperty  未实现！  items：" + items.ToJson());
}

void BaseSdk::RequestRemoteConfig(std::function<void(const std::string&)> complete) {
  log("[BaseSdk] RequestRemoteConfig  不支持！ 返回空");
  // Empty text stands for "no remote config"; callers have to accept it as an answer.
  if (complete) complete("");
}

void BaseSdk::HttpGet(const std::string& url, std::function<void(const HttpGetResult&)> success,
                      std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers,
                      float timeOut) {
  log(fmt::format("[BaseSdk] HttpGet url:{} header:{}", url, headers_text(headers)));
  // The callbacks are moved into the client, so they must not be used after this call. Without a
  // facade the request fails immediately with a message, and `success` is never run.
  if (facade) {
    facade->HttpClient().Get(url, std::move(success), std::move(fail), headers, timeOut);
  } else if (fail) {
    fail("no SDK HTTP client");
  }
}

void BaseSdk::OpenWifiSettings() { log("[BaseSdk] OpenWifiSettings 空实现!"); }

std::int32_t BaseSdk::ShowToast(const std::string& text, bool blocksRaycasts, float duration) {
  log(fmt::format("[BaseSdk] ShowToast text:{} duration:{}", text, duration));
  // The return value comes from the built-in toast and is passed on unchanged.
  return ZorvaSdk::ShowBuiltInToast(text, blocksRaycasts, duration);
}

ChannelName BaseSdk::GetChannelName() {
  log("[BaseSdk] GetChannelName 未实现！  默认返回:Unknown");
  return ChannelName::Unknown;
}

// Combines the configured channel, read anew on each call, with the name from GetChannelName,
// which is Unknown in this class.
bool BaseSdk::IsSeaApp() { return SeaAppTest(AppConfig::CHANNEL(), GetChannelName()); }

}  // namespace cadenza
