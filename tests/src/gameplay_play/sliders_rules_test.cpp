// Rules of the play screen controller and the spawner on a built "MainGame" screen, with the
// chart fed by hand (Load gets no chart, so nothing moves until a test says so).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/key_lanes.hpp"
#include "src/gameplay/main_game_scene.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/core/object_pool.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// Builds the play screen on a bare engine with a manual clock of 1/60 s a step, and lets tests
// call the controller's methods one at a time. The chart load is made to fail, so the field stays
// still and a test sets the speed with Tempo, feeds entries from Chart to the spawner and reads
// the result with Tiles. Singletons, hooks and storage are process-wide, so the constructor resets
// or opens them before the scene loads. The engine is declared before the systems that use it and
// so outlives them, which is why the destructor takes input and tweens out first.
struct Screen : ::testing::Test {
  test::TempDir dir;
  engine::ManualClock clock{1.0 / 60.0};
  engine::Engine eng{clock};
  engine::UiInput input;
  engine::TweenManager tweens;
  engine::AudioEngine audio{eng, {}};
  Sliders* s = nullptr;

  Screen() {
    SoundManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    PlayServices::ResetDefaults();
    // Must be in place before the scene loads, since the load asks for the chart through this
    // hook.
    PlayServices::hooks.loadJson = [](const std::string&) { return engine::Task<std::string>::failed({"held back"}); };
    PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
    engine::Storage::open(dir.path());
    // A new player gets the teaching stops, which would change the rules tested here.
    engine::Storage::prefs().set_bool("isNewPlayer", false);
    eng.add_system(engine::Phase::Input, input);
    eng.add_system(engine::Phase::Animate, tweens);
    SoundManager::Instance()->Init();
    RegisterMainGame(eng);
    eng.load_scene_now(Sliders::kScene);
    eng.step();
    // The controller is picked up after a step has run on the loaded scene; a test that loads the
    // scene again must fetch it again.
    s = Sliders::sliders;
  }
  ~Screen() override {
    eng.remove_system(input);
    eng.remove_system(tweens);
    PlayServices::ResetDefaults();
    engine::Storage::close();
  }
  // Tempo by hand: the speed of the worked examples.
  void Tempo(float min_speed) {
    // These times all derive from the speed and must change with it. At 2160 units a second,
    // mintime is 540 / 2160 = 0.25 s and newPlayerBacktime is 270 / 2160 = 0.125 s.
    s->min_speed = min_speed;
    s->mintime = s->sliderHeight / min_speed;
    s->backtime = s->decisionLineHeight / min_speed;
    s->newPlayerBacktime = s->sliderWidth / min_speed;
  }
  // The active tiles in child order, which the tests take as spawn order; tiles parked in the pool
  // are inactive and left out.
  std::vector<engine::Node*> Tiles() const {
    std::vector<engine::Node*> out;
    engine::Node& f = s->top->node();
    for (std::size_t i = 0; i < f.child_count(); ++i)
      if (f.child(i)->active_self()) out.push_back(f.child(i));
    return out;
  }
  // Times are in milliseconds, and the kinds are given as the chart's own text.
  static std::deque<Rhythm> Chart(std::initializer_list<std::pair<float, const char*>> e) {
    std::deque<Rhythm> d;
    for (auto& [t, k] : e) d.push_back(Rhythm(t, k, 0, 0, {}));
    return d;
  }
};

}  // namespace

TEST_F(Screen, GeometryFollowsThePlayArea) {
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->width, 1080.0f);
  // A quarter of the width makes a lane, and a tile is two lane widths high. The lane centres
  // below run from -540 + 135 = -405 to 405.
  EXPECT_FLOAT_EQ(s->sliderWidth, 270.0f);
  EXPECT_FLOAT_EQ(s->sliderHeight, 540.0f);
  EXPECT_NEAR(s->decisionLineHeight, 678.6f, 1e-3);
  EXPECT_NEAR(s->top->anchored_position().y, 678.6f, 1e-3);
  EXPECT_FLOAT_EQ(s->coin->anchored_position().y, 2340.0f);
  ASSERT_EQ(s->lanes.raceLine.size(), 4u);
  EXPECT_FLOAT_EQ(s->lanes.raceLine[0].x, -405.0f);
  EXPECT_FLOAT_EQ(s->lanes.raceLine[3].x, 405.0f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s->lines[static_cast<std::size_t>(i)]->anchored_position().x, 270.0f * (i + 1));
}

