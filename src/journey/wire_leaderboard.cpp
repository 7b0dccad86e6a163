#include "src/journey/wiring.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/results/results_services.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

void WireLeaderboard() {
  // The player's record is written after a shown result and when a returning player pauses;
  // the ranking service keeps it to once every 3 minutes.
  auto upload = [] { RankingDataManager::Instance().Upload(); };
  ResultsServices::hooks.upload = upload;
  StartupServices::hooks.upload = upload;
}

}  // namespace cadenza
