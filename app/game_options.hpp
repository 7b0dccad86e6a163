#pragma once
// Options of the game itself (no sub-command): window or headless, frames, screenshot.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace engine {
class Engine;
}

namespace app {

struct GameOptions {
  bool headless = false;
  std::uint64_t frames = 0;  // 0: run until the game ends (the window closes, or quit)
  std::string screenshot;    // PNG of the last frame
  std::string scene;         // first scene instead of the game's own
  std::string data_dir;
  // Window size in pixels (0: the remembered one, or fitted to the display) or headless surface
  // size (0: 540 × 1170, the reference canvas at half scale).
  int width = 0;
  int height = 0;
  bool autoplay = false;     // the bot plays every song
  int songs = 1;             // headless: results screens to report before quitting
};

void add_game_options(CLI::App& root, GameOptions& options);
int run_game(const GameOptions& options);

// The game's scenes, registered before the first frame (app/game_scenes.cpp).
void register_game_scenes(engine::Engine& engine);
// The scene a run starts in when --scene is not given.
inline constexpr const char* kFirstScene = "GameRoot";

}  // namespace app
