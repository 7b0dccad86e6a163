#include "src/journey/game_journey.hpp"
#include "src/journey/wiring.hpp"

namespace cadenza {

void WireGameServices() {
  WireStartup();
  WirePlayer();
  WirePlay();
}

}  // namespace cadenza
