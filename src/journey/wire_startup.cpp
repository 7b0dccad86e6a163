#include "src/audio/sound_manager.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/journey/wiring.hpp"
#include "src/player/player_center.hpp"
#include "src/results/coin_star_manager.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

void WireStartup() {
  StartupServices::initCoinStar = [] {
    if (auto* m = CoinStarManager::Instance()) m->StartInit();
  };
  StartupServices::initSound = [] {
    if (auto* s = SoundManager::Instance()) s->Init();
  };
  StartupServices::setIfCanReturn = [](bool v) {
    if (PlayerCenter::Instance) PlayerCenter::Instance->ifCanReturn = v;
  };
  StartupServices::calculateTotalPoint = [] {
    if (PlayerCenter::Instance) PlayerCenter::Instance->CalculateTotalPoint();
  };
  StartupServices::dotEvent = [](const std::string& e, const std::string& f, const std::string& v) {
    PlayServices::DotEvent(e, f, v);
  };
}

}  // namespace cadenza
