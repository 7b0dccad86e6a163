// The language page of the hall: eleven rows in a recycling list, the current language ticked,
// a tap switching the language at once. Real table file of the pack, real stores in a temporary
// folder.
#include "src/hall/language.hpp"

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/hall_sub_page.hpp"
#include "src/hall/language_ui_item.hpp"
#include "src/localisation/language_manager.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using Ostrel::Excel2Json::Export::TableHelper;

// Builds the language page in a live scene and checks it by clicking its rows. The constructor
// sets up the tables, a secure store and a language manager, and Open() then builds the page,
// opens it and runs one frame. A tap travels from the row's button to the manager, the store, the
// hooks and back to the ticks and the title. The hooks and the return to the hall append to one
// shared list, events, so the tests can check order as well as content.
class LanguagePageTest : public ::testing::Test {
 protected:
  LanguagePageTest() {
    TableHelper::Reset();
    TableHelper::SetResourceRoot(std::string(CADENZA_SOURCE_DIR) + "/content/pack/resources");
    engine::PrefSecret secret{};
    secret.fill(9);
    secure = std::make_unique<engine::SecurePrefStore>(*prefs, secret);
    LanguageHooks hooks;
    hooks.DeviceLanguage = [this] { return device; };
    hooks.SetUserProperty = [this](const std::string& k, const std::string& v) { events.push_back(k + "=" + v); };
    manager = std::make_unique<LanguageManager>(std::move(hooks), secure.get());
    // Drops whatever was reported while the manager was being created, so a test compares only the
    // events its own taps cause.
    events.clear();
  }
  ~LanguagePageTest() override { TableHelper::Reset(); }

  // The page on a 1080 × 2340 canvas, opened.
  Language& Open() {
    engine::Node& canvas = engine.scene().create("Canvas");
    canvas.add_component<engine::Canvas>();
    engine::rect_transform_of(canvas).set_size_delta({1080, 2340});
    HallSubPage& page = BuildLanguagePage(canvas, [this] { events.push_back("hall"); });
    auto* screen = page.node().get_component<Language>();
    screen->hooks.DotEvent = [this](const std::string& e, const std::string& k, const std::string& v) {
      events.push_back(e + ":" + k + "=" + v);
    };
    page.Open();
    engine.step();
    return *screen;
  }
  // Collects every shown row with an active tick, not just the first, so two ticks or none also
  // fail a comparison with a single index.
  static std::vector<int> Ticked(const Language& screen) {
    std::vector<int> out;
    for (auto* row : screen.ShownRows())
      if (row->tick->active_self()) out.push_back(row->index_);
    return out;
  }
  // Gives nullptr when the index has no row on show, which is how the scrolling test tells that a
  // row is gone. Callers that use the result directly depend on all eleven rows fitting.
  static LanguageUIItem* Row(const Language& screen, int index) {
    for (auto* row : screen.ShownRows())
      if (row->index_ == index) return row;
    return nullptr;
  }

  std::string device = "Spanish";
  // The order of these members carries lifetimes. The secure store works on prefs and the manager
  // is given a raw pointer to the secure store, so destruction in reverse order ends the manager
  // first, then both stores, and the folder last.
  test::TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  std::unique_ptr<engine::SecurePrefStore> secure;
  std::unique_ptr<LanguageManager> manager;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  std::vector<std::string> events;
};

TEST_F(LanguagePageTest, ShowsElevenNamedRowsWithTheCurrentOneTickedAndALocalisedTitle) {
  Language& screen = Open();
  EXPECT_EQ(screen.selectedLanguage, "Spanish");
  // The device hook answers Spanish and the new store holds no earlier choice, so the page starts
  // on row 3, the value of Spanish in the enum.
  EXPECT_EQ(screen.jumpIndex, 3);
  const auto rows = screen.ShownRows();
  ASSERT_EQ(rows.size(), 11u) << "all eleven rows fit the page";
  for (auto* row : rows) {
    EXPECT_EQ(row->text->text, LanguageShowName(static_cast<EnumLanguageType>(row->index_)));
    EXPECT_EQ(row->img->sprite.texture, row->index_ == 3 ? screen.selected.texture : screen.unselected.texture);
  }
  EXPECT_EQ(Ticked(screen), std::vector<int>{3});
  EXPECT_EQ(screen.node().find("Title")->get_component<engine::Text>()->text, "Idioma");
}

TEST_F(LanguagePageTest, TappingARowSwitchesStoresReportsAndMovesTheTick) {
  Language& screen = Open();
  // This text lies outside the page, so its change from "Fácil" to "Leicht" shows that a switch
  // reaches bound texts elsewhere in the scene.
  engine::Node& label = engine.scene().create("Easy");
  auto& text = label.add_component<engine::Text>();
  SetTextStr::Bind(text, "Easy");
  EXPECT_EQ(text.text, "Fácil");

  Row(screen, 5)->btn->click();  // Deutsch
  EXPECT_EQ(manager->LanguageType(), EnumLanguageType::German);
  EXPECT_EQ(text.text, "Leicht");
  EXPECT_EQ(screen.node().find("Title")->get_component<engine::Text>()->text, "Sprache");
  EXPECT_EQ(secure->get_string("userLanguage"), "German");
  // Comparing the whole list fixes the order, property first, then the event, then the return to
  // the hall, and that each happens once.
  EXPECT_EQ(events, (std::vector<std::string>{"language=German", "install:language_switch=German", "hall"}));
  EXPECT_EQ(Ticked(screen), std::vector<int>{5});

  // The row of the language already chosen: set, stored and reported again.
  events.clear();
  // Spoils the bound text by hand; it can read "Leicht" again only if choosing the same language
  // refreshes the texts anyway.
  text.text = "changed";
  Row(screen, 5)->btn->click();
  EXPECT_EQ(text.text, "Leicht");
  EXPECT_EQ(events, (std::vector<std::string>{"language=German", "install:language_switch=German", "hall"}));
}

TEST_F(LanguagePageTest, ARowWhoseTextIsNotALanguageKeepsTheCurrentOne) {
  Language& screen = Open();
  // Only the shown text changes and the index stays 0, so a tap that went by index would leave
  // Spanish and fail the test.
  Row(screen, 0)->text->text = "Klingon";
  Row(screen, 0)->btn->click();
  EXPECT_EQ(manager->LanguageType(), EnumLanguageType::Spanish);
  EXPECT_EQ(Ticked(screen), std::vector<int>{3});
}

TEST_F(LanguagePageTest, OpeningAgainJumpsToTheCurrentLanguageWhenNotAllRowsFit) {
  Language& screen = Open();
  // A list window three rows high: the current language's row must be scrolled to.
  auto& view = engine::rect_transform_of(*screen.node().find("LanguageList"));
  view.set_offset_min({0, view.size().y - 500});
  // The language changes behind the page's back, and closing and opening again must work out the
  // jump afresh. Row 10 is the last of 0 to 10, so the first rows cannot share the short window
  // with it.
  manager->SetLanguageType(EnumLanguageType::Russian);
  auto* page = screen.node().get_component<HallSubPage>();
  page->Close();
  page->Open();
  engine.step();
  EXPECT_EQ(screen.jumpIndex, 10);
  EXPECT_NE(Row(screen, 10), nullptr) << "the current language's row is shown";
  EXPECT_EQ(Row(screen, 0), nullptr) << "the first rows are scrolled away";
  EXPECT_EQ(Ticked(screen), std::vector<int>{10});
}

}  // namespace
}  // namespace cadenza
