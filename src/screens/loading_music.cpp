/*
 * Fills the wait between choosing a song and playing it: fetches the audio clip and the chart
 * while a bar advances, then loads "MainGame". start prepares the bar and calls BeginCheckNet,
 * which, given a network, requests both loads and starts a slow tween. update watches for both
 * results, then swaps in a quick tween whose completion calls Finish. Callbacks from loaders,
 * tweens and the button hold a weak reference to alive_, which on_destroy drops. The scene itself
 * is built in code at the end.
 */
#include "src/screens/loading_music.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/core/routine.hpp"
#include "engine/device/device.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

namespace {

constexpr int kSegments = 10;    // bar segments under "Background"
constexpr float kBarY = -700.0f; // below the middle of the screen
constexpr float kBarHeight = 36.0f;

std::string values_text(const LoadingMusicServices::Values& values) {
  std::string out;
  for (auto& [k, v] : values) out += (out.empty() ? "" : ", ") + k + "=" + v;
  return out;
}

}  // namespace

// Null without a game manager or without its music center, so callers have to test the result.
MusicCenter* LoadingMusic::Center() const {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->musicCenter.get() : nullptr;
}

// Falls back to the id when the song cannot be found, so failure events still name something.
std::string LoadingMusic::SongTitle() const {
  MusicCenter* c = Center();
  MusicInfo* info = c ? c->Find(musicId) : nullptr;
  return info ? info->musicName : musicId;
}

// The event is logged even when no Track service is set.
void LoadingMusic::Track(const std::string& event, const LoadingMusicServices::Values& values) {
  spdlog::info("event {}: {}", event, values_text(values));
  if (services.Track) services.Track(event, values);
}

void LoadingMusic::start() {
  Instance = this;
  if (ObjectPool* pool = engine::Engine::get().find_component<ObjectPool>()) pool->ClearPool();
  if (services.SetIfCanReturn) services.SetIfCanReturn(true);
  loadingOk = false;
  loadingTime = 0;
  Track("game_play_loading", {{"view_state", "首帧"}});
  if (SoundManager* sound = engine::Engine::get().find_component<SoundManager>()) sound->AudioStop();
  GameManager* gm = GameManager::Instance();
  musicId = gm ? gm->SelectedMusic() : std::string();

  // The bar.
  engine::Node* root = &node();
  while (root->parent() && !root->get_component<engine::Canvas>()) root = root->parent();
  // The climb stops at the nearest Canvas or, failing that, at the topmost node; the lookup is
  // then null and the reference width is used.
  auto* canvas = root->get_component<engine::Canvas>();
  width = canvas ? canvas->root_rect().width : engine::Canvas::kReferenceSize.x;
  // PercentText divides by width and both tween targets derive from it, so a zero or negative
  // value must not remain.
  if (width <= 0) width = engine::Canvas::kReferenceSize.x;
  if (!slider) slider = node().find("Slider") ? node().find("Slider")->ref() : engine::NodeRef{};
  engine::Node* s = slider.get();
  engine::Node* background = s ? s->find("Background") : nullptr;
  if (background) {
    auto& bg = engine::rect_transform_of(*background);
    bg.set_size_delta({width, bg.size_delta().y});
    items.clear();
    // OnBarStep lights the segments in child order, so the children must run from left to right.
    for (std::size_t i = 0; i < background->child_count(); ++i) items.push_back(background->child(i)->ref());
    newpos_y = bg.anchored_position().y;
  }
  if (s && !text)
    if (engine::Node* t = s->find("Text")) text = t->get_component<engine::Text>();
  // Lighting starts with the second segment; the first sits at x = 0, where the handle begins.
  index_ = 1;
  // The slow run stops at 70 percent, for example 756 on a width of 1080. The rest is covered once
  // both loads have arrived.
  newpos_x = 0.7f * width;

  // The popup's button re-runs the gate, or opens the network settings.
  if (!networkPopup)
    if (engine::Node* p = node().find("NetworkPopup")) networkPopup = p->ref();
  if (engine::Node* p = networkPopup.get())
    if (engine::Node* b = p->find("Button"))
      if (auto* button = b->get_component<engine::Button>()) {
        // The handler belongs to the button, so it checks this weak copy before touching the
        // component.
        std::weak_ptr<bool> alive = alive_;
        button->on_click.add([this, alive] {
          if (alive.expired()) return;
          if (services.SimpleCheckNet && services.SimpleCheckNet())
            BeginCheckNet();
          else if (services.OpenNetworkSettings)
            services.OpenNetworkSettings();
          else
            spdlog::info("network settings requested");
        });
      }
  // Fills in a default check if none was supplied. This must happen before BeginCheckNet, which
  // calls the service without testing it.
  if (!services.SimpleCheckNet)
    services.SimpleCheckNet = [] {
      if (GameManager* g = GameManager::Instance()) return g->SimpleCheckNet();
      return engine::Device::get().internet_reachability() != engine::NetworkReachability::NotReachable;
    };
  BeginCheckNet();
}

