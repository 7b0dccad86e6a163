/*
 * Runs the start-up screen from network check to scene change. start() launches the BeginCheckNet
 * routine, which waits for the catalogue and ends in LoadingSuccess; that picks the song and calls
 * GetMusic, and the end of the audio request leads to GetJson. The loaders' callbacks fill `music`
 * and `json`, which update() polls each frame; once both are non-empty it finishes the current
 * animation loop and calls Leave. Failures go through AudioRetry or JsonRetry and start again a
 * frame later. Build creates the nodes and sets the pointers the other methods use.
 */
#include "src/screens/loading_scene.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/shell/game_manager.hpp"
#include "src/screens/loading_animation.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

namespace {

constexpr const char* kEvent = "startAPP_loading";

GameManager* gm() { return GameManager::Instance(); }

// Falls back to a temporary default ConfigCenter while the manager or its configCenter is null, so
// callers get an answer at any stage.
bool new_player() {
  auto* g = gm();
  return g && g->configCenter ? g->configCenter->IsNewPlayer() : ConfigCenter().IsNewPlayer();
}

// Needs a manager with a musicCenter, since both are dereferenced unchecked; BeginCheckNet creates
// the center before its first use, and SetLoadScene tests for both.
engine::PrefStore& prefs() { return gm()->musicCenter->prefs(); }

engine::Routine next_frame(engine::NodeRef owner, std::function<void()> fn) {
  co_await engine::WaitFrame{};
  // `fn` captures a raw `this`, so it runs only if the owning node still exists after the frame.
  if (owner.get()) fn();
}

}  // namespace

void LoadingScene::awake() { Instance = this; }

void LoadingScene::on_destroy() {
  StartupServices::DotEvent(kEvent, "loading_time", fmt::format("{:.1f}", loadingTime));
  // Clears the pointer only while it still names this screen; a newer screen may already have put
  // itself there.
  if (Instance == this) Instance = nullptr;
}

void LoadingScene::start() {
  Instance = this;
  loadingTime = 0.0f;
  StartupServices::DotEvent(kEvent, "view_state", "首帧");
  // The loop covers the canvas.
  if (skeleton && canvasRT) {
    auto& rt = engine::rect_transform_of(*skeleton);
    const engine::Vec2 size = rt.size_delta();
    const engine::Rect canvas = canvasRT->rect();
    // Each axis is scaled on its own, so the loop fills the canvas exactly: 2340 units of height
    // on a canvas 1170 high give a y scale of 0.5. The size test prevents a division by zero.
    if (size.x > 0 && size.y > 0) rt.set_scale({canvas.width / size.x, canvas.height / size.y});
  }
  aniSpeed = 1.0f;
  start_routine(BeginCheckNet());
}

// With the network back the whole check starts over in a new routine; the earlier one ended when
// it showed the popup.
void LoadingScene::NetworkButton() {
  auto* g = gm();
  if (g && g->SimpleCheckNet())
    start_routine(BeginCheckNet());
  else if (StartupServices::hooks.openNetworkSettings)
    StartupServices::hooks.openNetworkSettings();
}

engine::Routine LoadingScene::BeginCheckNet() {
  auto* g = gm();
  // A retry comes through here too, so the popup of the previous attempt is hidden before the
  // check repeats.
  if (networkPopup) networkPopup->set_active(false);
  if (!g || !g->SimpleCheckNet()) {
    StartupServices::DotEvent(kEvent, "view_state", "loading_failed");
    if (networkPopup) networkPopup->set_active(true);
    co_return;
  }
  if (!g->musicCenter) g->CreateMusicCenter();
  // prefs() goes through musicCenter, so nothing below may move ahead of this wait.
  co_await engine::WaitUntil{[g] { return g->musicCenter && g->musicCenter->AALabelStored(); }};
  // The version key (the application's version name) records the build that chose the list.
  if (!prefs().has_key("rc_musiclist") || !prefs().has_key(engine::Device::get().app_version())) {
    // Both answers look the manager up again instead of capturing `g`, and do nothing if it is
    // gone by then.
    g->GetRemoteInfo(
        "music_list", [](const std::string& text) { if (auto* m = gm()) m->SetMusicList(text); },
        [] { if (auto* m = gm()) m->SetMusicList(); });
  }
  // Polls the stored key, not the request: a "music_list" already stored lets the routine go on
  // without waiting for a new answer.
  co_await engine::WaitUntil{[] { return prefs().has_key("music_list"); }};
  // The node reference is captured beside `this` in the loader callbacks here and below, so an
  // answer that comes after the screen was destroyed is dropped.
  engine::NodeRef self = node().ref();
  g->musicCenter->InitLoadingInfo([this, self] {
    if (self.get()) LoadingSuccess();
  });
}

