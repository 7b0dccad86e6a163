// The game's scenes. Each screen registers its builder here; the runner calls this before the
// first frame.
#include "app/game_options.hpp"
#include "engine/core/engine.hpp"

namespace app {

void register_game_scenes(engine::Engine& /*engine*/) {}

}  // namespace app
