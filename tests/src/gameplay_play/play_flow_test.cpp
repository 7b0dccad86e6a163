// Whole songs on the headless play screen, played by the autoplay bot through the UI input queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/storage.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/headless_play.hpp"
#include "src/gameplay/json_read.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/sliders.hpp"
#include "tests/src/gameplay_play/recorded_events.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

struct PlayFlow : ::testing::Test, test::RecordedEvents {
  test::TempDir dir;
  PlayFlow() {
    PlayServices::ResetDefaults();
    Record();
    // No prefetch: these tests are about the song being played.
    PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
  }
  ~PlayFlow() override {
    PlayServices::ResetDefaults();
    engine::Storage::close();
  }
  PlayOptions Options(const std::string& song) {
    PlayOptions o;
    o.song = song;
    o.dataDir = dir.path();
    return o;
  }
};

std::string pack_chart(const std::string& id) {
  std::ifstream in(std::string(CADENZA_SOURCE_DIR) + "/content/pack/web/json/" + id + ".json");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the bot can earn on a chart, as bounds: short tiles and pairs exactly; a long tile its
// 5 press points plus one point per 0.1 s of hold. The bot presses just below the start point,
// so the fill starts 1.8 lane widths up and the hold lasts d − 1.8 w / v (one frame either way);
// a long start too short to be a long tile is a short tile (10).
struct Bounds {
  int lower = 0, upper = 0;
};
Bounds earnable(const std::string& chart, float w, float v, float frame_sec) {
  JsonRead r;
  EXPECT_TRUE(r.ParseENJsonToObj(chart));
  Bounds b;
  const auto& list = r.rhythms;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Rhythm& e = list[i];
    if (e.is(rhythm_kind::light)) b.lower += 10, b.upper += 10;
    if (e.is(rhythm_kind::heavy) || e.is(rhythm_kind::SPheavy)) b.lower += 20, b.upper += 20;
    const bool pair = e.is(rhythm_kind::tag03);
    if (!e.is(rhythm_kind::tag01) && !pair) continue;
    const RhythmKind endKind = pair ? rhythm_kind::tag04 : rhythm_kind::tag02;
    float end = -1;
    for (std::size_t k = i + 1; k < list.size(); ++k)
      if (list[k].is(endKind)) {
        end = list[k].time;
        break;
      }
    if (end < 0 && i + 1 < list.size()) end = list[i + 1].time;
    if (end < 0) continue;
    const float d = (end - e.time) / 1000.0f;
    const int n = pair ? 2 : 1;
    if (v * d <= 1.5f * 2.0f * w) {
      b.lower += 10 * n, b.upper += 10 * n;
      continue;
    }
    const float hold = d - 1.8f * w / v;
    b.lower += n * (5 + std::max(0, static_cast<int>(std::floor((hold - frame_sec) * 10.0f)) - 1));
    b.upper += n * (5 + static_cast<int>(std::ceil((hold + frame_sec) * 10.0f)) + 1);
  }
  return b;
}

}  // namespace

TEST_F(PlayFlow, AutoplayPassesAPackSongWithNoMissAndThreeStars) {
  HeadlessPlay play(Options("EN108"));
  float w = 0, v = 0;
  play.afterFrame = [&](HeadlessPlay& p) {
    if (p.sliders() && p.sliders()->loaded) w = p.sliders()->sliderWidth, v = p.sliders()->min_speed;
  };
  const PlayResult r = play.Run();
  ASSERT_TRUE(r.completed) << r.ToJson();
  EXPECT_TRUE(r.passed) << r.ToJson();
  EXPECT_EQ(r.miss, 0) << r.ToJson();
  EXPECT_EQ(r.great, 0) << r.ToJson();
  EXPECT_EQ(r.stars, 3) << r.ToJson();
  EXPECT_EQ(r.lives, 3);
  EXPECT_GT(r.coins, 0) << "the bot taps the bonus coins";
  ASSERT_GT(v, 0.0f);
  const Bounds b = earnable(pack_chart("EN108"), w, v, 1.0f / 60.0f);
  EXPECT_GE(r.score, b.lower) << r.ToJson();
  EXPECT_LE(r.score, b.upper) << r.ToJson();
  EXPECT_GE(r.score, r.maxPoint * 9 / 10) << r.ToJson();
  EXPECT_TRUE(Saw("level", "level_status", "开始"));
  EXPECT_TRUE(Saw("level", "level_status", "胜利"));
  EXPECT_TRUE(Saw("level", "level_seat", "reward_end"));
  // The coins of the song went to the coin total (default 200).
  EXPECT_EQ(engine::Storage::secure().get_int("coinNum", -1), 200 + r.coins);
  EXPECT_EQ(PointCount::LastPoint, r.score);
}

