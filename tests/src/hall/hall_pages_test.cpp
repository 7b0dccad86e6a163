// The hall's search page, tab round trips, skin panel and player center as a player reaches them:
// the real "MusicHall" scene, keys and taps through the UI input, the player center on the real
// stores of the fixture's folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/hall/hall_sub_page.hpp"
#include "src/hall/player_center_page.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/skin.hpp"
#include "src/hall/tab_panel.hpp"
#include "src/player/player_center.hpp"
#include "tests/src/hall/hall_fixture.hpp"

using namespace cadenza;

namespace {

// Drives the real hall scene through raw keys and pointers, so a test goes through the same hit
// testing and focus as a player. The clip hook, the player center and the input system are put in
// place first and the scene is opened last, so the scene finds them ready when its components are
// built.
struct HallPages : test::HallFixture {
  engine::UiInput input;
  std::unique_ptr<PlayerCenter> player;

  HallPages() : HallFixture("Kids") {
    // The callback is dropped, so no preview clip ever arrives and no hall music can start in
    // these tests.
    HallServices::hooks.loadClip = [](const std::string&, HallServices::ClipDone) {};
    PlayerCenterHooks hooks;
    hooks.LoadResource = [](std::string_view) { return std::optional<std::string>(); };
    player = std::make_unique<PlayerCenter>(nullptr, PlayerCenterStores{}, std::move(hooks));
    eng.add_system(engine::Phase::Input, input);
    OpenHall();
  }
  // The engine belongs to the base fixture and outlives `input`, so the system is taken out here;
  // otherwise the engine would still refer to a destroyed member.
  ~HallPages() override { eng.remove_system(input); }

  // Inactive nodes are found too, which the checks on hidden controls rely on. The result is
  // dereferenced directly, so the name has to exist in the open scene.
  engine::Node& node(const char* name) { return *eng.scene().find(name); }
  engine::RectTransform& field() { return engine::rect_transform_of(node("SearchInput")); }
  SearchList& search() { return *eng.find_component<SearchList>(); }
  Skin& skins() { return *eng.find_component<Skin>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.step();
  }
  // Down and up are both fed before the single step, so one call is one complete key stroke plus
  // the frame that handles it.
  void press(const std::string& key) {
    input.events().key_down(key);
    input.events().key_up(key);
    eng.step();
  }
  // A finger's tap at the centre of `n`.
  void tap(engine::Node& n) {
    std::vector<engine::Canvas*> cs;
    engine::canvases_in_draw_order(eng, cs);
    const engine::Rect r = engine::rect_transform_of(n).world_rect();
    // The node's centre, such as x 120 for a rect at 100 that is 40 wide, is mapped to window
    // pixels by the first canvas in draw order. That mapping is used for whatever node is tapped.
    const engine::Vec2 px = cs.front()->to_window_px(engine::Vec2{r.x + r.width / 2, r.y + r.height / 2});
    // Down and up carry the same pointer id and position, so they pair up as a tap and not as a
    // drag.
    input.events().pointer_down(1, px.x, px.y);
    input.events().pointer_up(1, px.x, px.y);
    eng.step();
  }
  // The top bar as the song tab shows it: tabs, counters, player center, caption and the field
  // at its place; no back control.
  void ExpectTopBarAtRest() {
    for (const char* name : SearchList::kHiddenWhileSearching) EXPECT_TRUE(node(name).active_self()) << name;
    EXPECT_FALSE(node("SearchBack").active_self());
    // The resting x is read from the SearchList itself, so this check follows the component's own
    // value, while the width of 360 is fixed here.
    EXPECT_FLOAT_EQ(field().anchored_position().x, search().xvalue);
    EXPECT_FLOAT_EQ(field().size().x, 360);
    EXPECT_FLOAT_EQ(engine::rect_transform_of(node("TopPanel")).anchored_position().x, 0);
  }
};

TEST_F(HallPages, SearchIsLeftByItsBackControlAndByEscape) {
  // Both ways out run in turn on the same scene, so the second pass also proves that the first one
  // left the search able to open again.
  const struct {
    const char* way;
    std::function<void(HallPages&)> leave;
  } ways[] = {{"back control", [](HallPages& h) { h.tap(h.node("SearchBack")); }},
              {"Escape", [](HallPages& h) { h.press("Escape"); }}};
  ExpectTopBarAtRest();
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    tap(node("SearchInput"));
    // Fatal on purpose: if the tap did not open the search, the checks on leaving it would say
    // nothing.
    ASSERT_TRUE(search().search);
    for (const char* name : SearchList::kHiddenWhileSearching) EXPECT_FALSE(node(name).active_self()) << name;
    EXPECT_TRUE(node("SearchBack").active_self());
    EXPECT_TRUE(node("SearchResult").active_self());
    // The field widens from 360 to 540 while searching; ExpectTopBarAtRest later checks that it
    // shrinks back.
    EXPECT_FLOAT_EQ(field().size().x, 540);
    w.leave(*this);
    EXPECT_FALSE(search().search);
    EXPECT_FALSE(node("SearchResult").active_self());
    EXPECT_TRUE(node("MusicPanel").active_self());
    ExpectTopBarAtRest();
  }
  // Escape on the song list leaves everything as it is.
  press("Escape");
  EXPECT_TRUE(node("MusicPanel").active_self());
  ExpectTopBarAtRest();
}

