#include <memory>
#include <string>
#include <vector>

#include "src/journey/wiring.hpp"
#include "src/player/language_manager.hpp"
#include "src/player/player_catalogue.hpp"
#include "src/player/player_center.hpp"
#include "src/shell/game_manager.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

namespace {

// The player center sees the catalogue's song map.
class MusicCenterSongs final : public PlayerCatalogue {
 public:
  std::vector<std::string> SongIds() const override {
    std::vector<std::string> out;
    auto* gm = GameManager::Instance();
    if (gm && gm->musicCenter)
      for (const auto& [id, info] : gm->musicCenter->MusicList_) out.push_back(id);
    return out;
  }
};

MusicCenterSongs& songs() {
  static MusicCenterSongs s;
  return s;
}

}  // namespace

void WirePlayer() {
  StartupServices::createLanguage = [](GameManager& gm) {
    if (!gm.languageManager) gm.languageManager = std::make_shared<LanguageManager>();
  };
  StartupServices::createPlayerCenter = [](GameManager& gm) {
    if (!gm.playerCenter) gm.playerCenter = std::make_shared<PlayerCenter>(&songs());
  };
}

}  // namespace cadenza
