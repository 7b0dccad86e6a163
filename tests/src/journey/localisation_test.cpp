// Every screen in every language: the headless game is walked from start-up through the first
// song, its results and the hall with its pages, and at each screen each of the eleven languages
// is chosen in turn. Every text the player can read must then be in that language (a text of
// the language table, a number, or catalogue data). The language changes without a frame in
// between: registered texts follow at once. Screenshots of four languages go to
// <build>/l10n_shots/ (docs/screens/ holds copies).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/device/device.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input_field.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/ranking_list.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/results/settlement.hpp"
#include "src/screens/loading_scene.hpp"
#include "tests/src/journey/headless_game.hpp"
#include "tests/src/journey/shown_texts.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;
using cadenza::test::HeadlessGame;

namespace {

// The languages whose screenshots are kept, with the file-name suffix.
struct Shot {
  EnumLanguageType language;
  const char* suffix;
};
constexpr Shot kShots[] = {{EnumLanguageType::English, "en"},
                           {EnumLanguageType::Chinese, "zh"},
                           {EnumLanguageType::Thai, "th"},
                           {EnumLanguageType::Russian, "ru"}};

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Localisation : ::testing::Test {
  cadenza::test::TempDir dir;
  std::filesystem::path shots = std::filesystem::path(CADENZA_BINARY_DIR) / "l10n_shots";
  std::unique_ptr<HeadlessGame> game;
  std::string typed;  // what the player typed into the search field
  std::set<std::string> names;  // players' names on the leaderboard: data, like song titles

  void SetUp() override {
    engine::Device::get().set_reachability_override(engine::NetworkReachability::NotReachable);
    std::filesystem::create_directories(shots);
    game = std::make_unique<HeadlessGame>(dir.path(), cadenza::test::HeadlessGameOptions{.songs = 2});
    game->runner->pressPlay = false;  // the test leaves the results screen itself
  }
  void TearDown() override {
    game.reset();
    engine::Device::get().set_reachability_override(std::nullopt);
    engine::Storage::close();
  }

  // Frames of the screen alone (no bot taps in the hall).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game->eng.step();
  }

  // Presses a control as a click would.
  void Tap(engine::Node& control) {
    auto* button = control.get_component<engine::Button>();
    ASSERT_NE(button, nullptr) << control.name();
    button->click();
  }

  // Chooses each language in turn and checks the screen; `shot` keeps screenshots of kShots.
  void CheckEveryLanguage(const std::string& screen, bool shot = false) {
    LanguageManager* lm = LanguageManager::Current();
    ASSERT_NE(lm, nullptr);
    const EnumLanguageType before = lm->LanguageType();
    auto data = cadenza::test::CatalogueTexts();
    data.insert(typed);
    data.insert(names.begin(), names.end());
    std::map<EnumLanguageType, std::string> drawn;
    for (int v = 0; v < kLanguageCount; ++v) {
      const auto language = static_cast<EnumLanguageType>(v);
      lm->SetLanguageType(language);
      const auto shown = cadenza::test::ShownTexts(game->eng);
      EXPECT_FALSE(shown.empty()) << screen;
      const auto bad = cadenza::test::Unlocalised(shown, language, data);
      EXPECT_TRUE(bad.empty()) << screen << " in " << LanguageTypeName(language) << " shows:\n"
                               << cadenza::test::Describe(bad);
      for (const Shot& s : kShots) {
        if (!shot || s.language != language) continue;
        const auto file = shots / (screen + "_" + s.suffix + ".png");
        game->render.request_screenshot(file);
        game->render.draw_now();
        ASSERT_TRUE(game->render.last_screenshot_ok()) << file;
        drawn[language] = read(file);
      }
    }
    if (shot) {
      EXPECT_NE(drawn[EnumLanguageType::English], drawn[EnumLanguageType::Thai])
          << screen << ": the Thai screen looks like the English one";
    }
    lm->SetLanguageType(before);
  }
};

TEST_F(Localisation, EveryScreenShowsOnlyTextsOfTheChosenLanguage) {
  HeadlessGame& g = *game;
  g.Start();
  ASSERT_TRUE(g.Until([] { return LoadingScene::Instance != nullptr; }));
  CheckEveryLanguage("startup", true);
  LoadingScene::Instance->networkPopup->set_active(true);
  CheckEveryLanguage("startup_network");
  LoadingScene::Instance->networkPopup->set_active(false);

  // A new player goes straight into the first song: the ready card, then play.
  ASSERT_TRUE(g.Until([] { return Sliders::sliders && Sliders::sliders->loaded; }));
  CheckEveryLanguage("ready", true);
  ASSERT_TRUE(g.Until([] { return Sliders::sliders && Sliders::sliders->StartPlay; }));
  ASSERT_TRUE(g.Until([&] { return g.eng.time().frame % 240 == 0; }));
  CheckEveryLanguage("play");  // no words on the field, only numbers

  ASSERT_TRUE(g.Until([] { return Settlement::Instance && Settlement::Instance->SequenceDone(); }));
  CheckEveryLanguage("results", true);
  Settlement::Instance->ReturnToHall();

  ASSERT_TRUE(g.Until([] { return MusicList::musicList != nullptr; }));
  Frames(60);
  CheckEveryLanguage("hall", true);
  auto* search = g.eng.find_component<SearchList>();
  ASSERT_NE(search, nullptr);
  search->StartSearch();
  typed = "a";
  search->node().get_component<engine::InputField>()->set_text(typed);
  Frames(60);
  ASSERT_FALSE(search->infos.empty());
  CheckEveryLanguage("search", true);
  search->EndSearch();
  g.eng.find_component<TabPanel>()->SwitchPanel("skin");
  Frames(60);
  CheckEveryLanguage("skins", true);
  g.eng.find_component<TabPanel>()->SwitchPanel("setting");
  Frames(30);
  CheckEveryLanguage("settings");
  g.eng.find_component<TabPanel>()->SwitchPanel("ranking");
  Frames(60);  // the rows have slid in
  ASSERT_NE(RankingList::instance, nullptr);
  for (const auto& row : RankingList::instance->RankingInfos) names.insert(row.userName);
  names.insert(RankingList::instance->selfInfo.userName);
  CheckEveryLanguage("ranking", true);

  // The player center, and the language page it opens.
  Tap(*g.eng.scene().root().find("PlayerCenter"));
  Frames(30);
  CheckEveryLanguage("player_center", true);
  Tap(*g.eng.scene().root().find("PlayerCenterPage")->find("Language"));
  Frames(30);
  CheckEveryLanguage("language", true);
}

}  // namespace
