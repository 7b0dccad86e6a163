/*
 * Draws full-screen countdown adverts, banners and icons that promote songs of the content pack.
 * Init reads the settings and promos and starts the load wait; ShowVideo and ShowInters refuse
 * until that wait has passed with no overlay up. Open builds an overlay on its own persistent
 * node, which counts down until Finish ends it and reports back; the service then clears its
 * pointers and restarts the wait before the caller's callback runs. Overlays, banners and icons
 * share one song rotation.
 */
#include "src/sdk/house_ads.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace cadenza {

namespace {

constexpr int kOverlaySortOrder = 1500;
constexpr int kPromoSortOrder = 1400;
constexpr float kCoverPx = 384.0f;  // covers of the pack are drawn at this size

engine::RectTransform& stretch(engine::Node& n) {
  auto& rt = n.add_component<engine::RectTransform>();
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  return rt;
}

// Both anchors sit on one point, so the size delta is the node's actual size rather than a margin,
// and pos is an offset from that point.
engine::RectTransform& place(engine::Node& n, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
  auto& rt = n.add_component<engine::RectTransform>();
  rt.set_anchors(anchor, anchor);
  rt.set_anchored_position(pos);
  rt.set_size_delta(size);
  return rt;
}

engine::Text& label(engine::Node& parent, const std::string& name, const std::string& text, engine::Vec2 pos,
                    engine::Vec2 size, int fontSize) {
  engine::Node& n = parent.add_child(name);
  place(n, {0.5f, 0.5f}, pos, size);
  auto& t = n.add_component<engine::Text>(text);
  t.font_size = fontSize;
  t.alignment = engine::TextAnchor::MiddleCenter;
  // Text must not take taps: the X label covers the whole Close button and could otherwise
  // intercept the press meant for it.
  t.raycast_target = false;
  return t;
}

void cover(engine::Node& parent, const HousePromo& promo, engine::Vec2 pos, engine::Vec2 size) {
  engine::Node& n = parent.add_child("Cover");
  place(n, {0.5f, 0.5f}, pos, size);
  auto& img = n.add_component<engine::Image>();
  img.raycast_target = false;
  if (!promo.coverFile.empty())
    img.sprite = engine::Sprite::whole("file:" + promo.coverFile, kCoverPx, kCoverPx);
  else
    img.color = {0.3f, 0.3f, 0.45f, 1.0f};
}

}  // namespace

std::vector<HousePromo> LoadHousePromos() {
  std::vector<HousePromo> out;
  if (!engine::Assets::exists()) return out;
  const auto& pack = engine::Assets::get().pack();
  auto text = pack.load_resource("MusicLib/AllMusicInfo");
  if (!text) {
    spdlog::warn("house adverts: no catalogue in the content pack; generic adverts only");
    return out;
  }
  // With exceptions off, malformed text parses to a discarded value, which is not an array, so
  // broken JSON and a wrong top-level type both end in the warning below.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_array()) {
    spdlog::warn("house adverts: the catalogue is not a JSON array; generic adverts only");
    return out;
  }
  for (auto& e : j) {
    if (!e.is_object()) continue;
    HousePromo p;
    p.musicId = e.value("musicId", "");
    p.musicName = e.value("musicName", "");
    p.singerName = e.value("singerName", "");
    std::string coverRel = e.value("coverFile", "");
    if (p.musicName.empty()) continue;
    std::error_code ec;
    // The cover path is kept only when it has no ".." and the file exists; the error_code overload
    // turns a file system error into false instead of a throw. Otherwise coverFile stays empty and
    // cover() paints a plain colour.
    if (!coverRel.empty() && coverRel.find("..") == std::string::npos &&
        std::filesystem::exists(pack.web_dir() / coverRel, ec))
      p.coverFile = (pack.web_dir() / coverRel).string();
    out.push_back(std::move(p));
  }
  return out;
}

// One advert on screen.