// Returns false with the popup shown and nothing requested, or true once both loads are under way.
// The popup is hidden first, so a retry from its button clears the old message.
bool LoadingMusic::BeginCheckNet() {
  if (engine::Node* p = networkPopup.get()) p->set_active(false);
  if (!services.SimpleCheckNet()) {
    Track("game_play_loading", {{"view_state", "loading_failed"}});
    if (engine::Node* p = networkPopup.get()) p->set_active(true);
    return false;
  }
  LoadClip();
  LoadJson();
  if (engine::Node* handle = slider ? slider.get()->find("Handle") : nullptr) {
    std::weak_ptr<bool> alive = alive_;
    // The bar runs on time, not on load progress: five seconds to the 70 percent mark. The tween
    // is kept in tw so that update can kill it when the loads finish sooner.
    tw = engine::tween_anchored_position_x(engine::rect_transform_of(*handle), newpos_x, 5.0f)
             .set_bound(node())
             .on_update([this, alive] {
               if (!alive.expired()) OnBarStep();
             });
  }
  return true;
}

float LoadingMusic::HandleX() const {
  engine::Node* handle = slider ? slider.get()->find("Handle") : nullptr;
  return handle ? engine::rect_transform_of(*handle).anchored_position().x : 0.0f;
}

// Rounds down, so on a width of 1080 a handle at 540 reads "50 %" and one at 755.9 still reads "69
// %". A width that is not positive reads "0 %".
std::string LoadingMusic::PercentText(float handleX) const {
  // A hair of slack so 0.7 × width reads 70, not 69.
  const int percent = width > 0 ? static_cast<int>(std::floor(handleX / width * 100.0f + 1e-3f)) : 0;
  return std::to_string(percent) + " %";
}

void LoadingMusic::OnBarStep() {
  const float x = HandleX();
  if (text) text->text = PercentText(x);
  // At most one segment lights per tween step, so when the handle passes several in one frame the
  // others follow on later steps. An empty list fails this test at once.
  if (index_ < items.size()) {
    engine::Node* item = items[index_].get();
    if (item && x >= engine::rect_transform_of(*item).anchored_position().x) {
      if (auto* image = item->get_component<engine::Image>()) image->sprite = sprite;
      ++index_;
    }
  }
}

void LoadingMusic::update(float dt) {
  // Counts from start, so time spent with the network popup open is included in the reported
  // loading time.
  loadingTime += dt;
  // loadingOk lets the closing run start once. A blank chart counts as not yet arrived.
  if (loadingOk || !clip1 || IsBlank(json1)) return;
  loadingOk = true;
  // The slow tween has to go first, or two tweens would drive the handle's x together.
  tw.kill();
  newpos_x = width;
  engine::Node* handle = slider ? slider.get()->find("Handle") : nullptr;
  // Without a handle there is no tween to complete, so the scene change has to be triggered
  // directly.
  if (!handle) return Finish();
  std::weak_ptr<bool> alive = alive_;
  // Runs from wherever the handle stands to the full width in 0.2 s; Finish waits for the end of
  // that run.
  tw = engine::tween_anchored_position_x(engine::rect_transform_of(*handle), newpos_x, 0.2f)
           .set_bound(node())
           .on_update([this, alive] {
             if (!alive.expired()) OnBarStep();
           })
           .on_complete([this, alive] {
             if (!alive.expired()) Finish();
           });
}

void LoadingMusic::Finish() {
  // Rounded to a tenth of a second: 3.26 is reported as "3.3".
  const std::string seconds = fmt::format("{:.1f}", std::round(loadingTime * 10.0f) / 10.0f);
  Track("game_play_loading", {{"view_state", "end"}});
  Track("game_play_loading", {{"loading_time", seconds}});
  Track("game_play_loading", {{"view_state", "尾帧"}});
  Track("game_play_loading", {{"loading_time", seconds}});
  engine::Engine::get().load_scene("MainGame");
}

