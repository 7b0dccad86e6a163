// `cadenza play --song ID [--headless] [--data-dir DIR] [--autoplay[=perfect|great]]
//  [--miss-every N] [--seed N] [--no-revive] [--new-player] [--songs-today N] [--shot SEC=FILE]...`
// Plays one song on the play screen and prints one JSON line when it ends:
//   {song, passed, score, perfect, great, miss, combo, stars, coins, lives, maxPoint}
// In a window (the default): real clock, the sound device, keys D F J K and the mouse; without a
// display it plays headless with the autoplay bot. --headless: the virtual clock, the null audio
// device advanced by the frame step, as fast as the CPU allows.
// Exit 0 when the song ran to its end (passed or failed), 1 when it did not end (or the window was
// closed first), 2 on bad input, 3 when the data folder is unusable or in use. With --autoplay or
// --headless and no --data-dir it plays on a temporary data folder.

#include <cstdio>
#include <map>
#include <memory>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/data_folder.hpp"
#include "app/window_loop.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/core/clock.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/backends/sdl/sdl_window_backend.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/gameplay/headless_play.hpp"
#include "src/gameplay/sliders.hpp"

namespace {

struct PlayCommandOptions {
  bool headless = false;
  std::string song;
  std::string data_dir;
  std::string autoplay;  // "", "perfect" or "great"
  int miss_every = 0;
  unsigned seed = 1;
  bool no_revive = false;
  bool new_player = false;
  int songs_today = 3;
  std::vector<std::string> shots;  // "SEC=FILE": song clock seconds (or "coin") and a PNG
  int width = 0, height = 0;  // 0: a window fitted to the display; headless 540 × 1170
};

int run_window(engine::SdlWindowBackend& window, cadenza::PlayOptions po);
int run_headless(const PlayCommandOptions& o, const cadenza::PlayOptions& po,
                 const std::vector<std::pair<std::string, std::string>>& shots);

int run_play(const PlayCommandOptions& o) {
  if (!engine::locate_content_pack()) {
    std::fprintf(stderr, "play: %s\n", engine::content_pack_not_found_message().c_str());
    return 2;
  }
  // Screenshots: song-clock second (or "coin": the coin bonus) → file.
  std::vector<std::pair<std::string, std::string>> shots;
  for (const std::string& s : o.shots) {
    const auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == s.size()) {
      std::fprintf(stderr, "play: --shot wants SEC=FILE, got '%s'\n", s.c_str());
      return 2;
    }
    shots.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  }

  // Nobody can press a key without a display: then the bot plays, headless.
  std::unique_ptr<engine::SdlWindowBackend> window;
  bool headless = o.headless;
  std::string autoplay = o.autoplay;
  if (!headless) {
    engine::WindowOptions wo;
    if (o.width > 0 && o.height > 0) wo.size_px = {o.width, o.height};
    window = std::make_unique<engine::SdlWindowBackend>(wo);
    if (!window->visible()) {
      spdlog::warn("no display: playing {} headless with the autoplay bot", o.song);
      window.reset();
      headless = true;
      if (autoplay.empty()) autoplay = "perfect";
    }
  }
  // The bot plays on a temporary folder unless told otherwise: it earns the player nothing.
  const auto kind = autoplay.empty() && !headless ? app::RunDataFolder::Kind::Player : app::RunDataFolder::Kind::Tool;
  engine::DataDirLock::Refusal refusal;
  const auto folder = app::RunDataFolder::open(o.data_dir, kind, &refusal);
  if (!folder) {
    if (window) engine::SdlWindowBackend::show_error("Cadenza", refusal.message);
    return app::kDataFolderRefused;
  }
  if (!window) engine::Device::get().set_screen_size(o.width > 0 ? o.width : 540, o.height > 0 ? o.height : 1170);
  engine::RectTransform::invalidate_all();
  cadenza::PlayOptions po;
  po.song = o.song;
  po.dataDir = folder->path();
  po.autoplay = !autoplay.empty();
  po.mode = autoplay == "great" ? cadenza::AutoPlay::Mode::Great : cadenza::AutoPlay::Mode::Perfect;
  po.missEvery = o.miss_every;
  po.seed = o.seed;
  po.takeRevive = !o.no_revive;
  po.newPlayer = o.new_player;
  po.songsToday = o.songs_today;
  engine::Device::get().set_data_dir(po.dataDir);
  int rc = 0;
  if (window) {
    if (!shots.empty()) spdlog::warn("play: --shot is taken only with --headless");
    rc = run_window(*window, po);
  } else {
    rc = run_headless(o, po, o.headless ? shots : decltype(shots){});
  }
  // Closed while the folder (and its lock) still exist.
  engine::Storage::close();
  return rc;
}