// A lower bound belongs to its own bucket: 10 falls in fps_10_20 and 9.99 does not. Exactly 60
// already counts as More_than60.
TEST(SlidersFps, Buckets) {
  const struct {
    float fps;
    const char* bucket;
  } cases[] = {{0, "less_than10"}, {9.99f, "less_than10"}, {10, "fps_10_20"}, {29.9f, "fps_20_30"},
               {30, "fps_30_40"}, {45, "fps_40_50"}, {59.9f, "fps_50_60"}, {60, "More_than60"}, {144, "More_than60"}};
  for (const auto& c : cases) EXPECT_EQ(Sliders::CalculateFps(c.fps), c.bucket) << c.fps;
}

TEST_F(Screen, SpawnerTurnsEntriesIntoTilesOnePerCall) {
  Tempo(2160.0f);
  // A hold becomes a long tile when its travel exceeds 1.5 tile heights, 810 units: 400 ms at 2160
  // is 864 and long, 350 ms is 756 and short. A call that takes a start also takes its matching
  // end, even from behind another entry, which then stays in the list. A start that borrows the
  // next entry as its end leaves that entry for a later call.
  const struct {
    std::deque<Rhythm> chart;
    int calls;
    std::size_t tiles;       // active tiles after the calls
    std::size_t left;        // entries left in the list
    int longTiles;
  } cases[] = {
      {Chart({{2000, "light"}}), 1, 1, 0, 0},
      {Chart({{2000, "heavy"}}), 1, 2, 0, 0},
      {Chart({{2000, "tag01"}, {2400, "tag02"}}), 1, 1, 0, 1},      // 864 > 810: long
      {Chart({{2000, "tag01"}, {2350, "tag02"}}), 1, 1, 0, 0},      // 756: short
      {Chart({{2000, "tag03"}, {2400, "tag04"}}), 1, 2, 0, 2},
      {Chart({{2000, "tag01"}, {2100, "light"}, {2600, "tag02"}}), 1, 1, 1, 1},  // the light waits
      {Chart({{2000, "tag01"}, {2600, "light"}}), 1, 1, 1, 1},      // no end: ends at the next entry
      {Chart({{2000, "tag01"}}), 1, 0, 0, 0},                       // last entry: nothing
      {Chart({{2000, "startHigh"}, {2000, "light"}}), 2, 1, 0, 0},
  };
  for (const auto& c : cases) {
    // Clears the last case's tiles so that the counts below belong to this case alone.
    for (engine::Node* t : Tiles()) t->destroy();
    eng.step();
    // The spawner removes what it consumes, so it works on a copy and the failure messages can
    // still read the chart's first entry.
    std::deque<Rhythm> list = c.chart;
    for (int i = 0; i < c.calls; ++i) s->CreatingSliders(list);
    const auto tiles = Tiles();
    int longs = 0;
    for (engine::Node* t : tiles) longs += t->name() == "LongSlider";
    EXPECT_EQ(tiles.size(), c.tiles) << RhythmKindText(c.chart.front().pressKey) << " / " << c.chart.size();
    EXPECT_EQ(list.size(), c.left) << RhythmKindText(c.chart.front().pressKey);
    EXPECT_EQ(longs, c.longTiles) << RhythmKindText(c.chart.front().pressKey);
  }
}

TEST_F(Screen, PairsSitAtOneHeightTwoLanesApartAndOnlyTheFirstChangesColour) {
  Tempo(2160.0f);
  std::deque<Rhythm> list = Chart({{3000, "SPheavy"}});
  s->CreatingSliders(list);
  const auto tiles = Tiles();
  ASSERT_EQ(tiles.size(), 2u);
  auto* a = tiles[0]->get_component<engine::RectTransform>();
  auto* b = tiles[1]->get_component<engine::RectTransform>();
  // Height is speed times chart time: 2160 * 3 = 6480 for both tiles. Two lanes of 270 give the
  // 540 between them.
  EXPECT_FLOAT_EQ(a->anchored_position().y, 2160.0f * 3.0f);
  EXPECT_FLOAT_EQ(b->anchored_position().y, 2160.0f * 3.0f);
  EXPECT_FLOAT_EQ(std::abs(a->anchored_position().x - b->anchored_position().x), 540.0f);
  EXPECT_TRUE(tiles[0]->get_component<ClickOn>()->changecolor);
  EXPECT_FALSE(tiles[1]->get_component<ClickOn>()->changecolor);
}

