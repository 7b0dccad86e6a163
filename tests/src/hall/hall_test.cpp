/*
 * Tests song rows, the song list, the search and the skin carousel on small hand-built node trees
 * instead of the full hall scene. Clip and cover loads are caught by replaced hall hooks and wait
 * until a test finishes them, so late and out-of-order arrivals can be staged exactly. The list
 * and search fixtures extend a base that opens fresh stores and resets the shared singletons
 * around each test. Tests feed made-up songs to a component, step the engine where a frame is
 * needed, and read back nodes, texts and the log of played clips. Title matching and the choice of
 * the nearest skin are called as plain functions without an engine.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_list.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/hall/search_list.hpp"
#include "src/hall/skin.hpp"
#include "src/hall/ui_list.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;
using engine::Node;
using engine::RectTransform;

namespace {

// The defaults give an easy song with a blank state, so a test spells out just the fields it is
// about.
MusicInfoPtr song(const std::string& id, const std::string& title, const std::string& singer = "Anon",
                  const std::string& state = "", const std::string& level = "easy") {
  auto m = std::make_shared<MusicInfo>();
  m->musicId = id;
  m->musicName = title;
  m->singerName = singer;
  m->ex_state = state;
  m->ex_level = level;
  return m;
}

// The clip is named after its song id, which is how `played` and `channel` can later be compared
// with ids. Its 64 samples are silent.
engine::ClipPtr clip(const std::string& id) { return engine::make_clip(id, 44100, 1, std::vector<float>(64, 0.0f)); }

// Loaders whose completion the test controls, and a music channel it can read.
struct Services {
  std::map<std::string, std::vector<HallServices::ClipDone>> clipWaiters;
  std::map<std::string, std::vector<std::pair<HallServices::CoverDone, std::function<void()>>>> coverWaiters;
  engine::ClipPtr channel;
  std::vector<std::string> played;
  Services() {
    // Hooks are global, so they are reset before the test's own go in. Those capture `this`, which
    // is why the destructor resets them again before the object is gone.
    HallServices::Reset();
    HallServices::hooks.loadClip = [this](const std::string& id, HallServices::ClipDone done) {
      clipWaiters[id].push_back(std::move(done));
    };
    HallServices::hooks.loadCover = [this](const std::string& id, HallServices::CoverDone done, std::function<void()> fin) {
      coverWaiters[id].emplace_back(std::move(done), std::move(fin));
    };
    HallServices::hooks.sourceClip = [this] { return channel; };
    HallServices::hooks.clearSourceClip = [this] { channel.reset(); };
    HallServices::hooks.playClip = [this](const engine::ClipPtr& c) {
      channel = c;
      played.push_back(c->name());
    };
    // S2 is the one song with a record, two stars; the star test uses that id.
    HallServices::hooks.starCount = [](const std::string& id) { return id == "S2" ? 2 : 0; };
  }
  ~Services() { HallServices::Reset(); }
  void finishClip(const std::string& id) {
    // The waiters leave the map before they are called, so a load requested from inside a callback
    // is kept for a later finish. It also lets tests read an empty map as "nothing pending".
    auto waiters = std::move(clipWaiters[id]);
    clipWaiters.erase(id);
    for (auto& w : waiters) w(clip(id));
  }
  // With withCover false just `fin` runs, which plays a load that ended without a picture.
  void finishCover(const std::string& id, bool withCover) {
    auto waiters = std::move(coverWaiters[id]);
    coverWaiters.erase(id);
    for (auto& [done, fin] : waiters) {
      if (withCover) {
        CoverTexture t;
        t.name = id;
        t.sprite.texture = "file:/covers/" + id + ".png";
        done(t);
      }
      fin();
    }
  }
};

struct HallFixture : ::testing::Test {
  // The stores live in this test's own folder: song rows read their records from them.
  cadenza::test::TempDir dir;
  // Members are destroyed in reverse order: the engine goes first, then the clock it was built on,
  // then these hooks, and the folder last.
  Services services;
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  Node* root = nullptr;
  HallFixture() {
    engine::Storage::open(dir.path());
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    // Loaded clips are cached statically across all rows. A clip left by an earlier test would
    // play at once and never reach the waiters.
    MusicUIItem::LoadedClips.clear();
    root = &eng.scene().create("Root");
    engine::rect_transform_of(*root).set_size_delta({1080, 2340});
  }
  // This body runs before the members are destroyed, so the stores are closed while their folder
  // still exists.
  ~HallFixture() override {
    MusicUIItem::LoadedClips.clear();
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    engine::Storage::close();
  }
  // The factory returns the base component type; the cast relies on MakeMusicRow building a
  // MusicUIItem.
  MusicUIItem& row() { return static_cast<MusicUIItem&>(MakeMusicRow(*root)); }
  GameManager& gm() { return *GameManager::Instance(); }
};

// ---- Rows ----------------------------------------------------------------------------------

TEST_F(HallFixture, LaterPreviewWinsWhicheverLoadFinishesFirst) {
  // The clicks always come in the order A, B and just the arrival of the loads is swapped. With
  // true, A's clip comes after B is already playing; with false, it comes while B is still loading
  // and must not be heard even for a moment.
  for (bool slowFirst : {true, false}) {
    // Without this the second pass would find both clips cached from the first, and there would be
    // no load to order.
    MusicUIItem::LoadedClips.clear();
    services.played.clear();
    services.channel.reset();
    MusicUIItem& a = row();
    MusicUIItem& b = row();
    a.Init(song("A", "Alpha"), "首页");
    b.Init(song("B", "Beta"), "首页");
    a.ClickPlay();
    EXPECT_TRUE(a.LoadingShown());
    EXPECT_TRUE(a.OverlayShown());
    b.ClickPlay();
    // The last click is recorded at once, before any clip arrives. A's late clip no longer matches
    // it and is dropped.
    EXPECT_EQ(gm().backgroundPlaying, "B");
    if (slowFirst) {
      services.finishClip("B");
      services.finishClip("A");
    } else {
      services.finishClip("A");
      services.finishClip("B");
    }
    EXPECT_EQ(services.played, std::vector<std::string>{"B"}) << "slow first: " << slowFirst;
    ASSERT_TRUE(services.channel);
    EXPECT_EQ(services.channel->name(), "B");
    // The rows are read after a frame, in which each one takes its look from what is now playing:
    // B shows as playing, and A goes back to its preview control without the overlay.
    eng.step();
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_FALSE(b.PreviewShown());
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_TRUE(a.PreviewShown());
    EXPECT_FALSE(a.OverlayShown());
  }
}

TEST_F(HallFixture, CachedPreviewPlaysAtOnceAndTwiceDoesNotRestart) {
  MusicUIItem& a = row();
  a.Init(song("A", "Alpha"), "首页");
  a.ClickPlay();
  services.finishClip("A");
  a.ClickPlay();  // cached: channel cleared then played again
  // The first entry comes from the finished load, the second from the click itself.
  EXPECT_EQ(services.played, (std::vector<std::string>{"A", "A"}));
  EXPECT_TRUE(services.clipWaiters.empty()) << "no second load for a cached clip";
}

TEST_F(HallFixture, PreviewLoadingAfterRowIsGoneDoesNotPlay) {
  MusicUIItem& a = row();
  a.Init(song("A", "Alpha"), "首页");
  a.ClickPlay();
  a.node().destroy();
  // The step lets the destruction take effect, so the callback really fires after its row is gone.
  // It is still held in the waiters and must neither touch the row nor start music.
  eng.step();
  services.finishClip("A");
  EXPECT_TRUE(services.played.empty());
}

TEST_F(HallFixture, LateCoverForAnEarlierSongIsIgnored) {
  MusicUIItem& r = row();
  r.Init(song("A", "Alpha"), "首页");
  r.Init(song("B", "Beta"), "首页");  // reused while A's cover is on its way
  services.finishCover("A", true);
  EXPECT_EQ(r.CoverTexture_(), "") << "A's cover must not land on B's row";
  services.finishCover("B", true);
  EXPECT_EQ(r.CoverTexture_(), "file:/covers/B.png");
  // A third song whose load brings no picture ends on the default cover, not on the one B left
  // behind.
  r.Init(song("C", "Gamma"), "首页");
  services.finishCover("C", false);
  EXPECT_EQ(r.CoverTexture_(), MusicUIItem::kDefaultCover);
}

// One row of expected looks: the song's state decides background and badge, its level decides the
// difficulty text.
struct LookCase {
  const char* state;
  const char* level;
  const char* bg;
  const char* badge;  // "" = hidden
  const char* key;  // expected difficulty text, "" = unchanged
};
TEST_F(HallFixture, BackgroundBadgeDifficultyAndStars) {
  const LookCase cases[] = {
      {"classic", "easy", MusicUIItem::kClassicBg, "", "Easy"},
      {" Folk ", "Hard", MusicUIItem::kDefaultBg, "Folk", "Hard"},
      {"", "crazy", MusicUIItem::kDefaultBg, "", "Crazy"},
      {"Kids", "legendary", MusicUIItem::kDefaultBg, "Kids", ""},
  };
  // "classic" has its own background and no badge. " Folk " still finds the badge "Folk", so
  // blanks around a state are ignored, and levels match in any case. "legendary" is an unknown
  // level and has to leave the text alone.
  for (const auto& c : cases) {
    MusicUIItem& r = row();
    // A recognisable text and colour are set first, so an unknown level can be shown to change
    // neither of them.
    r.afterDifficulty->text = "prev";
    r.afterDifficulty->color = {0.1f, 0.2f, 0.3f, 1};
    r.Init(song("S2", "Title", "Singer", c.state, c.level), "首页");
    EXPECT_EQ(r.background->sprite.texture, c.bg) << c.state;
    // The first character of the badge tells whether one is expected; for a blank one it is the
    // terminating zero.
    EXPECT_EQ(r.Addtional->node().active_self(), *c.badge != 0) << c.state;
    if (*c.badge) {
      EXPECT_EQ(r.Addtional->sprite.texture, std::string(MusicUIItem::kBadgeFolder) + c.badge);
    }
    if (*c.key) {
      EXPECT_EQ(r.afterDifficulty->text, c.key);
    } else {
      EXPECT_EQ(r.afterDifficulty->text, "prev");
      EXPECT_FLOAT_EQ(r.afterDifficulty->color.b, 0.3f);
    }
    // Two stars for S2 light the first two and leave the third off.
    EXPECT_EQ(r.stars[0]->sprite.texture, MusicUIItem::kStarOn);
    EXPECT_EQ(r.stars[1]->sprite.texture, MusicUIItem::kStarOn);
    EXPECT_EQ(r.stars[2]->sprite.texture, MusicUIItem::kStarOff);
    EXPECT_EQ(r.musicName->text, "Title");
  }
}

TEST_F(HallFixture, TitleTheFontCannotDrawSwitchesToFallback) {
  // Stands in for a font without the character 月. Each text is judged by itself: the title holds
  // it and switches font, the singer's name does not and keeps its own.
  HallServices::hooks.fontCovers = [](const std::string&, const std::string& text) { return text.find("月") == std::string::npos; };
  MusicUIItem& r = row();
  r.Init(song("A", "月光", "Singer"), "首页");
  EXPECT_EQ(r.musicName->font, MusicUIItem::kFallbackFont);
  EXPECT_EQ(r.singerName->font, "");
}

// ---- The list: saved positions, first show -------------------------------------------------

struct ListHall : HallFixture {
  std::map<std::string, std::vector<MusicInfoPtr>> lists;
  MusicList* ml = nullptr;
  UIList* ul = nullptr;
  ListHall() {
    // Sixty songs become 63 entries in "All", with banner slots at 0, 21 and 42. Even numbers go
    // to "Kids" and odd ones to "Folk", 30 each and without banners.
    for (int i = 0; i < 60; ++i) {
      if (lists["All"].size() % 21 == 0) lists["All"].push_back(nullptr);
      auto s = song(fmt::format("S{}", i), fmt::format("Song {}", i), "Anon", i % 2 ? "Folk" : "Kids");
      lists["All"].push_back(s);
      lists[s->ex_state].push_back(s);
    }
    Node& view = root->add_child("View");
    engine::rect_transform_of(view).set_size_delta({1080, 1500});
    Node& content = view.add_child("Content");
    auto& crt = engine::rect_transform_of(content);
    // Anchored and pivoted at its top left corner, the content has offset 0 at the top of the
    // list, and a positive y scrolls down.
    crt.set_anchors({0, 1}, {0, 1});
    crt.set_pivot({0, 1});
    ul = &content.add_component<UIList>();
    ul->ViewPort = &engine::rect_transform_of(view);
    ul->StartAxis = 1;
    ul->CellSize = {HallLayout::kRowWidth, HallLayout::kRowHeight};
    ml = &content.add_component<MusicList>();
    ml->unitPrefab = &MakeMusicRow;
    ml->bannerPrefab = &MakeHallBanner;
    // The list keeps a pointer to the fixture's map, so a test can compare the rows with the very
    // same entries.
    ml->infoLists = &lists;
    gm().newPlayerMusicName = "S0";
  }
  float y() const { return ul->Content().anchored_position().y; }
  void scroll(float v) { ul->Content().set_anchored_position_y(v); }
};

TEST_F(ListHall, EachListKeepsItsScrollPosition) {
  // S0 is the first-run song, so the first show does not jump to a selection and the positions
  // below come from scroll() alone.
  gm().backgroundPlaying = "S0";
  ml->CreateItem("");
  EXPECT_FLOAT_EQ(y(), 0);
  scroll(1234);
  // Switching saves the offset of the list being left under its own name. A list not shown before
  // starts at 0, and one shown before returns to where it was.
  ml->CreateItem("Folk");
  EXPECT_FLOAT_EQ(y(), 0);
  scroll(700);
  // The blank name of the first call opened this same list, so its 1234 comes back under "All".
  ml->CreateItem("All");
  EXPECT_FLOAT_EQ(y(), 1234);
  ml->CreateItem("Folk");
  EXPECT_FLOAT_EQ(y(), 700);
  ml->CreateItem("");  // blank keeps the list
  EXPECT_EQ(ml->listType, "Folk");
  EXPECT_FLOAT_EQ(y(), 700);
}

TEST_F(ListHall, FirstShowPutsTheSelectedSongThirdFromTop) {
  gm().backgroundPlaying = "S30";  // entry 32 of "All" (two banner slots before it)
  ml->CreateItem("");
  // S30 has 30 songs and the banners at 0 and 21 before it, which makes its index 32. The list
  // scrolls to the position of entry 29, three entries earlier.
  EXPECT_FLOAT_EQ(y(), std::fabs(ul->GetItemPosition(29).y));
  EXPECT_FALSE(ml->Allsong);
  // Rows are filled with their songs; the banner slot holds a banner cell.
  for (UIListElement* e : ul->GetRendererElements()) {
    if (auto* r = dynamic_cast<MusicUIItem*>(e->Com)) {
      ASSERT_TRUE(r->MusicInfo_());
      // A cell's index points straight into the list with banner slots counted, so the row has to
      // hold the same shared entry, not just an equal one.
      EXPECT_EQ(r->MusicInfo_(), lists["All"][static_cast<std::size_t>(e->Index)]);
      EXPECT_EQ(r->PageLabel(), "首页");
    }
  }
}

TEST_F(ListHall, FirstRunSongLeavesTheListAtItsTop) {
  // S0 is the playing song and also newPlayerMusicName, and that pairing keeps the list from
  // scrolling to its selection.
  gm().backgroundPlaying = "S0";
  ml->CreateItem("");
  EXPECT_FLOAT_EQ(y(), 0);
}

// ---- Search --------------------------------------------------------------------------------

TEST(SearchMatch, TitleOrSingerIgnoringCaseAndAccentsInCatalogueOrder) {
  // Titles and singers are mixed so that a query can hit either one. Song 2 matches "MOON" through
  // its singer, and song 4 in the middle of a word.
  const std::vector<MusicInfoPtr> cat = {
      song("1", "moonlight sonata", "Beethoven"), song("2", "Ode", "Moon Choir"), song("3", "Prelude", "Bach"),
      song("4", "Honeymoon", "X"),                song("5", "Ó Abre Alas", "Chiquinha Gonzaga"),
      song("6", "Für Elise", "Beethoven"),        song("7", "Bắc Kim Thang", "Dân ca"),
      song("8", "Straße", "Đàn Bầu"),             song("9", "Øresund", "Łucja"),
      song("10", "Калинка", "Народная"),          song("11", "ลอยกระทง", "İzmir"),
      song("12", "Ｆｕｌｌ Ｍｏｏｎ", "茉莉花")};
  // Outer blanks are trimmed but inner ones count: "e s" finds nothing although "Øresund" contains
  // "es". A query of blanks matches no song at all, and one that is a character longer than the
  // title also fails.
  struct Case {
    const char* query;
    std::vector<std::string> ids;
  } cases[] = {
      {"MOON", {"1", "2", "4", "12"}}, {"  bach ", {"3"}}, {"e s", {}}, {"t s", {"1"}}, {"", {}}, {"   ", {}},
      {"zzz", {}},
      // Accents and case of any Latin script, both ways round.
      {"ó abre", {"5"}}, {"o abre", {"5"}}, {"FÜR", {"6"}}, {"fur elise", {"6"}}, {"BẮC KIM", {"7"}}, {"bac kim", {"7"}},
      // Without its accents "Bắc" is also the start of "Bach".
      {"BẮC", {"3", "7"}},
      {"dan ca", {"7"}},
      // Full case folding, and stroked letters spelled out.
      {"STRASSE", {"8"}}, {"dan bau", {"8"}}, {"oresund", {"9"}}, {"LUCJA", {"9"}}, {"izmir", {"11"}},
      // Cyrillic case, Thai and Chinese as typed.
      {"КАЛИН", {"10"}}, {"народ", {"10"}}, {"กระทง", {"11"}}, {"茉莉", {"12"}}, {"ลอยกระทงๆ", {}}};
  for (const auto& c : cases) {
    std::vector<std::string> got;
    // The ids are compared as an ordered list, so a match in the wrong place fails just as a
    // missing one does.
    for (const auto& m : SearchList::Match(cat, c.query)) got.push_back(m->musicId);
    EXPECT_EQ(got, c.ids) << "query '" << c.query << "'";
  }
}

struct SearchHall : HallFixture {
  SearchList* sl = nullptr;
  UIList* results = nullptr;
  Node* noResult = nullptr;
  SearchHall() {
    Node& view = root->add_child("View");
    // At 200 per row the view holds 15 rows, enough to have all results, the header and the first
    // recommendations rendered without scrolling.
    engine::rect_transform_of(view).set_size_delta({1080, 3000});
    Node& content = view.add_child("Content");
    auto& crt = engine::rect_transform_of(content);
    crt.set_anchors({0, 1}, {0, 1});
    crt.set_pivot({0, 1});
    results = &content.add_component<UIList>();
    results->ViewPort = &engine::rect_transform_of(view);
    results->StartAxis = 1;
    results->CellSize = {1000, 200};
    noResult = &root->add_child("NoResult");
    Node& field = root->add_child("Field");
    sl = &field.add_component<SearchList>();
    for (int i = 0; i < 20; ++i) sl->catalogue.push_back(song(fmt::format("S{}", i), fmt::format("Song {}", i)));
    // The recommendations run backwards, from S19 to S0, so they cannot be mistaken for results,
    // which keep the catalogue order.
    for (int i = 19; i >= 0; --i) sl->songs.push_back(fmt::format("S{}", i));
    sl->uiList = results;
    sl->rowTemplate = &MakeMusicRow;
    sl->text = noResult->ref();
    sl->panel = content.ref();
    // Builds a bare header node in place of the real one, as its position is all that is checked.
    sl->recommTitle = [](Node& parent) -> UIComponent& {
      Node& h = parent.add_child("MostPopular");
      return h.add_component<UIComponent>();
    };
    eng.step();  // start: the header goes into the pool
  }
  // Maps slot index to song id for the song rows alone, so the header's slot shows up as a gap.
  // The map is sorted, so its first entry is the topmost song.
  std::map<int, std::string> shown() {
    std::map<int, std::string> out;
    for (UIListElement* e : results->GetRendererElements())
      if (auto* r = dynamic_cast<MusicUIItem*>(e->Com)) out[e->Index] = r->MusicInfo_()->musicId;
    return out;
  }
};

TEST_F(SearchHall, NoMatchShowsCaptionEmptyRowHeaderAndEightRecommendations) {
  sl->StartSearch();
  sl->Searching("nothing like this");
  EXPECT_TRUE(sl->NoResultShown());
  const auto rows = shown();
  // Twenty recommendations are available but eight are shown. The header takes slot 0, so they
  // fill slots 1 to 8, from S19 down to S12.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows.begin()->first, 1);
  EXPECT_EQ(rows.at(1), "S19");
  EXPECT_EQ(rows.at(8), "S12");
  ASSERT_TRUE(results->recommObj);
  // The header sits 100 - 48 = 52 above the position of the slot it fills.
  EXPECT_FLOAT_EQ(engine::rect_transform_of(*results->recommObj.get()).anchored_position().y,
                  results->GetItemPosition(0).y + 100 - 48);
}

TEST_F(SearchHall, ResultsThenRecommendationsAndBlankQueryShowsOnlyRecommendations) {
  sl->StartSearch();
  // The leading blank is trimmed, and the match runs on inside the title, so "song 1" also finds
  // Song 10 to Song 19.
  sl->Searching(" song 1");  // Song 1, Song 10..19
  EXPECT_FALSE(sl->NoResultShown());
  auto rows = shown();
  EXPECT_EQ(rows.at(0), "S1");
  EXPECT_EQ(rows.at(1), "S10");
  EXPECT_EQ(rows.at(10), "S19");
  EXPECT_EQ(rows.count(11), 0u) << "header slot";
  // S19 is already the last result in slot 10 and still leads the recommendations; the two groups
  // are not checked against each other.
  EXPECT_EQ(rows.at(12), "S19");  // first recommendation
  for (UIListElement* e : results->GetRendererElements()) {
    if (auto* r = dynamic_cast<MusicUIItem*>(e->Com)) {
      EXPECT_EQ(r->PageLabel(), "搜索");
    }
  }
  sl->Searching("   ");
  rows = shown();
  // A blank query has no results either, but the caption is kept for a real query that failed. The
  // header moves up to slot 0 as before.
  EXPECT_FALSE(sl->NoResultShown());
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows.begin()->first, 1);
}

// ---- Skin carousel -------------------------------------------------------------------------

TEST(SkinCarousel, NearestElementLowerIndexOnTies) {
  // With a spacing of 100, x = -50 lies halfway between 0 and 1 and stays at 0, while -50.5 has
  // passed the middle and gives 1. Far beyond the end, -5000 is held at the last index, 3.
  struct Case {
    float x;
    int idx;
  } cases[] = {{-1, 0}, {-50, 0}, {-50.5f, 1}, {-150, 1}, {-250, 2}, {-299, 3}, {-5000, 3}};
  for (const auto& c : cases) EXPECT_EQ(Skin::NearestIndex(c.x, 100, 4), c.idx) << c.x;
}

TEST_F(HallFixture, SkinSwipeRightOfStartKeepsCurrentElement) {
  Node& carousel = root->add_child("Skin");
  Node& content = carousel.add_child("Content");
  // Four elements, each with a child named "Highlight", stand in for the skin entries.
  for (int i = 0; i < 4; ++i) content.add_child(fmt::format("E{}", i)).add_child("Highlight");
  auto& skin = carousel.add_component<Skin>();
  // The content is assigned before the first step, so the component has it when it starts.
  skin.contentTransform = &engine::rect_transform_of(content);
  eng.step();
  skin.SetContent(2);
  eng.step();
  // Element 2 is centred two spacings of 252.9 to the left, at -505.8.
  EXPECT_FLOAT_EQ(skin.contentTransform->anchored_position().x, -252.9f * 2);
  skin.BeginDrag();
  // 40 lies to the right of the start, where the nearest element would be 0. A drag out there must
  // keep element 2 instead.
  skin.contentTransform->set_anchored_position_x(40);
  eng.step();
  EXPECT_EQ(skin.newEleIdx, 2);
  // 260 / 252.9 is about 1.03, so element 1 is now nearest. The element the drag began on stays
  // remembered as 2 until the finger lifts.
  skin.contentTransform->set_anchored_position_x(-260);
  eng.step();
  EXPECT_EQ(skin.newEleIdx, 1);
  EXPECT_EQ(skin.originalEleIdx, 2);
  // Letting go snaps the content from -260 to the exact place of element 1, within one frame.
  skin.EndDrag();
  eng.step();
  EXPECT_FLOAT_EQ(skin.contentTransform->anchored_position().x, -252.9f);
}

}  // namespace
