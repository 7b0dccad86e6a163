// Runs the game: in a window on the real clock, or headless on the manual clock (fixed 1/60 s
// frames, as fast as the CPU allows), drawing only the frame a screenshot is wanted of.
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/data_folder.hpp"
#include "app/game_options.hpp"
#include "app/window_loop.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/net/web_client.hpp"
#include "engine/demo/engine_demo.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/backends/sdl/sdl_window_backend.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/core/player_settings.hpp"
#include "src/journey/game_journey.hpp"

namespace app {

void add_game_options(CLI::App& root, GameOptions& o) {
  root.add_flag("--headless", o.headless, "run with no window and no sound device, on a virtual clock");
  root.add_option("--frames", o.frames, "stop after this many frames");
  root.add_option("--screenshot", o.screenshot, "write a PNG of the last frame");
  root.add_option("--scene", o.scene, "start in this scene");
  root.add_option("--data-dir", o.data_dir, "folder for preferences, caches and logs");
  root.add_option("--width", o.width, "window width in pixels")->check(CLI::Range(64, 8192));
  root.add_option("--height", o.height, "window height in pixels")->check(CLI::Range(64, 8192));
  root.add_flag("--autoplay", o.autoplay, "the bot plays every song");
  root.add_option("--songs", o.songs, "headless: songs to play, one JSON line per results screen")
      ->check(CLI::Range(1, 1000));
}

namespace {

// The per-frame services every run has, whatever the back end, and the content pack's fonts.
struct Services {
  engine::UiInput input;
  engine::TweenManager tweens;
  std::unique_ptr<engine::Assets> assets;
  std::unique_ptr<engine::WebClient> web;
  std::unique_ptr<engine::AudioEngine> audio;
  engine::Engine& eng;
  Services(engine::Engine& e, engine::RenderSystem& render, engine::AudioEngine::Backend sound) : eng(e) {
    eng.add_system(engine::Phase::Input, input);
    eng.add_system(engine::Phase::Animate, tweens);
    web = std::make_unique<engine::WebClient>(eng.queue());
    engine::AudioEngine::Options ao;
    ao.backend = sound;
    audio = std::make_unique<engine::AudioEngine>(eng, ao);
    render.attach(eng);
    if (auto pack = engine::locate_content_pack()) {
      assets = std::make_unique<engine::Assets>(*pack);
      render.fonts().load_font_list(*pack / "resources/Font/fonts.json");
    } else {
      spdlog::error("{}", engine::content_pack_not_found_message());
    }
  }
  ~Services() {
    audio.reset();
    web.reset();
    eng.remove_system(input);
    eng.remove_system(tweens);
  }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
};

// Headless frames run as fast as the CPU allows. While a download or a decode is under way they
// run no faster than real time, so virtual time does not race ahead of the workers: a file that
// takes 20 ms to load costs about one frame, not hundreds, and waits and screenshots by frame
// count see the same screens on a fast and a slow machine.
void pace_to_workers(const Services& s) {
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::microseconds(16667);
  while ((s.web->in_flight() > 0 || s.audio->loader().in_flight() > 0) && clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool start_scene(engine::Engine& eng, const GameOptions& o) {
  register_game_scenes(eng);
  engine::register_engine_demo(eng);
  std::string first = o.scene;
  if (first.empty()) first = eng.has_scene(kFirstScene) ? kFirstScene : engine::kEngineDemoScene;
  if (!eng.has_scene(first)) {
    spdlog::error("no scene named '{}'; the scenes are: {}", first, fmt::join(eng.scene_names(), ", "));
    return false;
  }
  cadenza::OpenThroughStartUp(eng, first);
  return true;
}

int run_headless(const GameOptions& o) {
  const int width = o.width > 0 ? o.width : 540, height = o.height > 0 ? o.height : 1170;
  engine::Device::get().set_screen_size(width, height);
  engine::RectTransform::invalidate_all();
  engine::ManualClock clock;
  engine::Engine eng(clock);
  engine::HeadlessBackend backend(width, height);
  engine::RenderSystem render(backend);
  Services services(eng, render, engine::AudioEngine::Backend::Null);
  if (!start_scene(eng, o)) return 2;
  // A headless game run is the journey: it ends after the asked-for results screens.
  const bool journey = o.scene.empty() || o.autoplay;
  cadenza::JourneyRunner runner(eng, o.songs, o.autoplay);
  // Without a frame limit a journey that never reaches its results stops after an hour of play.
  const std::uint64_t budget = o.frames != 0 ? o.frames : (journey ? 60ull * 60 * 60 * o.songs : 0);
  std::uint64_t n = 0;
  while (!eng.quit_requested() && (budget == 0 || n < budget)) {
    if (!o.screenshot.empty() && o.frames != 0 && n + 1 == o.frames) render.request_screenshot(o.screenshot);
    pace_to_workers(services);
    eng.step();
    if (journey) runner.AfterFrame();
    ++n;
  }
  // A run that ended by quitting draws its final state.
  if (!o.screenshot.empty() && render.frames_drawn() == 0) {
    render.request_screenshot(o.screenshot);
    render.draw_now();
  }
  spdlog::info("ran {} frames", eng.time().frame);
  if (!o.screenshot.empty() && !render.last_screenshot_ok()) return 1;
  if (journey && o.frames == 0 && !runner.done()) {
    spdlog::error("the journey reported {} of {} results screens within {} frames", runner.reported(), o.songs, budget);
    return 1;
  }
  return 0;
}

int run_window(const GameOptions& o) {
  cadenza::PlayerSettings settings(engine::Storage::prefs());
  engine::SdlWindowBackend window(window_options(settings, o.width, o.height));
  if (!window.visible()) {
    spdlog::warn("no display: running headless");
    return run_headless(o);
  }
  remember_fullscreen(window, settings);
  engine::RealClock clock;
  engine::Engine eng(clock);
  engine::RenderSystem render(window);
  render.skip_unchanged = true;
  Services services(eng, render, engine::AudioEngine::Backend::Sdl);
  if (!start_scene(eng, o)) return 2;
  FramePacer pacer(window, settings.fps_cap());
  std::uint64_t n = 0;
  while (!eng.quit_requested() && (o.frames == 0 || n < o.frames)) {
    window.pump(eng, &services.input.events());
    if (!o.screenshot.empty() && o.frames != 0 && n + 1 == o.frames) render.request_screenshot(o.screenshot);
    if (window.needs_redraw) render.redraw_next();
    window.needs_redraw = false;
    eng.step();
    pacer.frame_done(render.drew_last());
    ++n;
  }
  if (o.width == 0 || o.height == 0) remember_placement(window, settings);
  spdlog::info("ran {} frames", eng.time().frame);
  if (!o.screenshot.empty() && !render.last_screenshot_ok()) return 1;
  return 0;
}

}  // namespace

int run_game(const GameOptions& o) {
  // Headless and autoplay runs are tools: they keep off the player's own folder.
  const auto kind = o.headless || o.autoplay ? RunDataFolder::Kind::Tool : RunDataFolder::Kind::Player;
  engine::DataDirLock::Refusal refusal;
  const auto folder = RunDataFolder::open(o.data_dir, kind, &refusal);
  if (!folder) {
    if (!o.headless) engine::SdlWindowBackend::show_error("Cadenza", refusal.message);
    return kDataFolderRefused;
  }
  engine::DataDir::set_current(folder->path());
  engine::Storage::open(engine::DataDir::current());
  if (engine::Storage::prefs().in_memory()) {
    spdlog::error("data folder {}: the preferences cannot be stored there; nothing would be kept",
                  folder->path().string());
    return kDataFolderRefused;
  }
  auto& device = engine::Device::get();
  device.set_data_dir(engine::DataDir::current());
  device.set_app_version(CADENZA_VERSION);
  const int rc = o.headless ? run_headless(o) : run_window(o);
  // Closed while the folder (and its lock) still exist.
  engine::Storage::close();
  return rc;
}

}  // namespace app