TEST_F(Screen, LongTileStartsOneLaneWidthAboveItsBottom) {
  Tempo(2160.0f);
  std::deque<Rhythm> list = Chart({{2000, "tag01"}, {2500, "tag02"}});
  s->CreatingSliders(list);
  const auto tiles = Tiles();
  ASSERT_EQ(tiles.size(), 1u);
  auto* rt = tiles[0]->get_component<engine::RectTransform>();
  // Half a second at 2160 makes a tile 1080 high, with its pivot at 270 / 1080 = 0.25. The pivot
  // stands at 2 s * 2160 = 4320, so the bottom edge lies at 4050 and the start point meets the
  // line on time.
  EXPECT_FLOAT_EQ(rt->size().y, 1080.0f);
  EXPECT_FLOAT_EQ(rt->pivot().y, 270.0f / 1080.0f);
  EXPECT_FLOAT_EQ(rt->anchored_position().y, 4320.0f);
  EXPECT_FLOAT_EQ(tiles[0]->get_component<ClickOn>()->longtimeuse, 0.5f);
}

TEST_F(Screen, TilesLeavingTheScreenAreReusedFromThePool) {
  Tempo(2160.0f);
  std::deque<Rhythm> list = Chart({{2000, "light"}});
  s->CreatingSliders(list);
  engine::Node* first = Tiles().at(0);
  // Parking makes the node inactive but keeps it alive, so its address can be compared with the
  // tile spawned next.
  ObjectPool::Instance()->PutInPool(*first);
  list = Chart({{2500, "light"}});
  s->CreatingSliders(list);
  ASSERT_EQ(Tiles().size(), 1u);
  EXPECT_EQ(Tiles()[0], first);
}

TEST_F(Screen, CoinRowsFollowTheCoinCycleMintimeApart) {
  Tempo(2160.0f);
  // The first row stands at the distance covered in this time: 1 s * 2160 = 2160. Later rows are
  // 2160 * 0.25 = 540 apart.
  s->time = 1.0f;
  s->CreatingCoin();
  engine::Node& field = s->coin->node();
  std::set<float> rows;
  std::vector<float> xs;
  for (std::size_t i = 0; i < field.child_count(); ++i) {
    auto* rt = field.child(i)->get_component<engine::RectTransform>();
    rows.insert(rt->anchored_position().y);
    xs.push_back(rt->anchored_position().x);
  }
  // The set merges equal heights, so its size is the number of rows; 36 to 72 coins over 18 rows
  // average two to four a row.
  EXPECT_EQ(rows.size(), 18u);
  EXPECT_GE(field.child_count(), 36u);
  EXPECT_LE(field.child_count(), 72u);
  EXPECT_NEAR(*rows.begin(), 2160.0f, 1e-2);
  EXPECT_NEAR(*std::next(rows.begin()) - *rows.begin(), 2160.0f * s->mintime, 1e-2);
  const float cycle[4] = {135.0f, -135.0f, 405.0f, -405.0f};  // lanes 2, 1, 3, 0
  // The cycle runs on through the child order and does not start again with a new row.
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i], cycle[i % 4]) << i;
  EXPECT_EQ(s->lanes.raceLineIndex, 2);
  EXPECT_FALSE(s->lanes.posSwitch);
}

TEST_F(Screen, LivesAddLifeGivesFiveIconsAndLoseLifeDimsFromTheEnd) {
  EXPECT_EQ(s->life, 3);
  s->AddLife();
  EXPECT_EQ(s->life, 5);
  EXPECT_EQ(s->lifeItems.size(), 5u);
  s->LoseLife();
  EXPECT_EQ(s->life, 4);
  EXPECT_FLOAT_EQ(s->lifeItems[4]->color.a, 0.3f);
  EXPECT_FLOAT_EQ(s->lifeItems[3]->color.a, 1.0f);
  // Six calls on four lives: the last two find none left and must not take the count below zero.
  for (int i = 0; i < 6; ++i) s->LoseLife();
  EXPECT_EQ(s->life, 0) << "no life left: nothing more to lose";
  // The revive grants a single life and lights the first icon again.
  s->Continue();
  EXPECT_EQ(s->life, 1);
  EXPECT_TRUE(s->if_continue);
  EXPECT_FLOAT_EQ(s->lifeItems[0]->color.a, 1.0f);
}

