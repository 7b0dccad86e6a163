/*
 * Runs the panel around a rewarded advert. Create builds the nodes, and ShowPanel records the kind
 * of reward and gives LoadAds three callbacks, for a played video, a failed one and no advert.
 * They end in SetPlayAd, OnFail and NoAdFailInPlay, which act on playAdType through the play
 * screen's hooks. The notice is a small timed animation driven by update while doFailInPlay is
 * set.
 */
#include "src/ads/ad.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/ads/load_ads.hpp"
#include "src/localisation/set_text_str.hpp"

namespace cadenza {

namespace {
constexpr const char* kScene = "game_play";
}

Ad& Ad::Create(engine::Node& parent) {
  engine::Node& n = parent.add_child("AdPanel");
  n.add_component<engine::RectTransform>();
  n.add_component<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.5f};
  engine::Node& alert = n.add_child("NoAdAlert");
  auto& art = alert.add_component<engine::RectTransform>();
  art.set_size_delta({900, 140});
  alert.add_component<engine::CanvasGroup>().alpha = 0.0f;
  alert.add_component<engine::Image>().color = {0.1f, 0.1f, 0.1f, 0.9f};
  engine::Node& t = alert.add_child("Text");
  auto& trt = t.add_component<engine::RectTransform>();
  trt.set_anchors({0, 0}, {1, 1});
  trt.set_size_delta({0, 0});
  auto& text = t.add_component<engine::Text>();
  text.alignment = engine::TextAnchor::MiddleCenter;
  text.font_size = 44;
  text.best_fit = true;
  text.best_fit_min = 24;
  text.best_fit_max = 44;
  text.raycast_target = false;
  SetTextStr::Bind(text, "No video available");
  // Added last; awake does not use noadAlert, so it can be assigned afterwards. The hooks are
  // still empty here, which is why each one is tested before it is called.
  Ad& ad = n.add_component<Ad>();
  ad.noadAlert = alert.ref();
  return ad;
}

void Ad::awake() {
  instance = this;
  panel = node().ref();
  // Full screen, whatever the parent's size.
  engine::Rect screen = engine::Canvas::default_root_rect();
  auto& rt = engine::rect_transform_of(node());
  rt.set_size_delta({screen.width, screen.height});
  // The panel starts hidden and stays so until ShowPanel activates it.
  node().set_active(false);
}

// A notice cut short by hiding the panel must not block the next one.
void Ad::on_disable() {
  if (!doFailInPlay) return;
  doFailInPlay = false;
  if (noadAlert) {
    engine::rect_transform_of(*noadAlert.get()).set_local_position({0, 0});
    if (auto* g = noadAlert->get_component<engine::CanvasGroup>()) g->alpha = 0.0f;
  }
}

void Ad::on_destroy() {
  // Another panel's awake may already have taken over `instance`; only the current holder clears
  // it.
  if (instance == this) instance = nullptr;
}

void Ad::ShowPanel(const std::string& type) {
  playAdType = type;
  if (panel) panel->set_active(true);
  // The page and the facade outlive this scene's panel: every callback checks it is still there.
  engine::NodeRef self = node().ref();
  LoadAds::Instance()->OpenLoadAdPage(
      kScene,
      [this, self] {
        if (self) SetPlayAd();
      },
      [this, self] {
        if (self) OnFail();
      },
      [this, self] {
        if (self) NoAdFailInPlay();
      });
}

void Ad::ShowPanel(const std::string& type, engine::Node& btn) {
  // Stored before the page opens, so that SetPlayAd finds the button when the reward arrives.
  addLifeBtn = btn.ref();
  ShowPanel(type);
}

void Ad::OnFail() {
  HidePanel();
  // The revive offer's countdown was paused for the advert: let it run on.
  if (playAdType == "sliders" && hooks.SetReviveCountdownSpeed) hooks.SetReviveCountdownSpeed(1.0f);
}

// The branch follows the type given to the latest ShowPanel. An unknown type grants nothing and is
// logged, but the panel is hidden all the same so that it does not stay over the game.
void Ad::SetPlayAd() {
  if (playAdType == "sliders") {
    if (hooks.HideMissPanel) hooks.HideMissPanel();
    if (hooks.Continue) hooks.Continue();
  } else if (playAdType == "life") {
    if (addLifeBtn) addLifeBtn->set_active(false);
    if (hooks.AddLife) hooks.AddLife();
  } else {
    spdlog::warn("advert reward of unknown kind: {}", playAdType);
  }
  HidePanel();
}

void Ad::HidePanel() {
  if (panel) panel->set_active(false);
}

void Ad::LeaveGame() {
  HidePanel();
  // isCanRotate is true only while the page is waiting. Closing it with no action discards its
  // pending callbacks, so leaving neither starts a video nor runs the notice.
  if (LoadAds* page = LoadAds::Instance(); page && page->isCanRotate) page->CloseLoadAdPage(nullptr);
}

void Ad::NoAdFailInPlay() {
  // Restarting would set the clock back to zero and hold the panel open longer.
  if (doFailInPlay) return;
  doFailInPlay = true;
  if (playAdType == "sliders") {
    if (hooks.SetReviveCountdownSpeed) hooks.SetReviveCountdownSpeed(1.0f);
    if (hooks.HideMissPanel) hooks.HideMissPanel();
  }
  noticeTime_ = 0.0f;
  // Remembers the current frame so that update skips it; otherwise the dt of a frame already under
  // way would be counted as notice time.
  noticeFrame_ = engine::Engine::exists() ? engine::Engine::get().time().frame : 0;
  if (noadAlert) {
    engine::rect_transform_of(*noadAlert.get()).set_local_position({0, 0});
    if (auto* g = noadAlert->get_component<engine::CanvasGroup>()) g->alpha = 0.0f;
  }
}

void Ad::update(float dt) {
  if (!doFailInPlay) return;
  if (engine::Engine::get().time().frame == noticeFrame_) return;
  noticeTime_ += dt;
  if (noadAlert) {
    auto& rt = engine::rect_transform_of(*noadAlert.get());
    auto* g = noadAlert->get_component<engine::CanvasGroup>();
    if (noticeTime_ < kNoticeMoveSec) {
      float rise = kNoticeRise * engine::Canvas::default_root_rect().height;
      rt.set_local_position({0, rise * noticeTime_ / kNoticeMoveSec});
      if (g) g->alpha = std::min(1.0f, noticeTime_ / kNoticeFadeSec);
    } else {
      rt.set_local_position({0, 0});
      if (g) g->alpha = 0.0f;
    }
  }
  // Tested outside the noadAlert check, so the panel still closes and the flag still clears when
  // the notice node is gone.
  if (noticeTime_ >= kNoticeHideSec) {
    HidePanel();
    doFailInPlay = false;
  }
}

}  // namespace cadenza
