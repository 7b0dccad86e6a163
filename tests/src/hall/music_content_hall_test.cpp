// The plain song board: one row per catalogue song in catalogue order, rows kept in the
// registry and reused, the slide-in, the content size, and registry entries whose rows went with
// an earlier scene.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/storage/storage.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/hall/hall_services.hpp"
#include "src/hall/music_content_hall.hpp"
#include "src/hall/music_hall_scene.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/shell/game_manager.hpp"
#include "src/core/object_pool.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// Runs the song board inside a small engine with two scenes, one holding the board and one without
// rows. The fixture owns the catalogue, the row registry and the count of rows made, and build()
// hands the board pointers to the first two. They therefore outlive any scene, which lets the
// tests see rows reused within a scene and made again after a scene change. Loading a scene is
// followed by one step, since the board fills itself on start.
struct Board : ::testing::Test {
  test::TempDir dir;
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  engine::TweenManager tweens;
  OrderedMap<MusicInfoPtr> songs;
  std::map<std::string, MusicUIItem*> rows;
  int made = 0;

  Board() {
    engine::Storage::open(dir.path());
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    HallServices::Reset();
    // As a system of the engine the tween manager advances with each eng.step(), so the tests
    // never step it themselves.
    eng.add_system(engine::Phase::Animate, tweens);
    for (const char* id : {"B", "A", "C"}) {  // play order, not id order
      auto m = std::make_shared<MusicInfo>();
      m->musicId = id;
      m->musicName = std::string("Song ") + id;
      songs.add(id, m);
    }
    eng.register_scene("Board", [this](engine::Scene& s) { build(s); });
    eng.register_scene("Other", [](engine::Scene& s) { s.create("Empty"); });
  }
  ~Board() override {
    // The tween manager is declared after the engine and so is destroyed before it; it has to
    // leave the engine here, while both still exist.
    eng.remove_system(tweens);
    HallServices::Reset();
    GameManager::ResetSingleton();
    ObjectPool::ResetSingleton();
    engine::Storage::close();
  }
  void build(engine::Scene& s) {
    engine::Node& canvas = s.create("Canvas");
    canvas.add_component<engine::Canvas>();
    engine::Node& content = canvas.add_child("Content");
    auto& board = content.add_component<MusicContentHall>();
    board.songs = &songs;
    board.rows = &rows;
    // Counts each row it makes, so the tests can tell reuse from creation. The height of 70 set
    // here is the one the expected positions and content sizes are built on.
    board.unitPrefab = [this](engine::Node& parent) -> UIComponent& {
      ++made;
      UIComponent& row = MakeMusicRow(parent);
      engine::rect_transform_of(row.node()).set_size_delta({1000, 70});
      return row;
    };
  }
  MusicContentHall& board() { return *eng.find_component<MusicContentHall>(); }
  static float x(MusicUIItem* r) { return engine::rect_transform_of(r->node()).anchored_position().x; }
  static float y(MusicUIItem* r) { return engine::rect_transform_of(r->node()).anchored_position().y; }
};

TEST_F(Board, OneRowPerSongInPlayOrderSlidingInOneAfterAnother) {
  eng.load_scene_now("Board");
  eng.step();  // start builds the board
  const auto& shown = board().Shown();
  ASSERT_EQ(shown.size(), 3u);
  const char* order[] = {"B", "A", "C"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i]->MusicInfo_()->musicId, order[i]);
    EXPECT_EQ(shown[i]->PageLabel(), "");
    EXPECT_EQ(rows.at(order[i]), shown[i]);
    // Rows are placed by their middle: half a row down, then one row further each time, giving
    // -35, -105 and -175.
    EXPECT_FLOAT_EQ(y(shown[i]), -35.0f - 70.0f * static_cast<float>(i));
  }
  auto& content = engine::rect_transform_of(board().node());
  EXPECT_FLOAT_EQ(content.size().x, 980);
  // Three rows of 70 plus half a row of room make 245.
  EXPECT_FLOAT_EQ(content.size().y, 3 * 70 + 35);
  EXPECT_FLOAT_EQ(content.anchored_position().y, 0);
  // Row 2 waits 0.1 s, then slides for 0.2 s: at 0.05 s nothing has moved it from its start.
  eng.step();
  eng.step();
  eng.step();
  // The start lies 2000 left of 980, at -1020.
  EXPECT_FLOAT_EQ(x(shown[2]), 980.0f - 2000.0f);
  EXPECT_GT(x(shown[0]), 980.0f - 2000.0f) << "row 0 starts at once";
  // Sixty frames are one second, well past the 0.3 s at which the last of three rows comes to
  // rest.
  for (int i = 0; i < 60; ++i) eng.step();
  for (auto* r : shown) EXPECT_FLOAT_EQ(x(r), -1.0f);
}

TEST_F(Board, InitAgainReusesTheRowsAndRestartsTheSlides) {
  eng.load_scene_now("Board");
  eng.step();
  for (int i = 0; i < 60; ++i) eng.step();
  // A copy, not a reference, so the comparison after Init() sets the old list against the new one.
  const auto first = board().Shown();
  ASSERT_EQ(made, 3);
  board().Init();
  EXPECT_EQ(made, 3) << "no new rows";
  EXPECT_EQ(board().Shown(), first);
  // The rows had come to rest at -1, so being at -1020 with no frame run shows that Init() itself
  // puts them back at the start.
  for (auto* r : board().Shown()) EXPECT_FLOAT_EQ(x(r), 980.0f - 2000.0f);
  // A song added to the catalogue gets a row of its own at the end.
  auto d = std::make_shared<MusicInfo>();
  d->musicId = "D";
  songs.add("D", d);
  board().Init();
  EXPECT_EQ(made, 4);
  ASSERT_EQ(board().Shown().size(), 4u);
  EXPECT_EQ(board().Shown()[3]->MusicInfo_()->musicId, "D");
  EXPECT_FLOAT_EQ(engine::rect_transform_of(board().node()).size().y, 4 * 70 + 35);
}

TEST_F(Board, RowsThatWentWithTheirSceneAreMadeAfresh) {
  eng.load_scene_now("Board");
  eng.step();
  ASSERT_EQ(rows.size(), 3u);
  eng.load_scene_now("Other");  // the rows are destroyed; the registry still names them
  eng.load_scene_now("Board");
  eng.step();
  // Three rows from the first visit and three from the second. The map still had an entry for each
  // id, so finding an id there is not enough to reuse its row.
  EXPECT_EQ(made, 6) << "stale entries are replaced, never dereferenced";
  for (auto* r : board().Shown()) EXPECT_EQ(rows.at(r->MusicInfo_()->musicId), r);
}

}  // namespace