TEST_F(PlayFlow, GreatTapsScoreFiveAPieceAndStillPass) {
  PlayOptions o = Options("EN076");
  o.mode = AutoPlay::Mode::Great;
  const PlayResult r = HeadlessPlay(o).Run();
  ASSERT_TRUE(r.completed) << r.ToJson();
  EXPECT_TRUE(r.passed) << r.ToJson();
  EXPECT_EQ(r.perfect, 0) << r.ToJson();
  EXPECT_GT(r.great, 0);
  EXPECT_EQ(r.miss, 0);
  EXPECT_LT(r.score, r.maxPoint / 2 + r.maxPoint / 5) << r.ToJson();
}

TEST_F(PlayFlow, MissingEveryTileEndsInGameOverAfterThreeLives) {
  PlayOptions o = Options("EN108");
  o.missEvery = 1;
  o.songsToday = 2;  // the first songs of a day get no revive
  const PlayResult r = HeadlessPlay(o).Run();
  ASSERT_TRUE(r.completed) << r.ToJson();
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(r.lives, 0);
  EXPECT_EQ(r.miss, 3) << r.ToJson();
  EXPECT_EQ(r.score, 0);
  EXPECT_EQ(r.coins, 0) << "the coin field never came down";
  EXPECT_TRUE(Saw("level", "level_status", "失败"));
  EXPECT_FALSE(Saw("UE", "view_show", "复活"));
}

TEST_F(PlayFlow, ReviveOfferedInTheSecondHalfTakenThroughTheAdvertAndTheSongPasses) {
  engine::Storage::open(dir.path());
  engine::Storage::prefs().set_int("freerevive", 0);  // not free: the advert path
  int adverts = 0;
  PlayServices::hooks.showRewarded = [&](const std::string& kind, std::function<void()> ok, std::function<void()>) {
    EXPECT_EQ(kind, "sliders");
    ++adverts;
    ok();
  };
  PlayOptions o = Options("EN108");
  o.missEvery = 1;
  HeadlessPlay play(o);
  play.bot()->missFrom = 0.6f;
  float deathAt = -1;
  play.afterFrame = [&](HeadlessPlay& p) {
    Sliders* s = p.sliders();
    if (s && s->revivePanelShowing && deathAt < 0) deathAt = s->SongClock() / s->ClipLength();
    if (s && s->if_continue) p.bot()->missEvery = 0;  // play on cleanly after the revive
  };
  const PlayResult r = play.Run();
  ASSERT_TRUE(r.completed) << r.ToJson();
  EXPECT_GE(deathAt, 0.5f);
  EXPECT_EQ(adverts, 1);
  EXPECT_TRUE(Saw("UE", "view_show", "复活"));
  EXPECT_TRUE(Saw("UE", "button", "广告复活"));
  EXPECT_TRUE(Saw("level", "level_status", "复活"));
  EXPECT_TRUE(r.passed) << r.ToJson();
  EXPECT_EQ(r.miss, 3);
  EXPECT_EQ(r.lives, 1);
}