void LoadingScene::LoadingSuccess() {
  auto* g = gm();
  auto& mc = *g->musicCenter;
  musicId = g->SelectedMusic();
  // A song needs both a clip entry and a chart entry; with just one of them it is replaced. The
  // replacement is not looked up here: GetMusic and GetJson do that and treat a missing entry as a
  // failed load.
  if (!mc.clipInfos.count(musicId) || !mc.jsonInfos.count(musicId)) {
    spdlog::warn("selected song {} has no content in the catalogue; using {}", musicId, g->newPlayerMusicName);
    musicId = g->newPlayerMusicName;
  }
  // The play screen reads the stored selection: store the song this screen loads.
  g->SetSelectedMusic(musicId);
  GetMusic();
}

void LoadingScene::GetMusic() {
  auto& mc = *gm()->musicCenter;
  auto it = mc.clipInfos.find(musicId);
  // Returns before any request exists, so on_done below is not attached and the chart has to wait
  // for an attempt that reaches the loader.
  if (it == mc.clipInfos.end() || !mc.ClipLoader_) {
    AudioRetry();
    return;
  }
  engine::NodeRef self = node().ref();
  auto task = mc.ClipLoader_->LoadClipAsync(
      it->second, [this, self](const engine::ClipPtr& clip) { if (self.get()) SetClip(clip); }, {}, 0,
      [this, self] { if (self.get()) AudioRetry(); });
  // The chart is asked for once, after the first audio request ended either way.
  task.on_done([this, self](const engine::Result<engine::Unit>&) {
    // AudioRetry calls GetMusic again and each request brings its own on_done; the flag keeps
    // those from asking for the chart a second time. Later chart attempts come from JsonRetry.
    if (self.get() && !jsonAsked_) {
      jsonAsked_ = true;
      GetJson();
    }
  });
}

void LoadingScene::GetJson() {
  auto& mc = *gm()->musicCenter;
  auto it = mc.jsonInfos.find(musicId);
  if (it == mc.jsonInfos.end() || !mc.MusicJsonLoader_) {
    JsonRetry();
    return;
  }
  engine::NodeRef self = node().ref();
  auto task = mc.MusicJsonLoader_->LoadJsonAsync(
      it->second, [this, self](const std::string& text) { if (self.get()) SetJson(text); },
      [this, self] { if (self.get()) JsonRetry(); });
  task.on_done([this, self](const engine::Result<engine::Unit>&) {
    // Runs whatever the result was, so also after a chart request that failed.
    if (self.get()) AfterJson();
  });
}

// For returning players, calls the total-point hook while either key is absent. A new player has
// nothing to recalculate here and is skipped.
void LoadingScene::AfterJson() {
  if (new_player()) return;
  const auto& p = prefs();
  if ((!p.has_key("RecalculateTotalPoint") || !p.has_key("ConsumeMusicNum")) && StartupServices::hooks.calculateTotalPoint)
    StartupServices::hooks.calculateTotalPoint();
}

// Moves the selection one song back when the device is offline, so the next attempt asks for
// another song. Position 3 selects MusicInfos[2]; position 1 gives 0, which fails the test and
// keeps the song, as does anything lower.
void LoadingScene::StepBackOffline() {
  if (engine::Device::get().internet_reachability() != engine::NetworkReachability::NotReachable) return;
  auto* g = gm();
  const int position = g->musicCenter->PositionOf(musicId);
  if (position - 1 > 0) {
    musicId = g->musicCenter->MusicInfos[static_cast<std::size_t>(position - 1)]->musicId;
    g->SetSelectedMusic(musicId);
  }
}

// Retries run on the next frame: a load that fails at once cannot recurse without end.
void LoadingScene::AudioRetry() {
  StartupServices::DotEvent(kEvent, "view_state", "错误原因：error_musicFail");
  StartupServices::DotEvent(kEvent, "view_state", "加载错误");
  StepBackOffline();
  start_routine(next_frame(node().ref(), [this] { GetMusic(); }));
}

// Repeats the chart request alone; a clip already in `music` stays there.
void LoadingScene::JsonRetry() {
  StartupServices::DotEvent(kEvent, "view_state", "错误原因：error_JsonFail");
  StartupServices::DotEvent(kEvent, "view_state", "加载错误");
  StepBackOffline();
  start_routine(next_frame(node().ref(), [this] { GetJson(); }));
}

void LoadingScene::SetClip(const engine::ClipPtr& clip) {
  // A null clip leaves `music` empty, so update() goes on waiting. Under a name already present,
  // try_emplace keeps the first clip.
  if (!clip) return;
  music.try_emplace(clip->name(), clip);
}

// Empty text counts as not loaded, because update() tests `json` for being non-empty.
void LoadingScene::SetJson(const std::string& text) { json = text; }