void HouseAdOverlay::Setup(Kind kind, const HousePromo& promo, float durationSec, std::function<void(bool)> done) {
  kind_ = kind;
  remaining_ = durationSec;
  done_ = std::move(done);
  engine::Node& n = node();
  n.add_component<engine::Canvas>().sort_order = kOverlaySortOrder;
  stretch(n);
  // The backdrop takes every tap, so the game below cannot be played during the advert.
  n.add_component<engine::Image>().color = {0.04f, 0.04f, 0.09f, 0.96f};
  cover(n, promo, {0, 300}, {640, 640});
  label(n, "Title", promo.musicName, {0, -120}, {1000, 110}, 64);
  label(n, "Singer", promo.singerName, {0, -230}, {1000, 80}, 44);
  label(n, "Tagline", "Now playing in Cadenza", {0, -360}, {1000, 80}, 40);
  engine::Node& cd = n.add_child("Countdown");
  place(cd, {1, 1}, {-120, -120}, {160, 120});
  // Rounding up keeps the number at 1 until time runs out: 5.0 shows 5, 4.2 shows 5, 0.3 shows 1.
  countdown_ = &cd.add_component<engine::Text>(std::to_string(static_cast<int>(std::ceil(remaining_))));
  countdown_->font_size = 56;
  countdown_->alignment = engine::TextAnchor::MiddleCenter;
  countdown_->raycast_target = false;
  engine::Node& close = n.add_child("Close");
  place(close, {0, 1}, {120, -120}, {160, 120});
  auto& img = close.add_component<engine::Image>();
  img.color = {1, 1, 1, 0.25f};
  auto& btn = close.add_component<engine::Button>();
  btn.target_graphic = &img;
  btn.on_click.add([this] { Close(); });
  label(close, "Text", "X", {0, 0}, {160, 120}, 56);
}

void HouseAdOverlay::Close() { Finish(remaining_ <= 0.0f); }

void HouseAdOverlay::update(float dt) {
  if (finished_) return;
  remaining_ -= dt;
  if (remaining_ <= 0.0f) {
    Finish(true);
    return;
  }
  if (countdown_) countdown_->text = std::to_string(static_cast<int>(std::ceil(remaining_)));
}

// Both the countdown and Close() end here. The flag goes up before the callback, so a second call,
// even one made from inside the callback, returns at once and the result is reported a single
// time.
void HouseAdOverlay::Finish(bool completed) {
  if (finished_) return;
  finished_ = true;
  node().destroy();
  if (auto d = std::move(done_)) d(completed);
}

// The advert service.

void HouseAds::Init() {
  const auto& s = engine::Settings::current();
  video_ = s.get_bool("house_ad_video", true);
  inters_ = s.get_bool("house_ad_inters", true);
  nativeIcon_ = s.get_bool("house_ad_native_icon", true);
  videoSec_ = static_cast<float>(s.get_int("house_ad_video_sec", 5));
  intersSec_ = static_cast<float>(s.get_int("house_ad_inters_sec", 3));
  loadSec_ = static_cast<float>(s.get_int("house_ad_load_sec", 1));
  promos_ = LoadHousePromos();
  sinceClose_ = 0.0f;
  spdlog::info("house adverts: {} songs to promote, video {}, interstitial {}", promos_.size(), video_, inters_);
}

// The node reference guards the raw pointer: if the overlay's node was destroyed without Finish,
// this gives null instead of a dangling pointer.
HouseAdOverlay* HouseAds::overlay() const { return overlayNode_ ? overlay_ : nullptr; }

// With the default one-second load, an advert is refused 0.9 seconds after the last one closed and
// allowed from 1.0; update() adds time only while no overlay is up.
bool HouseAds::VideoReady() const { return video_ && !overlay() && sinceClose_ >= loadSec_; }
bool HouseAds::IntersReady() const { return inters_ && !overlay() && sinceClose_ >= loadSec_; }

void HouseAds::update(float dt) {
  if (!overlay()) sinceClose_ += dt;
}

// Rotates through the songs by remainder: with three promos, calls give 0, 1, 2, 0. The result
// refers into promos_, so it must not be held across another Init(); the static generic entry
// lasts for the whole program.
const HousePromo& HouseAds::NextPromo() {
  static const HousePromo generic{"", "Cadenza", "New songs every week", ""};
  if (promos_.empty()) return generic;
  const HousePromo& p = promos_[next_ % promos_.size()];
  ++next_;
  return p;
}