TEST_F(PlayFlow, SecondFatalMissAfterTheReviveEndsTheGame) {
  PlayOptions o = Options("EN108");  // the first-run song: the revive is free
  o.missEvery = 1;
  HeadlessPlay play(o);
  play.bot()->missFrom = 0.6f;
  const PlayResult r = play.Run();
  ASSERT_TRUE(r.completed) << r.ToJson();
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(r.miss, 4) << "three lives, then the one life of the revive";
  EXPECT_TRUE(Saw("level", "level_status", "复活"));
  EXPECT_FALSE(Saw("UE", "button", "广告复活")) << "free revive needs no advert";
  EXPECT_TRUE(Saw("level", "level_status", "失败"));
}

TEST_F(PlayFlow, FatalMissBeforeHalfTimeNeverOffersTheRevive) {
  PlayOptions o = Options("EN108");
  o.missEvery = 1;
  HeadlessPlay play(o);
  play.bot()->missFrom = 0.1f;
  const PlayResult r = play.Run();
  ASSERT_TRUE(r.completed);
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(r.miss, 3);
  EXPECT_FALSE(Saw("UE", "view_show", "复活"));
}

TEST_F(PlayFlow, NewPlayerStopsOnAnUntappedTileUntilItIsTapped) {
  PlayOptions o = Options("EN108");
  o.newPlayer = true;
  o.missEvery = 1;  // leave the first tile alone
  HeadlessPlay play(o);
  float stoppedAt = -1, resumedAt = -1;
  bool overlayShown = false;
  for (int i = 0; i < 20000 && play.Step(); ++i) {
    Sliders* s = play.sliders();
    ASSERT_NE(s, nullptr);
    overlayShown = overlayShown || (s->newPlayerPrefab && s->newPlayerPrefab->active_self());
    if (stoppedAt < 0 && s->if_continue) {
      ASSERT_TRUE(s->if_miss);
      EXPECT_EQ(s->life, 3) << "a new player never loses a life";
      auto* music = SoundManager::Instance()->audioSource;
      stoppedAt = music->time();
      play.bot()->missEvery = 0;  // now tap it
    }
    if (stoppedAt >= 0 && resumedAt < 0 && !s->if_miss) {
      resumedAt = SoundManager::Instance()->audioSource->time();
      // Resumed one lane width of travel earlier, so field and audio agree again.
      EXPECT_NEAR(resumedAt, stoppedAt - s->newPlayerBacktime, 1.0f / 30.0f);
      break;
    }
  }
  EXPECT_TRUE(overlayShown);
  EXPECT_GE(stoppedAt, 0.0f) << "no teaching stop";
  EXPECT_GE(resumedAt, 0.0f) << "no resume";
}


// The pool is filled at load for the chart's busiest stretch, so no tile is built once the song
// runs: the field's node count (tiles in play plus parked ones) never grows after load.
TEST_F(PlayFlow, TilesArePooledAtLoadSoNoneIsBuiltDuringTheSong) {
  for (const char* song : {"EN129", "EN092"}) {
    SCOPED_TRACE(song);
    HeadlessPlay play(Options(song));
    std::size_t atLoad = 0, most = 0;
    std::size_t shownAtOnce = 0;
    play.afterFrame = [&](HeadlessPlay& p) {
      Sliders* s = p.sliders();
      if (!s || !s->loaded || !s->top) return;
      const engine::Node& field = s->top->node();
      if (atLoad == 0) atLoad = field.child_count();
      most = std::max(most, field.child_count());
      std::size_t shown = 0;
      for (std::size_t i = 0; i < field.child_count(); ++i) shown += field.child(i)->active_self() ? 1 : 0;
      shownAtOnce = std::max(shownAtOnce, shown);
    };
    const PlayResult r = play.Run();
    ASSERT_TRUE(r.completed && r.passed) << r.ToJson();
    ASSERT_GT(atLoad, 0u);
    EXPECT_EQ(most, atLoad) << "a tile was built during the song";
    EXPECT_GT(shownAtOnce, 1u) << "tiles were in play";
    EXPECT_LT(shownAtOnce, atLoad) << "the pool had room to spare";
  }
}