void LoadingScene::update(float delta_sec) {
  loadingTime += delta_sec;
  aniTime += static_cast<double>(delta_sec) * aniSpeed;
  Animate();
  // Whole loops played so far. With 1.2 s loops, aniTime 3.0 is loop 2; if the song is ready then,
  // leaveLoop_ is 2 and the screen leaves once aniTime reaches 3.6. At double speed those 0.6 s
  // pass in 0.3 s.
  const long loop = static_cast<long>(std::floor(aniTime / kLoop_sec));
  if (!CanLoadNextScene && !music.empty() && !json.empty()) {
    CanLoadNextScene = true;
    aniSpeed = 2.0f;
    leaveLoop_ = loop;
  }
  if (CanLoadNextScene && !left_ && loop > leaveLoop_) Leave();
}

void LoadingScene::Leave() {
  // Set first so that update() cannot call Leave again in the frames before the scene changes.
  left_ = true;
  if (StartupServices::hooks.setIfCanReturn) StartupServices::hooks.setIfCanReturn(false);
  StartupServices::DotEvent(kEvent, "view_state", "尾帧");
  // An explicit start target overrides the player's own destination, and no remote answer is asked
  // for.
  if (!startTarget.empty()) {
    engine::Engine::get().load_scene(startTarget);
    return;
  }
  auto* g = gm();
  if (!new_player()) {
    // A stored answer is used at once. Without one the screen stays up until SetLoadScene or
    // DefaultLoad runs and loads the scene.
    if (prefs().has_key("start_app_olduser"))
      LoadTargetScene();
    else
      g->GetRemoteInfo("start_app_olduser", &LoadingScene::SetLoadScene, &LoadingScene::DefaultLoad);
  } else {
    // A new player goes straight to the play scene; the answer is requested just to be stored for
    // later starts.
    g->GetRemoteInfo("start_app_olduser", &LoadingScene::SetLoadScene, &LoadingScene::DefaultLoad);
    engine::Engine::get().load_scene(kPlayScene);
  }
}

void LoadingScene::SetLoadScene(const std::string& name) {
  auto* g = gm();
  // prefs() dereferences both pointers, and this may be called after the screen has gone.
  if (!g || !g->musicCenter) return;
  prefs().set_string("start_app_olduser", name);
  if (StartupServices::hooks.setUserProperty) StartupServices::hooks.setUserProperty("start_app_olduser", name);
  // For a new player Leave has already asked for the play scene, so loading here would be a second
  // scene change.
  if (!new_player()) LoadTargetScene();
}

void LoadingScene::LoadTargetScene() {
  // Exactly "home" opens the hall; "level", a missing key or any other text opens the play scene.
  const bool home = prefs().get_string("start_app_olduser", "level") == "home";
  engine::Engine::get().load_scene(home ? kHallScene : kPlayScene);
}

// ---------------------------------------------------------------------------------------------
// The screen.

namespace {
using engine::Color;
using engine::Node;

engine::Sprite res(const char* path, float w, float h) { return engine::Sprite::whole(std::string("res:") + path, w, h); }

// The loop's pieces: eight notes circling the centre and a pulsing disc.
constexpr int kNotes = 8;
constexpr float kOrbit = 260.0f;

// A one-line label showing `key` in the player's language, shrinking to fit its box.
engine::Text& KeyLabel(Node& parent, const char* name, engine::Rect box, const char* key, int size,
                       engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
  auto& t = engine::add_child_in_rect(parent, name, box).add_component<engine::Text>();
  t.font_size = size;
  t.alignment = align;
  t.horizontal_overflow = engine::HorizontalWrapMode::Overflow;
  t.best_fit = true;
  // The text may shrink to half the requested size, so a 64 label goes down to 32 at the least.
  t.best_fit_min = size / 2;
  t.best_fit_max = size;
  SetTextStr::Bind(t, key);
  return t;
}

// "Loading" in the player's language, then three dots, each part animated in turn.
void LoadingWord(Node& root) {
  Node& dots = engine::add_child_in_rect(root, "LoadingText", {140, 440, 800, 100});
  auto& anim = dots.add_component<LoadingAnimation>();
  anim.objs.push_back(&KeyLabel(dots, "Word", {0, 0, 620, 100}, "Loading", 64, engine::TextAnchor::MiddleRight));
  // The word's box ends at x 620; the dots follow at 630, 680 and 730, and the last one ends at
  // 780, inside the 800 wide row.
  for (int i = 0; i < 3; ++i) {
    auto& t = engine::add_child_in_rect(dots, "Dot", {630.0f + 50.0f * static_cast<float>(i), 0, 50, 100})
                  .add_component<engine::Text>(".");
    t.font_size = 64;
    t.alignment = engine::TextAnchor::MiddleCenter;
    anim.objs.push_back(&t);
  }
}

// The network popup (hidden): one button that retries or opens the network settings.
Node& NetworkPopup(Node& root, LoadingScene& ls) {
  Node& popup = engine::add_child_in_rect(root, "networkPopup", {140, 900, 800, 520});
  popup.add_component<engine::Image>().color = {0.18f, 0.15f, 0.36f, 0.97f};
  KeyLabel(popup, "Message", {40, 220, 720, 260}, "No network", 56);
  Node& btn = engine::add_child_in_rect(popup, "Button", {200, 50, 400, 140});
  btn.add_component<engine::Image>().color = {0.35f, 0.8f, 0.6f, 1};
  KeyLabel(btn, "Label", {0, 0, 400, 140}, "Try again", 56);
  // Holding `ls` by reference works because the popup is built under the node that carries `ls`.
  btn.add_component<engine::Button>().on_click.add([&ls] { ls.NetworkButton(); });
  popup.set_active(false);
  return popup;
}
}  // namespace