int run_window(engine::SdlWindowBackend& window, cadenza::PlayOptions po) {
  engine::RealClock clock;
  po.clock = &clock;
  po.soundDevice = true;
  cadenza::HeadlessPlay play(po);
  engine::RenderSystem render(window);
  render.attach(play.engine());
  if (auto pack = engine::locate_content_pack()) render.fonts().load_font_list(*pack / "resources/Font/fonts.json");
  render.skip_unchanged = true;
  app::FramePacer pacer(window, 0);
  bool closed = false;
  while (true) {
    window.pump(play.engine(), &play.input().events());
    if (play.engine().quit_requested()) {
      closed = true;
      break;
    }
    if (window.needs_redraw) render.redraw_next();
    window.needs_redraw = false;
    if (!play.Step()) break;
    pacer.frame_done(render.drew_last());
  }
  render.detach();
  if (closed && !play.ended()) {
    spdlog::info("window closed before {} ended", po.song);
    return 1;
  }
  std::printf("%s\n", play.result().ToJson().c_str());
  return play.ended() ? 0 : 1;
}

int run_headless(const PlayCommandOptions& o, const cadenza::PlayOptions& po,
                 const std::vector<std::pair<std::string, std::string>>& shots) {
  cadenza::HeadlessPlay play(po);
  std::unique_ptr<engine::HeadlessBackend> backend;
  std::unique_ptr<engine::RenderSystem> render;
  std::size_t next = 0;  // the next screenshot due
  if (!shots.empty()) {
    backend = std::make_unique<engine::HeadlessBackend>(o.width > 0 ? o.width : 540, o.height > 0 ? o.height : 1170);
    render = std::make_unique<engine::RenderSystem>(*backend);
    render->attach(play.engine());
    if (auto pack = engine::locate_content_pack()) render->fonts().load_font_list(*pack / "resources/Font/fonts.json");
    play.afterFrame = [&](cadenza::HeadlessPlay& p) {
      cadenza::Sliders* s = p.sliders();
      if (!s || next >= shots.size() || render->screenshot_pending()) return;
      const auto& [when, file] = shots[next];
      bool due = false;
      if (when == "coin") {
        due = s->coinBonusRunning && s->coin && s->coin->anchored_position().y < -0.5f * s->height;
      } else if (when == "start") {
        due = s->loaded;
      } else {
        due = s->StartPlay && s->SongClock() >= std::stof(when);
      }
      if (due) {
        render->request_screenshot(file);
        ++next;
      }
    };
  }
  const cadenza::PlayResult r = play.Run();
  if (render) render->detach();
  std::printf("%s\n", r.ToJson().c_str());
  return r.completed ? 0 : 1;
}

void setup(CLI::App& root, int& exit_code) {
  auto o = std::make_shared<PlayCommandOptions>();
  CLI::App* play = root.add_subcommand("play", "play one song on the play screen and print its result");
  play->add_flag("--headless", o->headless, "no window, no sound device, virtual clock (default: a window)");
  play->add_option("--song", o->song, "song id (as in the catalogue)")->required();
  play->add_option("--data-dir", o->data_dir, "folder for preferences and caches");
  play->add_flag("--autoplay{perfect}", o->autoplay, "the bot plays: perfect (default) or great taps")
      ->check(CLI::IsMember({"perfect", "great"}));
  play->add_option("--miss-every", o->miss_every, "the bot leaves every n-th tile alone")->check(CLI::NonNegativeNumber);
  play->add_option("--seed", o->seed, "seed of the lane walk and sprite choice");
  play->add_flag("--no-revive", o->no_revive, "the bot does not take an offered revive");
  play->add_flag("--new-player", o->new_player, "play as a first-run player (teaching stops)");
  play->add_option("--songs-today", o->songs_today, "songs finished today (2 or fewer: no revive)");
  play->add_option("--shot", o->shots, "SEC=FILE: screenshot at that song second ('start', 'coin')");
  play->add_option("--width", o->width, "surface width in pixels")->check(CLI::Range(64, 8192));
  play->add_option("--height", o->height, "surface height in pixels")->check(CLI::Range(64, 8192));
  play->callback([o, &exit_code] { exit_code = run_play(*o); });
}

const bool registered = app::register_command(&setup);

}  // namespace