TEST_F(HallPages, TheSearchFieldComesBackAfterEveryTabRoundTrip) {
  auto& tabs = *eng.find_component<TabPanel>();
  // "skin" comes first and last, so a repeated visit after other tabs is covered as well as a
  // first one.
  for (const char* tab : {"skin", "setting", "ranking", "skin"}) {
    SCOPED_TRACE(tab);
    tabs.SwitchPanel(tab);
    frames(5);
    // Just the sign is checked while the field is away; the exact resting place is demanded after
    // the return to "music".
    EXPECT_GT(field().anchored_position().x, 0) << "the field leaves with the song page";
    tabs.SwitchPanel("music");
    frames(5);
    ExpectTopBarAtRest();
  }
}

TEST_F(HallPages, TheRecommendationHeaderSitsBelowTheResultsAndGoesWithThem) {
  tap(node("SearchInput"));
  search().Searching("Song 1");  // Song 1, Song 10 … Song 19
  // With 11 results in slots 0 to 10, slot r = 11 is the header's own and r + 1 = 12 holds the
  // first recommendation. The two comparisons below use the neighbours on either side of the
  // header.
  const auto r = static_cast<std::int32_t>(search().infos.size());
  ASSERT_EQ(r, 11);
  engine::Node* header = search().uiList->node().find("MostPopular(Clone)");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->active_self());
  const float headerY = engine::rect_transform_of(*header).anchored_position().y;
  // Positions fall as the list goes down, so a smaller y means lower on the page.
  EXPECT_LT(headerY, search().uiList->GetItemPosition(r - 1).y) << "below the last result";
  EXPECT_GT(headerY, search().uiList->GetItemPosition(r + 1).y) << "above the first recommendation";
  // Scrolled far down the header leaves with its slot; leaving the search hides it too.
  search().uiList->Content().set_anchored_position_y(5000);
  // RefreshItem is called by hand, so the effect of the new scroll offset is seen at once instead
  // of after a frame.
  search().uiList->RefreshItem();
  EXPECT_FALSE(header->active_self());
  search().uiList->Content().set_anchored_position_y(0);
  search().uiList->RefreshItem();
  EXPECT_TRUE(header->active_self());
  tap(node("SearchBack"));
  EXPECT_FALSE(header->active_self());
}

TEST_F(HallPages, SkinsAreLookedAtByTapAndArrowsAndChosenWithUse) {
  auto& tabs = *eng.find_component<TabPanel>();
  tabs.SwitchPanel("skin");
  frames(5);
  Skin& carousel = skins();
  EXPECT_EQ(carousel.newEleIdx, 0);
  // An element counts as shown when its carousel item is fully opaque and the large picture with
  // the same index is active, so both halves of the panel have to agree.
  auto shown = [&](std::size_t i) {
    return carousel.SkinUIItems[i]->canvasGroup->alpha == 1.0f && carousel.LargeImg->child(i)->active_self();
  };
  EXPECT_TRUE(shown(0));
  tap(*carousel.objs[1]);
  frames(2);
  EXPECT_EQ(carousel.newEleIdx, 1);
  EXPECT_TRUE(shown(1));
  EXPECT_FALSE(shown(0));
  // The content follows: the element looked at is centred.
  EXPECT_FLOAT_EQ(carousel.contentTransform->anchored_position().x, -carousel.eledis);
  // Starting from element 1, the presses lead to 2, then 3, and the third has nowhere to go.
  for (const char* key : {"Right", "Right", "Right"}) press(key);
  frames(2);
  EXPECT_EQ(carousel.newEleIdx, 3) << "the last skin stops the arrows";
  press("Left");
  frames(2);
  EXPECT_EQ(carousel.newEleIdx, 2);
  EXPECT_TRUE(shown(2));
  EXPECT_EQ(PlayerCenter::Instance->SkinName, SkinNameEnum::默认皮肤) << "looking is not choosing";
  SkinUIItem& row = *carousel.SkinUIItems[2];
  ASSERT_TRUE(row.Use->active_self());
  tap(*row.Use.get());
  // The choice moves as a whole: the stored skin changes, the in-use mark appears in place of the
  // Use control, and the skin chosen before loses its mark.
  EXPECT_EQ(PlayerCenter::Instance->SkinName, SkinNameEnum::青蛙王子);
  EXPECT_TRUE(row.InUseShown());
  EXPECT_FALSE(row.Use->active_self());
  EXPECT_FALSE(carousel.SkinUIItems[0]->InUseShown());
  EXPECT_EQ(eng.scene().name(), "MusicHall") << "choosing in the hall starts no song";
}

TEST_F(HallPages, ThePlayerCenterShowsTheFiguresAndOpensTheLanguagePage) {
  // The figures are set before the page is opened, so the texts can be read straight after the
  // tap.
  player->SetTotalPoint(4321);
  player->SetWeekTotalPoint(321);
  tap(node("PlayerCenter"));
  auto* page = eng.find_component<PlayerCenterPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->node().active_self());
  EXPECT_EQ(page->totalPoint->text, "4321");
  EXPECT_EQ(page->weekPoint->text, "321");
  EXPECT_EQ(page->skin->text, "默认皮肤") << "the key shows without a language manager";
  // The tap goes to the parent of the language text, the control that carries it, and not to the
  // text's own node.
  tap(*page->language->node().parent());
  engine::Node& language = node("LanguagePage");
  EXPECT_TRUE(language.active_self());
  // Top follows the pages as they open and close: the language page while it lies over the player
  // center, and null once both are closed.
  EXPECT_EQ(HallSubPage::Top(), language.get_component<HallSubPage>());
  // Both pages have a node called "Back", so each is looked up below its own page and not in the
  // whole scene.
  tap(*language.find("Back"));
  EXPECT_FALSE(language.active_self());
  EXPECT_TRUE(page->node().active_self()) << "back returns to the player center";
  tap(*page->node().find("Back"));
  EXPECT_FALSE(page->node().active_self());
  EXPECT_EQ(HallSubPage::Top(), nullptr);
}

}  // namespace
