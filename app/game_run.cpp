#include <spdlog/spdlog.h>

#include "app/game_options.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"

namespace app {

void add_game_options(CLI::App& root, GameOptions& o) {
  root.add_flag("--headless", o.headless, "run with no window and no sound device, on a virtual clock");
  root.add_option("--frames", o.frames, "stop after this many frames");
  root.add_option("--screenshot", o.screenshot, "write a PNG of the last frame");
  root.add_option("--scene", o.scene, "start in this scene");
  root.add_option("--data-dir", o.data_dir, "folder for preferences, caches and logs");
}

int run_game(const GameOptions& o) {
  engine::ManualClock clock;
  engine::Engine eng(clock);
  eng.run_frames(o.frames ? o.frames : 1);
  spdlog::info("ran {} frames", eng.time().frame);
  return 0;
}

}  // namespace app
