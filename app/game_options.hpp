#pragma once
// Options of the game itself (no sub-command): window or headless, frames, screenshot.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace app {

struct GameOptions {
  bool headless = false;
  std::uint64_t frames = 0;  // 0: run until the game ends
  std::string screenshot;    // PNG of the last frame
  std::string scene;         // first scene instead of the game's own
  std::string data_dir;
};

void add_game_options(CLI::App& root, GameOptions& options);
int run_game(const GameOptions& options);

}  // namespace app