HouseAdOverlay* HouseAds::Open(HouseAdOverlay::Kind kind, float durationSec, std::function<void(bool)> done) {
  engine::Node& n = engine::Engine::get().persistent().create("HouseAdOverlay");
  auto& ov = n.add_component<HouseAdOverlay>();
  // The overlay hangs off the persistent root, so it can outlive this component. The reference
  // lets the callback skip the members of a service that is gone while still telling the caller.
  engine::NodeRef self = node().ref();
  ov.Setup(kind, NextPromo(), durationSec, [this, self, done = std::move(done)](bool completed) {
    if (self) {
      // State is reset before done runs, because done may open another advert (ShowNativeBig has
      // no load wait); resetting afterwards would wipe the new overlay's pointer.
      overlay_ = nullptr;
      overlayNode_ = {};
      sinceClose_ = 0.0f;
    }
    if (done) done(completed);
  });
  overlay_ = &ov;
  overlayNode_ = n.ref();
  return &ov;
}

bool HouseAds::ShowVideo(const std::string& sceneName, std::function<void(bool)> done) {
  if (!VideoReady()) return false;
  spdlog::info("house advert: rewarded video for {}", sceneName);
  Open(HouseAdOverlay::Kind::Video, videoSec_, std::move(done));
  return true;
}

bool HouseAds::ShowInters(const std::string& sceneName, std::function<void()> closed) {
  if (!IntersReady()) return false;
  spdlog::info("house advert: interstitial for {}", sceneName);
  Open(HouseAdOverlay::Kind::Inters, intersSec_, [closed = std::move(closed)](bool) {
    if (closed) closed();
  });
  return true;
}

bool HouseAds::ShowNativeBig(const std::string& sceneName, std::function<void()> closed) {
  if (overlay()) return false;
  spdlog::info("house advert: large native advert for {}", sceneName);
  Open(HouseAdOverlay::Kind::NativeBig, intersSec_, [closed = std::move(closed)](bool) {
    if (closed) closed();
  });
  return true;
}

engine::Node& HouseAds::Layer(int sortOrder, const std::string& name) {
  engine::Node& n = engine::Engine::get().persistent().create(name);
  n.add_component<engine::Canvas>().sort_order = sortOrder;
  stretch(n);
  return n;
}

void HouseAds::ShowBanner(BannerType type) {
  HideBanner();
  engine::Node& layer = Layer(kPromoSortOrder, "HouseBanner");
  engine::Node& strip = layer.add_child("Strip");
  float y = type == BannerType::Top ? 1.0f : 0.0f;
  auto& rt = strip.add_component<engine::RectTransform>();
  // Anchors and pivot share y, so the strip spans the width and grows inwards from its edge: 1
  // hangs it 180 units down from the top, 0 stands it on the bottom.
  rt.set_anchors({0, y}, {1, y});
  rt.set_pivot({0.5f, y});
  rt.set_size_delta({0, 180});
  rt.set_anchored_position({0, 0});
  strip.add_component<engine::Image>().color = {0.1f, 0.1f, 0.2f, 0.92f};
  const HousePromo& p = NextPromo();
  engine::Node& t = strip.add_child("Text");
  stretch(t);
  auto& text = t.add_component<engine::Text>(p.musicName + " - " + p.singerName);
  text.font_size = 44;
  text.alignment = engine::TextAnchor::MiddleCenter;
  text.raycast_target = false;
  banner_ = layer.ref();
}

void HouseAds::HideBanner() {
  if (banner_) banner_->destroy();
  banner_ = {};
}

void HouseAds::ShowIcon(const std::string& name, float x, float y) {
  HideIcon(name);
  engine::Node& layer = Layer(kPromoSortOrder, name);
  engine::Node& icon = layer.add_child("Icon");
  // Callers give y from the top of the screen; canvas y points up.
  place(icon, {x, 1.0f - y}, {0, 0}, {200, 200});
  icon.add_component<engine::Image>().color = {1, 1, 1, 1};
  cover(icon, NextPromo(), {0, 0}, {200, 200});
}

void HouseAds::HideIcon(const std::string& name) {
  if (!engine::Engine::exists()) return;
  // Each pass destroys the last live child of that name and searches again. Skipping destroyed
  // nodes is what ends the loop, as a destroyed node may still be listed under the root.
  for (;;) {
    engine::Node* n = nullptr;
    engine::Node& root = engine::Engine::get().persistent().root();
    for (std::size_t i = 0; i < root.child_count(); ++i)
      if (root.child(i)->name() == name && !root.child(i)->destroyed()) n = root.child(i);
    if (!n) break;
    n->destroy();
  }
}

void HouseAds::CloseAll() {
  // Going through Close() rather than destroying the node makes sure the caller waiting on the
  // advert still gets its callback.
  if (auto* ov = overlay()) ov->Close();
  HideBanner();
}

}  // namespace cadenza