// Takes a member pointer so that both loaders can share the one-second delay.
void LoadingMusic::RetryLater(void (LoadingMusic::*load)()) {
  // The lambda captures nothing and takes its values as parameters on purpose: a coroutine copies
  // its parameters into its frame, whereas captures live in the closure, a temporary that is gone
  // by the time the wait ends.
  node().start_routine([](LoadingMusic* self, void (LoadingMusic::*again)()) -> engine::Routine {
    co_await engine::WaitSeconds{1.0f};
    (self->*again)();
  }(this, load));
}

void LoadingMusic::LoadClip() {
  MusicCenter* c = Center();
  // The count test guards the lookup below, since at() throws for an unknown id.
  if (!c || !c->ClipLoader_ || !c->clipInfos.count(musicId)) {
    spdlog::error("loading screen: song {} has no audio address", musicId);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Success passes the clip to setClip, where update can pick it up. Failure reports the error and
  // schedules another attempt a second later, with no limit on the number of attempts.
  c->ClipLoader_->LoadClipAsync(
      c->clipInfos.at(musicId),
      [this, alive](const engine::ClipPtr& clip) {
        if (!alive.expired()) setClip(clip);
      },
      {}, 0,
      [this, alive] {
        if (alive.expired()) return;
        Track("game_play_loading", {{"view_state", "error_musicFail"}, {"music_name", SongTitle()}});
        Track("game_play_loading", {{"view_state", "错误原因：error_musicFail"}});
        Track("game_play_loading", {{"view_state", "加载错误"}});
        RetryLater(&LoadingMusic::LoadClip);
      });
}

void LoadingMusic::LoadJson() {
  MusicCenter* c = Center();
  if (!c || !c->MusicJsonLoader_ || !c->jsonInfos.count(musicId)) {
    spdlog::error("loading screen: song {} has no chart address", musicId);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // A failure here reschedules the chart alone, so a clip that has already arrived is not fetched
  // again.
  c->MusicJsonLoader_->LoadJsonAsync(
      c->jsonInfos.at(musicId),
      [this, alive](const std::string& json) {
        if (!alive.expired()) setJson(json);
      },
      [this, alive] {
        if (alive.expired()) return;
        Track("game_play_loading", {{"view_state", "错误原因：error_JsonFail"}});
        Track("game_play_loading", {{"view_state", "加载错误"}});
        Track("game_play_loading", {{"view_state", ""}, {"music_name", SongTitle()}});
        RetryLater(&LoadingMusic::LoadJson);
      });
}

void LoadingMusic::on_destroy() {
  // Expires the weak copies held by pending callbacks, which then return before using this object.
  alive_.reset();
  // A newer screen may already have registered itself, and its pointer must survive.
  if (Instance == this) Instance = nullptr;
}

// The scene.

namespace {

// A one-line label between the anchors `min` and `max` of its parent, showing `key` in the
// player's language and shrinking to fit.
void KeyLabel(engine::Node& parent, const char* name, engine::Vec2 min, engine::Vec2 max, const char* key, int size) {
  engine::Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors(min, max);
  rt.set_size_delta({0, 0});
  auto& t = n.add_component<engine::Text>();
  t.font_size = size;
  t.alignment = engine::TextAnchor::MiddleCenter;
  t.horizontal_overflow = engine::HorizontalWrapMode::Overflow;
  t.best_fit = true;
  t.best_fit_min = size / 2;
  t.best_fit_max = size;
  // The label lies over the button, so it must not catch the taps meant for it.
  t.raycast_target = false;
  SetTextStr::Bind(t, key);
}

}  // namespace

// The node names are a contract with the component: start, BeginCheckNet and HandleX find
// "Background", "Handle", "Text" and "Button" by name, so renaming one here silently disables its
// part.
void BuildLoadingGameScene(engine::Scene& scene) {
  engine::Node& canvas = scene.create("Canvas");
  canvas.add_component<engine::Canvas>();
  auto& crt = engine::rect_transform_of(canvas);
  crt.set_anchors({0, 0}, {1, 1});

  engine::Node& screen = canvas.add_child("LoadingMusic");
  auto& srt = engine::rect_transform_of(screen);
  srt.set_anchors({0, 0}, {1, 1});
  srt.set_size_delta({0, 0});
  screen.add_component<engine::Image>().color = {0.08f, 0.06f, 0.18f, 1};

  engine::Node& slider = screen.add_child("Slider");
  auto& slrt = engine::rect_transform_of(slider);
  // Anchor and pivot on the left edge make x = 0 the screen's left side, so the handle's x is the
  // distance that PercentText divides by the width.
  slrt.set_anchors({0, 0.5f}, {0, 0.5f});
  slrt.set_pivot({0, 0.5f});
  slrt.set_anchored_position({0, kBarY});
  engine::Node& bg = slider.add_child("Background");
  auto& bgrt = engine::rect_transform_of(bg);
  bgrt.set_anchors({0, 0.5f}, {0, 0.5f});
  bgrt.set_pivot({0, 0.5f});
  bgrt.set_size_delta({engine::Canvas::kReferenceSize.x, kBarHeight});
  bg.add_component<engine::Image>().color = {1, 1, 1, 0.15f};
  for (int i = 0; i < kSegments; ++i) {
    engine::Node& seg = bg.add_child("Item" + std::to_string(i));
    auto& rt = engine::rect_transform_of(seg);
    rt.set_anchors({0, 0.5f}, {0, 0.5f});
    rt.set_pivot({0, 0.5f});
    // Six units narrower than the spacing, which leaves a gap between neighbours.
    rt.set_size_delta({engine::Canvas::kReferenceSize.x / kSegments - 6, kBarHeight});
    // Item3 starts at three tenths of the reference width; OnBarStep compares this x with the
    // handle's to decide when to light it.
    rt.set_anchored_position({engine::Canvas::kReferenceSize.x * i / kSegments, 0});
    seg.add_component<engine::Image>().color = {1, 1, 1, 0.35f};
  }
  engine::Node& handle = slider.add_child("Handle");
  auto& hrt = engine::rect_transform_of(handle);
  hrt.set_anchors({0, 0.5f}, {0, 0.5f});
  hrt.set_size_delta({48, 48});
  handle.add_component<engine::Image>().color = {1, 0.85f, 0.3f, 1};
  engine::Node& label = slider.add_child("Text");
  auto& lrt = engine::rect_transform_of(label);
  lrt.set_anchors({0, 0.5f}, {0, 0.5f});
  lrt.set_pivot({0, 0.5f});
  lrt.set_anchored_position({0, 70});
  lrt.set_size_delta({engine::Canvas::kReferenceSize.x, 60});
  // Matches PercentText's format, as this text stays until the first tween step.
  auto& t = label.add_component<engine::Text>("0 %");
  t.alignment = engine::TextAnchor::MiddleCenter;

  engine::Node& popup = screen.add_child("NetworkPopup");
  auto& prt = engine::rect_transform_of(popup);
  prt.set_anchors({0.1f, 0.4f}, {0.9f, 0.6f});
  prt.set_size_delta({0, 0});
  popup.add_component<engine::Image>().color = {0, 0, 0, 0.85f};
  KeyLabel(popup, "Message", {0.05f, 0.55f}, {0.95f, 0.95f}, "No network", 52);
  engine::Node& button = popup.add_child("Button");
  auto& brt = engine::rect_transform_of(button);
  brt.set_anchors({0.5f, 0.3f}, {0.5f, 0.3f});
  brt.set_size_delta({360, 120});
  button.add_component<engine::Image>().color = {0.3f, 0.7f, 1, 1};
  button.add_component<engine::Button>();
  KeyLabel(button, "Label", {0, 0}, {1, 1}, "Try again", 48);
  // Hidden until BeginCheckNet finds no network.
  popup.set_active(false);

  auto& screenComponent = screen.add_component<LoadingMusic>();
  // With these references set, start skips its own lookups by name.
  screenComponent.slider = slider.ref();
  screenComponent.networkPopup = popup.ref();
  screenComponent.text = &t;
  screenComponent.sprite.texture = "";  // lit segments: set by the skin of the bar (content)
  // In the game the screen reaches the start-up services (empty ones keep the logged defaults).
  screenComponent.services.OpenNetworkSettings = StartupServices::hooks.openNetworkSettings;
  screenComponent.services.SetIfCanReturn = StartupServices::hooks.setIfCanReturn;
  screenComponent.services.Track = [](const std::string& event, const LoadingMusicServices::Values& values) {
    // DotEvent takes one field at a time, so an event with both view_state and music_name goes out
    // as two calls.
    for (const auto& [field, value] : values) StartupServices::DotEvent(event, field, value);
  };
}

void RegisterLoadingGameScene(engine::Engine& engine) { engine.register_scene("LoadingGame", BuildLoadingGameScene); }

}  // namespace cadenza
