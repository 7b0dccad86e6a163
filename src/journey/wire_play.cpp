#include <string>

#include "src/gameplay/play_services.hpp"
#include "src/journey/wiring.hpp"
#include "src/results/coin_star_manager.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

void WirePlay() {
  // Coins won in a song go through the totals so every counter follows.
  PlayServices::addCoins = [](int coins) {
    if (auto* m = CoinStarManager::Instance()) m->SetCoinNum(m->CoinNum() + coins);
  };
  PlayServices::nextSong = [](const std::string& id) -> std::string {
    auto* gm = GameManager::Instance();
    if (gm && gm->musicCenter && gm->musicCenter->NextSongSelector_)
      return gm->musicCenter->NextSongSelector_->GetNextSong(id, false);
    return {};
  };
}

}  // namespace cadenza
