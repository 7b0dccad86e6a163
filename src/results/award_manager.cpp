/*
 * Picks the song the award counter may open, and ends the results sequence by paying out the
 * coins.
 */
#include "src/results/award_manager.hpp"

#include <spdlog/spdlog.h>

#include "src/results/settlement.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

void AwardManager::SetAward() {
  auto* gm = GameManager::Instance();
  if (gm && gm->musicCenter && gm->musicCenter->NextSongSelector_)
    nextsong = gm->musicCenter->NextSongSelector_->GetNextSong(gm->SelectedMusic(), true);
  else
    spdlog::warn("award: no catalogue; no song to open");
  showAward = false;
}

void AwardManager::Awarding(std::int32_t n) {
  spdlog::debug("award step {}", n);
  if (!settlement) settlement = Settlement::Instance;
  if (!settlement) return;
  settlement->ShowCoins();
  // While this flag is true the screen's buttons do nothing, so it is cleared after ShowCoins has
  // booked the coins.
  settlement->if_played_animation = false;
}

}  // namespace cadenza