void LoadingScene::Animate() {
  if (!skeleton) return;
  const double phase = std::fmod(aniTime, static_cast<double>(kLoop_sec)) / kLoop_sec;  // 0..1
  constexpr double kTau = 6.283185307179586;
  for (int i = 0; i < kNotes; ++i) {
    Node* n = skeleton->find("note" + std::to_string(i));
    if (!n) continue;
    // The notes are spaced an eighth of a turn apart: at phase 0, note 2 is a quarter turn round,
    // at (0, 260). Phase 1 gives the same places as phase 0, so the loop repeats without a jump.
    const double a = kTau * (phase + static_cast<double>(i) / kNotes);
    auto& rt = engine::rect_transform_of(*n);
    rt.set_anchored_position({static_cast<float>(std::cos(a) * kOrbit), static_cast<float>(std::sin(a) * kOrbit)});
    // Swings between 0.4 and 1.0; adding `i` radians keeps the notes from growing in step.
    const float s = 0.7f + 0.3f * static_cast<float>(std::sin(kTau * phase + i));
    rt.set_scale({s, s});
  }
  if (Node* d = skeleton->find("pulse")) {
    const float s = 1.0f + 0.15f * static_cast<float>(std::sin(kTau * phase));
    engine::rect_transform_of(*d).set_scale({s, s});
  }
}

void LoadingScene::Build(engine::Scene& scene) {
  Node& canvas = scene.create("Canvas");
  canvas.add_component<engine::Canvas>();
  auto& crt = engine::rect_transform_of(canvas);
  Node& bg = canvas.add_child("Background");
  auto& bg_rt = engine::rect_transform_of(bg);
  bg_rt.set_anchors({0, 0}, {1, 1});
  bg_rt.set_size_delta({0, 0});
  bg.add_component<engine::Image>().color = {0.08f, 0.06f, 0.18f, 1};

  Node& root = canvas.add_child("Loading");
  auto& root_rt = engine::rect_transform_of(root);
  root_rt.set_anchors({0, 0}, {1, 1});
  root_rt.set_size_delta({0, 0});
  LoadingScene& ls = root.add_component<LoadingScene>();
  ls.canvasRT = &crt;

  // The loop is authored at 1080 × 2340 and scaled to cover the canvas.
  Node& sk = root.add_child("skeleton");
  auto& sk_rt = engine::rect_transform_of(sk);
  sk_rt.set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
  // start() divides the canvas size by this size, so it must match the layout the pieces are
  // placed in.
  sk_rt.set_size_delta({1080, 2340});
  ls.skeleton = &sk;
  Node& centre = sk.add_child("centre");
  auto& c_rt = engine::rect_transform_of(centre);
  c_rt.set_anchors({0.5f, 0.6f}, {0.5f, 0.6f});
  c_rt.set_size_delta({0, 0});
  auto& pulse = engine::add_child_in_rect(centre, "pulse", {-170, -170, 340, 340}).add_component<engine::Image>();
  pulse.sprite = res("歌曲列表/DefaultCover", 384, 384);
  for (int i = 0; i < kNotes; ++i) {
    // Animate looks the pieces up by these names, "note0" to "note7" and "pulse"; rename them in
    // both places.
    const std::string name = "note" + std::to_string(i);
    auto& img = engine::add_child_in_rect(centre, name.c_str(), {-45, -45, 90, 90}).add_component<engine::Image>();
    img.sprite = i % 2 ? res("04游戏界面/金币", 128, 128) : res("04游戏界面/顶部星星-有色", 128, 128);
  }
  KeyLabel(root, "Title", {90, 640, 900, 160}, "Cadenza", 120);

  LoadingWord(root);
  ls.networkPopup = &NetworkPopup(root, ls);
}

void LoadingScene::Register(engine::Engine& engine) { engine.register_scene(kScene, &LoadingScene::Build); }

}  // namespace cadenza
