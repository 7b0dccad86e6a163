#pragma once
// What the results screen reaches that is wired by the game at start-up: the leaderboard upload
// (throttled by the ranking service) and a resource sprite. Empty functions are skipped.
#include <functional>
#include <string>

#include "engine/ui/sprite.hpp"

namespace cadenza {

struct ResultsServices {
  // What the game wires in; tests put it back with `hooks = {}`.
  struct Hooks {
    std::function<void()> upload;
  };
  static inline Hooks hooks;
};

// A sprite of a built-in resource image ("15 结算界面/newrecord"), sized from its file; a
// keyed sprite of size 0 when the file cannot be read.
engine::Sprite ResourceSprite(const std::string& path);

}  // namespace cadenza
