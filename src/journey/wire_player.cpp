#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/skins/skin_info.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/journey/wiring.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/player/player_catalogue.hpp"
#include "src/player/player_center.hpp"
#include "src/results/award_manager.hpp"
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

// User properties go to analytics once the SDK is wired; until then they are only logged.
void SetUserProperty(const std::string& key, const std::string& value) {
  if (StartupServices::hooks.setUserProperty)
    StartupServices::hooks.setUserProperty(key, value);
  else
    spdlog::debug("user property {}={}", key, value);
}

// A song is in use while a play or award screen proposes it next, or while its clip is on the
// music channel: the clip release routine must not take it away.
void AddInUseChecks(MusicCenter& mc) {
  mc.hooks.InUse.push_back([](const std::string& id) {
    auto* s = engine::Engine::get().find_component<Sliders>();
    return s && s->nextsong == id;
  });
  mc.hooks.InUse.push_back([](const std::string& id) {
    return AwardManager::Instance && AwardManager::Instance->nextsong == id;
  });
  mc.hooks.InUse.push_back([&mc](const std::string& id) {
    auto* sound = SoundManager::Instance();
    if (!sound || !sound->audioSource || !mc.ClipLoader_ || !mc.ClipLoader_->HasClip(id)) return false;
    return mc.ClipLoader_->GetClip(id) == sound->audioSource->clip();
  });
}

}  // namespace

void WirePlayer() {
  StartupServices::hooks.createLanguage = [](GameManager& gm) {
    if (gm.languageManager) return;
    LanguageHooks hooks;
    hooks.SetUserProperty = &SetUserProperty;
    gm.languageManager = std::make_shared<LanguageManager>(std::move(hooks));
  };
  StartupServices::hooks.createPlayerCenter = [](GameManager& gm) {
    if (gm.playerCenter) return;
    PlayerCenterHooks hooks;
    hooks.SetUserProperty = &SetUserProperty;
    hooks.FillSkin = [](SkinInfo& record, SkinNameEnum skin, int32_t variant) { record.GetSkin(skin, variant); };
    gm.playerCenter = std::make_shared<PlayerCenter>(&songs(), PlayerCenterStores{}, std::move(hooks));
  };
  StartupServices::hooks.catalogueCreated = [](MusicCenter& mc) {
    mc.hooks.ClearPoint = [] {
      if (PlayerCenter::Instance) PlayerCenter::Instance->ClearPoint();
    };
    mc.hooks.GetUserLanguageType = [] {
      LanguageManager* lm = LanguageManager::Current();
      return lm ? lm->GetUserLanguageType() : EnumLanguageType::English;
    };
    mc.hooks.SetUserProperty = &SetUserProperty;
    AddInUseChecks(mc);
  };
}

}  // namespace cadenza
