// The game's scenes. The runner calls this before the first frame.
#include "app/game_options.hpp"
#include "engine/core/engine.hpp"
#include "src/journey/game_journey.hpp"

namespace app {

void register_game_scenes(engine::Engine& engine) { cadenza::RegisterGameScenes(engine); }

}  // namespace app
