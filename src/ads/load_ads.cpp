/*
 * Shows a waiting page while polling the SDK for a rewarded video. OpenLoadAdPage stores the
 * callbacks and sets isCanRotate, which lets update spin the circles and poll every `waittime`.
 * The wait ends when a video is ready, or after kMaxPolls polls with an interstitial if there is
 * one and then the no-advert callback. Both ends go through CloseLoadAdPage, which resets the page
 * before running the action it is given.
 */
#include "src/ads/load_ads.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/sdk/zorva_sdk.hpp"

namespace cadenza {

// Built on first use under the engine's persistent root, then reused. Null when there is no page
// yet and no engine to hold one.
LoadAds* LoadAds::Instance() {
  if (instance) return instance;
  if (!engine::Engine::exists()) return nullptr;
  instance = &engine::Engine::get().persistent().create("LoadAds").add_component<LoadAds>();
  return instance;
}

namespace {
constexpr int kSortOrder = 1300;  // above the screens, below the house adverts it leads to

// Anchors at the parent's opposite corners with no extra size make the node fill its parent.
engine::RectTransform& stretch(engine::Node& n) {
  auto& rt = n.add_component<engine::RectTransform>();
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  return rt;
}
}  // namespace

void LoadAds::awake() {
  engine::Node& root = node();
  root.add_component<engine::Canvas>().sort_order = kSortOrder;
  stretch(root);
  engine::Node& page = root.add_child("Canvas");
  stretch(page);
  canvasGroup = &page.add_component<engine::CanvasGroup>();
  page.add_component<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.6f};
  auto circle = [&](const char* name, float size, engine::Color c) {
    engine::Node& n = page.add_child(name);
    auto& rt = n.add_component<engine::RectTransform>();
    rt.set_size_delta({size, size});
    rt.set_anchored_position({0, 120});
    auto& img = n.add_component<engine::Image>();
    img.color = c;
    img.raycast_target = false;
    return &rt;
  };
  load_circle_Out = circle("Out", 220.0f, {1, 1, 1, 0.35f});
  load_circle_Int = circle("Int", 150.0f, {1, 1, 1, 0.7f});
  engine::Node& t = page.add_child("Text");
  auto& trt = t.add_component<engine::RectTransform>();
  trt.set_size_delta({800, 100});
  trt.set_anchored_position({0, -80});
  load_text = &t.add_component<engine::Text>();
  load_text->font_size = 48;
  load_text->alignment = engine::TextAnchor::MiddleCenter;
  load_text->raycast_target = false;
  // The page is built once and then shown or hidden through these two values; while hidden it must
  // not swallow touches.
  canvasGroup->alpha = 0.0f;
  canvasGroup->blocks_raycasts = false;
}

// Opening again while a wait is running replaces its callbacks without calling them and starts the
// count afresh.
void LoadAds::OpenLoadAdPage(const std::string& ad_scene_name, SdkAction success, SdkAction fail, SdkAction noads_) {
  canvasGroup->alpha = 1.0f;
  canvasGroup->blocks_raycasts = true;
  sceneName = ad_scene_name;
  successAction = std::move(success);
  failAction_ = std::move(fail);
  noads = std::move(noads_);
  deltTime = 0.0f;
  count = 0;
  // Captures copies, so the video's callbacks do not depend on the page's fields, which a later
  // opening overwrites. Without an SDK at this point the advert counts as failed.
  load_ad = [scene = sceneName, ok = successAction, bad = failAction_] {
    ZorvaSdk* sdk = ZorvaSdk::Instance();
    if (!sdk) {
      if (bad) bad();
      return;
    }
    sdk->ShowVideo(
        scene,
        [ok] {
          spdlog::info("播放视频广告成功");
          if (ok) ok();
        },
        [bad] {
          spdlog::info("播放视频广告失败");
          if (bad) bad();
        });
  };
  isCanRotate = true;
}

// `action` is taken by value because callers pass load_ad itself, which is cleared here. It runs
// last, so an action that opens the page again is not undone by the closing steps.
void LoadAds::CloseLoadAdPage(SdkAction action) {
  canvasGroup->alpha = 0.0f;
  canvasGroup->blocks_raycasts = false;
  isCanRotate = false;
  load_ad = nullptr;
  noads = nullptr;
  if (action) action();
}

void LoadAds::update(float dt) {
  if (!isCanRotate) return;
  // Per frame, not per second: the page spins at the frame rate.
  load_circle_Int->set_rotation_deg(load_circle_Int->rotation_deg() - 0.5f);
  load_circle_Out->set_rotation_deg(load_circle_Out->rotation_deg() + 1.0f);
  deltTime += dt;
  if (deltTime >= waittime) {
    deltTime = 0.0f;
    // Polls also drive the text below: count % 4 gives 0 to 3 dots, so the fourth poll starts
    // again with none.
    ++count;
    ZorvaSdk* sdk = ZorvaSdk::Instance();
    if (sdk && sdk->GetVideoFlag()) {
      CloseLoadAdPage(load_ad);
      return;
    }
    // A missing SDK still uses up polls, so the wait ends in that case too.
    if (count == kMaxPolls) {
      SdkAction none = noads;
      if (sdk && sdk->GetIntersFlag()) {
        std::string scene = sceneName;
        // The no-advert callback follows the ShowInters call directly, with no completion callback
        // passed, and runs even if the SDK has gone by then.
        CloseLoadAdPage([scene, none] {
          if (ZorvaSdk* s = ZorvaSdk::Instance()) s->ShowInters(scene, nullptr);
          if (none) none();
        });
      } else {
        CloseLoadAdPage(none);
      }
      return;
    }
  }
  // "Loading" in the player's language, and a dot more each poll.
  SetTextStr::Bind(*load_text, "加载中", std::string(static_cast<std::size_t>(count % 4), '.'));
}

}  // namespace cadenza
