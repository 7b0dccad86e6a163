/*
 * Drives the language screen, its rows and the two-entry dropdown against a real LanguageManager,
 * with preferences in a temporary folder and the texts read from the content pack. The manager
 * starts from a device language of Spanish; a click on a row changes the manager, which updates
 * visible labels and the secure store. User properties, screen events and the hall refresh all
 * land in one events list, so tests can check their order across both sets of hooks.
 */
#include "src/player/language.hpp"

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "engine/ui/text.hpp"
#include "src/player/language_dropdown.hpp"
#include "src/player/language_manager.hpp"
#include "src/player/language_ui_item.hpp"
#include "src/player/set_text_str.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using Ostrel::Excel2Json::Export::TableHelper;

// The members build on one another in declaration order: prefs opens a file inside dir, and secure
// wraps prefs. Destruction runs in reverse, so the store is gone before its folder.
class LanguageScreenTest : public ::testing::Test {
 protected:
  LanguageScreenTest() {
    // TableHelper's state is static and outlives a test, so it is cleared here before the root is
    // set and again in the destructor.
    TableHelper::Reset();
    TableHelper::SetResourceRoot(std::string(CADENZA_SOURCE_DIR) + "/content/pack/resources");
    engine::PrefSecret secret{};
    secret.fill(9);
    secure = std::make_unique<engine::SecurePrefStore>(*prefs, secret);
    LanguageHooks hooks;
    hooks.DeviceLanguage = [] { return std::string("Spanish"); };
    hooks.SetUserProperty = [this](const std::string& k, const std::string& v) { events.push_back(k + "=" + v); };
    manager = std::make_unique<LanguageManager>(std::move(hooks), secure.get());
    // Drops anything reported while the manager was being built, so that a test sees just the
    // events it causes.
    events.clear();
  }
  ~LanguageScreenTest() override { TableHelper::Reset(); }

  // Loads the scene, then fills in sprites and hooks by hand. ChangeUpdate has to come last
  // because the rows take their selected or unselected sprite from the values set just before it.
  Language& Open() {
    RegisterLanguageScene(engine);
    engine.load_scene_now(kLanguageScene);
    auto* screen = engine.find_component<Language>();
    EXPECT_NE(screen, nullptr);
    screen->selected.texture = "selected";
    screen->unselected.texture = "unselected";
    screen->hooks.DotEvent = [this](const std::string& e, const std::string& k, const std::string& v) {
      events.push_back(e + ":" + k + "=" + v);
    };
    screen->hooks.RefreshHallTab = [this] { events.push_back("hall"); };
    screen->ChangeUpdate();
    return *screen;
  }
  // Index of the ticked rows.
  static std::vector<int> Ticked(const Language& screen) {
    std::vector<int> out;
    for (auto* row : screen.rows)
      if (row->tick->active_self()) out.push_back(row->index_);
    return out;
  }

  test::TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  std::unique_ptr<engine::SecurePrefStore> secure;
  std::unique_ptr<LanguageManager> manager;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  std::vector<std::string> events;
};

TEST_F(LanguageScreenTest, ShowsElevenNamedRowsWithTheCurrentOneTicked) {
  Language& screen = Open();
  ASSERT_EQ(screen.rows.size(), 11u);
  EXPECT_EQ(screen.selectedLanguage, "Spanish");
  // Spanish is entry 3 of EnumLanguageType, and rows follow the enum order, so row 3 carries the
  // tick and the selected sprite.
  EXPECT_EQ(screen.jumpIndex, 3);
  for (int i = 0; i < 11; ++i) {
    auto* row = screen.rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(row->node().name(), "LanguageUIItem" + std::to_string(i));
    EXPECT_EQ(row->text->text, LanguageShowName(static_cast<EnumLanguageType>(i)));
    EXPECT_EQ(row->img->sprite.texture, i == 3 ? "selected" : "unselected");
  }
  EXPECT_EQ(Ticked(screen), std::vector<int>{3});
}

TEST_F(LanguageScreenTest, TappingARowSwitchesStoresReportsAndMovesTheTick) {
  Language& screen = Open();
  engine::Node& label = engine.scene().create("Easy");
  auto& text = label.add_component<engine::Text>();
  label.add_component<SetTextStr>().SettingKey("Easy");
  // The label is already in the device language before any tap, which makes the later change to
  // "Leicht" attributable to the click.
  EXPECT_EQ(text.text, "Fácil");

  screen.rows[5]->btn->click();  // Deutsch
  EXPECT_EQ(manager->LanguageType(), EnumLanguageType::German);
  EXPECT_EQ(text.text, "Leicht");
  EXPECT_EQ(secure->get_string("userLanguage"), "German");
  EXPECT_EQ(events, (std::vector<std::string>{"language=German", "install:language_switch=German", "hall"}));
  EXPECT_EQ(Ticked(screen), std::vector<int>{5});

  // The row of the language already chosen: set, stored and reported again.
  events.clear();
  // Overwrites the label by hand, so finding "Leicht" again proves that a tap on the current
  // language still refreshes the texts.
  text.text = "changed";
  screen.rows[5]->btn->click();
  EXPECT_EQ(text.text, "Leicht");
  EXPECT_EQ(events, (std::vector<std::string>{"language=German", "install:language_switch=German", "hall"}));
}

TEST_F(LanguageScreenTest, ARowWhoseTextIsNotALanguageKeepsTheCurrentOne) {
  Language& screen = Open();
  // The click goes by the row's visible text, not its index: row 0 with an unknown name changes
  // neither the language nor the tick.
  screen.rows[0]->text->text = "Klingon";
  screen.rows[0]->btn->click();
  EXPECT_EQ(manager->LanguageType(), EnumLanguageType::Spanish);
  EXPECT_EQ(Ticked(screen), std::vector<int>{3});
}

TEST_F(LanguageScreenTest, DropdownOffersEnglishAndChinese) {
  engine::Node& n = engine.scene().create("Dropdown");
  // Set before the dropdown is added, since the component picks its starting value from the
  // current language: Chinese is option 1.
  manager->SetLanguageType(EnumLanguageType::Chinese);
  auto& dd = n.add_component<LanguageDropdown>();
  EXPECT_EQ(dd.options, (std::vector<std::string>{"English", "简体中文"}));
  EXPECT_EQ(dd.value, 1);
  dd.OnValueChanged(0);
  EXPECT_EQ(manager->LanguageType(), EnumLanguageType::English);
  // "Deutsch" is a working row on the language screen, yet chosen through the dropdown it leaves
  // English in force.
  dd.options[1] = "Deutsch";
  dd.OnValueChanged(1);
  EXPECT_EQ(manager->LanguageType(), EnumLanguageType::English);
}

}  // namespace
}  // namespace cadenza
