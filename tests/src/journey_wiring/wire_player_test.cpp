// The player and catalogue wiring, on a real preference database, the shipped tables and the
// pack's skin pictures.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/assets.hpp"
#include "engine/core/scene.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/storage.hpp"
#include "src/journey/game_journey.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/player/player_center.hpp"
#include "src/results/award_manager.hpp"
#include "src/shell/game_manager.hpp"
#include "src/shell/startup_services.hpp"
#include "tests/src/catalogue/catalogue_fixture.hpp"
#include "tests/support/pump.hpp"

namespace cadenza {
namespace {

// Runs the game's own service wiring on a temporary data folder. The player center and the
// language manager exist after SetUp; the catalogue does not, so each test decides when
// BuildCatalogue runs and can look at the state before it.
class WirePlayerTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // The data folder and the preference store come first, because the services created below work
    // on them.
    engine::DataDir::set_current(dir.path());
    engine::Storage::open(dir.path());
    engine.register_scene("Wiring", [](engine::Scene&) {});
    engine.load_scene_now("Wiring");
    // The hooks called below are filled in here, so this must come before createLanguage and
    // createPlayerCenter.
    WireGameServices();
    GameManager::ResetSingleton();
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    StartupServices::hooks.createLanguage(*gm);
    StartupServices::hooks.createPlayerCenter(*gm);
  }
  void TearDown() override {
    // The services are released while the singleton and the storage still exist: the catalogue was
    // given pointers to the preference and secure stores, which close last.
    gm->playerCenter.reset();
    gm->languageManager.reset();
    gm->musicCenter.reset();
    GameManager::ResetSingleton();
    StartupServices::Reset();
    engine::Storage::close();
    CatalogueTest::TearDown();
  }
  MusicCenter& BuildCatalogue() {
    MusicCenter& mc = gm->CreateMusicCenter(&engine::Storage::prefs(), &engine::Storage::secure(), dir.path());
    // The region table loads from the pack first, as at start-up.
    test::pump_until(engine, [&] { return mc.AALabelStored(); });
    // Three numbered songs, EN001 to EN003, are enough for one selected, one proposed and one idle
    // song.
    mc.InitLoadingInfo(test::CatalogueText(test::NumberedSongs(3)), nullptr);
    return mc;
  }
  GameManager* gm = nullptr;
  engine::Assets assets{std::filesystem::path(test::PackRoot())};
};

// The key is absent after SetUp, so its appearance shows that building the catalogue, and not
// creating the player center, set off the roll-over.
TEST_F(WirePlayerTest, BuildingTheCatalogueRunsThePlayerCentersRollOver) {
  ASSERT_FALSE(engine::Storage::prefs().has_key("date_last_played"));
  BuildCatalogue();
  EXPECT_TRUE(engine::Storage::prefs().has_key("date_last_played"));
}

TEST_F(WirePlayerTest, TheCatalogueReadsThePlayersChosenLanguage) {
  // Chosen before the catalogue is built; the catalogue's hook must then report the same language
  // as an enum value.
  gm->languageManager->SetUserLanguage("Spanish");
  MusicCenter& mc = BuildCatalogue();
  EXPECT_EQ(mc.hooks.UserLanguage(), EnumLanguageType::Spanish);
}

TEST_F(WirePlayerTest, TheAwardScreensNextSongIsInUseAndOthersAreNot) {
  MusicCenter& mc = BuildCatalogue();
  gm->SetSelectedMusic("EN001");
  // The hook has to find this component in the running scene, since nothing hands the award screen
  // to the catalogue.
  auto& award = engine.scene().create("Award").add_component<AwardManager>();
  award.nextsong = "EN003";
  EXPECT_TRUE(mc.IsUse(mc.clipInfos.at("EN001")));   // the selection
  EXPECT_TRUE(mc.IsUse(mc.clipInfos.at("EN003")));   // proposed next
  EXPECT_FALSE(mc.IsUse(mc.clipInfos.at("EN002")));
}

TEST_F(WirePlayerTest, ThePlayerCentersSkinRecordHasThePacksPictures) {
  // No catalogue is built here: the skin record has to be complete from the player center and the
  // pack alone.
  const SkinInfo skin = gm->playerCenter->Skin();
  EXPECT_FALSE(skin.Bg.empty());
  EXPECT_FALSE(skin.lightPrefab.empty());
}

}  // namespace
}  // namespace cadenza