TEST_F(Screen, KeyPressesTheLowestUntappedTileOfItsLane) {
  Tempo(2160.0f);
  s->StartPlay = true;
  s->skinBtn->set_active(false);  // the skin control stands over lane 0 until the first start
  // Two tiles in the walk's lanes; put both in lane 0, the lower one just above the line.
  std::deque<Rhythm> list = Chart({{2000, "light"}, {2300, "light"}});
  s->CreatingSliders(list);
  s->CreatingSliders(list);
  auto tiles = Tiles();
  ASSERT_EQ(tiles.size(), 2u);
  for (engine::Node* t : tiles) t->get_component<engine::RectTransform>()->set_anchored_position_x(-405.0f);
  // Moves the field down by two seconds of travel, which brings the tile of time 2000 to the
  // decision line. The other is 0.3 s later, 648 units higher, in the same lane.
  s->top->set_anchored_position_y(s->decisionLineHeight - 2160.0f * 2.0f);
  eng.step();
  auto* keys = s->node().get_component<KeyLanes>();
  ASSERT_NE(keys, nullptr);
  // Press and release both arrive before the next step, and the press must still count.
  keys->OnKey({"D", true, false});
  keys->OnKey({"D", false, false});
  eng.step();
  EXPECT_EQ(tiles[0]->tag(), kTagFinish) << "the lower tile took the press";
  EXPECT_EQ(tiles[1]->tag(), kTagUnSelected);
  keys->OnKey({"F", true, false});  // lane 1 has no tile
  eng.step();
  EXPECT_EQ(tiles[1]->tag(), kTagUnSelected);
}

TEST_F(Screen, FirstEntryAtChartTimeZeroRaisesTheField) {
  // With min_speed 540 the first tile (time 2000) would sit at 810 < 1661.4: raised by 851.4.
  PlayServices::hooks.loadJson = [](const std::string&) {
    return engine::Task<std::string>::ready(R"([{"time":0,"pressKey":"light"},{"time":1000,"pressKey":"light"}])");
  };
  PlayServices::hooks.loadClip = [](const std::string&) {
    return engine::Task<engine::ClipPtr>::ready(engine::make_clip("c", 48000, 1, std::vector<float>(48000 * 4, 0.0f)));
  };
  // Loads the scene a second time, now with a chart and a clip from the hooks above; the
  // controller from the constructor is replaced, so s is read again.
  eng.load_scene_now(Sliders::kScene);
  eng.step();
  eng.step();
  s = Sliders::sliders;
  ASSERT_TRUE(s->loaded);
  // The entries are 1 s apart, so a tile height of 540 has to pass in that second.
  EXPECT_FLOAT_EQ(s->min_speed, 540.0f);
  EXPECT_NEAR(s->moveDistance, 851.4f, 1e-2);
  EXPECT_NEAR(s->top->anchored_position().y, 678.6f + 851.4f, 1e-2);
  // The raised field has 851.4 units more to travel, about 1.58 s at 540, so the audio waits about
  // 3.58 s in all.
  EXPECT_NEAR(s->audio_delay_time, 2.0f + 851.4f / 540.0f, 1e-4);
  // The start control starts the field; the audio follows after the delay.
  s->OnPlaying(-1.0f);
  EXPECT_EQ(engine::Storage::secure().get_int("EN108playNum", 0), 1);
  EXPECT_EQ(engine::Storage::prefs().get_int("ConsumeMusicNum", 0), 1);
  // 3.58 s is about 214.6 frames, rounded up to 215. The music must be silent after 213 steps and
  // playing after 217, which leaves two frames of slack on either side.
  const int delayFrames = static_cast<int>(std::ceil(s->audio_delay_time * 60.0f));
  for (int i = 0; i < delayFrames - 2; ++i) eng.step();
  EXPECT_FALSE(s->MusicPlaying());
  for (int i = 0; i < 4; ++i) eng.step();
  EXPECT_TRUE(s->MusicPlaying());
}
