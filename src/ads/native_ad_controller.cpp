/*
 * Decides where the icon advert goes and asks RLAdsManager to show it there. Activation uses the
 * cached position at once, or fetches it and shows the advert when the reply comes; a missing SDK
 * or address, a failed request or an unusable reply falls back to a position worked out from the
 * anchors. Deactivation hides the advert and makes late replies stale through the generation
 * counter.
 */
#include "src/ads/native_ad_controller.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/storage/settings.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/ads/rl_ads_manager.hpp"
#include "src/blocked_words/blocked_words_controller.hpp"
#include "src/sdk/zorva_sdk.hpp"

namespace cadenza {

std::string NativeAdController::PosURL() {
  std::string url = engine::Settings::current().get_string("native_pos_url", "");
  if (!url.empty()) return url;
  std::string base = WebBaseUrl();
  return base.empty() ? std::string() : base + "/Pos.json";
}

std::optional<NativePos> NativeAdController::ParsePos(const std::string& text) {
  // With exceptions turned off, malformed text gives a discarded value, which is_object() rejects,
  // so a bad reply does not throw.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("PosX") || !j.contains("PosY") || !j["PosX"].is_number() ||
      !j["PosY"].is_number())
    return std::nullopt;
  NativePos p{j["PosX"].get<float>(), j["PosY"].get<float>()};
  // A number such as 1e39 fits a double but becomes infinity as a float.
  if (!std::isfinite(p.PosX) || !std::isfinite(p.PosY)) return std::nullopt;
  return p;
}

NativePos NativeAdController::ComputedPos() const {
  if (!LeftTop || !RightDown) return {};
  engine::Vec2 own = engine::rect_transform_of(node()).position();
  engine::Vec2 lt = engine::rect_transform_of(*LeftTop.get()).position();
  engine::Vec2 rd = engine::rect_transform_of(*RightDown.get()).position();
  // Example: own (-200, 300) between (-400, 800) and (400, -800) gives w 800 and h 1600, so PosX
  // is 0.25 and PosY is 1 - 0.1875 = 0.8125. An axis without extent yields 0 instead of a division
  // by zero.
  float w = std::fabs(rd.x - lt.x);
  float h = std::fabs(rd.y - lt.y);
  NativePos p;
  p.PosX = w > 0.0f ? std::fabs(own.x / w) : 0.0f;
  p.PosY = h > 0.0f ? 1.0f - std::fabs(own.y / h) : 0.0f;
  return p;
}

void NativeAdController::on_enable() {
  int gen = ++generation_;
  if (Pos) {
    Show(true);
    return;
  }
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  std::string url = PosURL();
  if (!sdk || url.empty()) {
    spdlog::info("格子坐标获取失败: {}", url.empty() ? "no address" : "no SDK");
    Show(false);
    return;
  }
  engine::NodeRef self = node().ref();
  // self must be tested first: once the node is gone, generation_ can no longer be read through
  // this. Disabling and enabling again during the wait changes the generation, so the older
  // request's reply is ignored.
  auto live = [this, self, gen] { return self && generation_ == gen && active_and_enabled(); };
  sdk->HttpGet(
      url,
      [this, live](const HttpGetResult& r) {
        if (!live()) return;
        if (auto p = ParsePos(r.Data)) {
          Pos = p;
          Show(true);
        } else {
          spdlog::info("格子坐标获取失败: {}", "Pos.json is not a position");
          Show(false);
        }
      },
      [this, live](const std::string& error) {
        if (!live()) return;
        spdlog::info("格子坐标获取失败: {}", error);
        // Pos is left unset here, so the next activation tries the download again.
        Show(false);
      },
      {}, kFetchTimeoutSec);
}

void NativeAdController::Show(bool cached) {
  NativePos p = cached && Pos ? *Pos : ComputedPos();
  if (RLAdsManager* ads = RLAdsManager::Instance()) ads->TryShowNative(kScene, p.PosX, p.PosY);
}

void NativeAdController::on_disable() {
  ++generation_;
  if (RLAdsManager* ads = RLAdsManager::Instance()) ads->HideNative();
}

}  // namespace cadenza
