// Tile input and judgement: positional ratings, holds and hold points, misses at the bottom edge,
// stops, the teaching stop, coins and recycling.
#include "engine/device/device.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "tiles_fixture.hpp"

using namespace cadenza;
using cadenza::test::TilesFixture;

namespace {

// `points` is what the press alone pays, before hold points: a short tile gives 10 for a perfect
// and 5 for a great, a long tile 5 and 1.
struct JudgeCase {
  const char* name;
  bool isLong;
  float above;  // judgement point above the decision line
  int points;
  const char* rating;
};

class Judgement : public TilesFixture, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(Judgement, WithinOneLaneWidthIsPerfectOtherwiseGreat) {
  const JudgeCase& k = GetParam();
  ClickOn& c = k.isLong ? Long(k.above, 3000, 10) : Short(k.above);
  Frames(1);
  c.PointerDown(PressOn(c));
  EXPECT_EQ(pc->point, k.points) << k.name;
  const bool perfect = std::string(k.rating) == "perfect";
  EXPECT_EQ(pc->perfectCount, perfect ? 1 : 0) << k.name;
  EXPECT_EQ(pc->greatCount, perfect ? 0 : 1) << k.name;
  // The press itself tags the tile as finished, also for a long tile that is still held at this
  // moment, since this test sends no release.
  EXPECT_EQ(c.node().tag(), kTagFinish);
  // The stored distance has no sign, so 271 above and 271 below the line are rated alike.
  EXPECT_FLOAT_EQ(c.distance, std::abs(k.above));
  if (!k.isLong) {
    EXPECT_FLOAT_EQ(c.selfCanvasGroup->alpha, 0.4f) << "a tapped short tile dims";
  }
}

// The limit of one lane width is inclusive and the same on both sides of the line: 270 is still
// perfect, 271 is great, and a long tile uses the same limit as a short one.
INSTANTIATE_TEST_SUITE_P(
    Taps, Judgement,
    ::testing::Values(JudgeCase{"short_on_line", false, 0, 10, "perfect"},
                      JudgeCase{"short_270_above", false, 270, 10, "perfect"},
                      JudgeCase{"short_271_above", false, 271, 5, "great"},
                      JudgeCase{"short_270_below", false, -270, 10, "perfect"},
                      JudgeCase{"short_271_below", false, -271, 5, "great"},
                      JudgeCase{"short_900_above", false, 900, 5, "great"},
                      JudgeCase{"long_270_above", true, 270, 5, "perfect"},
                      JudgeCase{"long_271_above", true, 271, 1, "great"},
                      JudgeCase{"long_far_below", true, -500, 1, "great"}),
    [](const auto& info) { return std::string(info.param.name); });

// A moving field: the tap is judged where the tile was at the tap's own time.
struct LagCase {
  const char* name;
  float drawnAbove;  // the judgement point above the line where the field was last drawn
  double lag_sec;    // the tap's time after that moment
  // Derived as drawnAbove − lag_sec × 2160: 350 − 0.05 × 2160 = 242, and a tap timed before the
  // drawing goes the other way, 200 + 108 = 308. The 3 s lag is too long to be a real tap time, so
  // the drawn 350 stands.
  float judgedAbove;
  const char* rating;
};

class EventTime : public TilesFixture, public ::testing::WithParamInterface<LagCase> {};

TEST_P(EventTime, TapIsJudgedWhereTheTileWasAtItsOwnTime) {
  const LagCase& k = GetParam();
  host.fieldMoving = true;
  host.fieldSpeed = 2160.0f;  // 0.125 s per lane width
  // The field's time is set by hand and no frame runs afterwards, so the lag added to the event
  // below is the sole difference between the drawn and the judged position.
  host.fieldTime_sec = 10.0;
  ClickOn& c = Short(k.drawnAbove);
  engine::PointerEvent e = PressOn(c);
  e.time_sec = 10.0 + k.lag_sec;
  c.PointerDown(e);
  // PointerDown leaves the corrected position in `posy`, not the one that was drawn.
  EXPECT_NEAR(c.posy, k.judgedAbove, 0.01) << k.name;
  EXPECT_EQ(pc->perfectCount, std::string(k.rating) == "perfect" ? 1 : 0) << k.name;
  // An empty histogram also reports a mean of 0, so the count is asserted before the mean is read.
  ASSERT_EQ(pc->hitErrors.Count(), 1) << k.name;
  // With one tap the mean is that tap's own error. Judged 242 above the line it is −242 / 2160 ×
  // 1000 ≈ −112 ms, early; judged 136 below it is about +63 ms, late.
  EXPECT_NEAR(pc->hitErrors.Mean_ms(), -k.judgedAbove / 2160.0f * 1000.0f, 0.01) << k.name << ": early is negative";
}

INSTANTIATE_TEST_SUITE_P(
    Taps, EventTime,
    ::testing::Values(LagCase{"drawn_great_tapped_later_perfect", 350, 0.05, 242, "perfect"},
                      LagCase{"drawn_perfect_tapped_earlier_great", 200, -0.05, 308, "great"},
                      LagCase{"below_line_a_frame_later", -100, 1.0 / 60, -136, "perfect"},
                      LagCase{"no_real_time_is_judged_as_drawn", 350, 3.0, 350, "great"}),
    [](const auto& info) { return std::string(info.param.name); });

using Tiles = TilesFixture;

TEST_F(Tiles, HoldRunsFromThePressToTheReleaseAtTheirOwnTimes) {
  host.fieldMoving = true;
  host.fieldSpeed = 2160.0f;
  ClickOn& c = Long(0, 5000, 10);
  Frames(1);
  // The field's time is tied to the engine clock here, because the frames below advance that clock
  // and the hold is measured between event times given relative to it.
  host.fieldTime_sec = eng->time().time_sec;
  engine::PointerEvent down = PressOn(c);
  down.time_sec = host.fieldTime_sec + 0.012;  // 12 ms after the field was drawn
  c.PointerDown(down);
  Frames(19);  // 19/64 s after the drawn moment: 0.285 s held
  EXPECT_EQ(c.point, 5 + 2);
  engine::PointerEvent up;
  host.fieldTime_sec = eng->time().time_sec;
  up.time_sec = host.fieldTime_sec + 0.03;  // released 0.312 s after the press
  // At the last frame the hold stood at 0.285 s, worth two points. The 0.03 s added to the release
  // carries it past 0.3 s, so PointerUp has to settle the outstanding hold points itself instead
  // of relying on the last frame's count.
  c.PointerUp(up);
  EXPECT_EQ(c.point, 5 + 3) << "the release's own time counts";
}

TEST_F(Tiles, HoldOfALittleOverOneSecondEarnsPressPointsPlusTenAndShowsThemOnRelease) {
  ClickOn& c = Long(0, 5000, 10);  // long enough not to fill up
  Frames(1);
  c.PointerDown(PressOn(c));
  EXPECT_TRUE(c.press);
  EXPECT_EQ(pc->point, 5);
  Frames(6);  // 6/64 s < 0.1 s: no hold point yet
  EXPECT_EQ(pc->point, 5) << "the first hold point comes 0.1 s after the press";
  Frames(62);  // 68/64 s = 1.0625 s held
  // One point for each full 0.1 s: 1.0625 s gives ten, on top of the 5 for the perfect press. The
  // tile's own tally and the player's total grow together during the hold, not at the release.
  EXPECT_EQ(c.point, 15);
  EXPECT_EQ(pc->point, 15);
  c.PointerUp({});
  EXPECT_FALSE(c.press);
  EXPECT_EQ(c.text->text, "+15");
  EXPECT_FLOAT_EQ(c.selfCanvasGroup->alpha, 0.4f);
  // 20 frames are 0.31 s, enough for three more points if the release had left the hold running.
  Frames(20);
  EXPECT_EQ(pc->point, 15) << "no points after the release";
}

// Letting go early is no failure. The hold ends before the first 0.1 s step and adds nothing, but
// the tile has been pressed, so passing the bottom edge later costs neither a life nor a miss.
TEST_F(Tiles, ReleaseAfterFiftyMillisecondsKeepsOnlyPressPointsAndIsNeverMissed) {
  ClickOn& c = Long(0, 1200, 2);
  Frames(1);
  c.PointerDown(PressOn(c));
  Frames(3);  // 3/64 s ≈ 0.047 s
  c.PointerUp({});
  EXPECT_EQ(c.point, 5);
  Scroll(40, 60);  // 2400 units down: well below the bottom edge
  EXPECT_EQ(host.loseLifeCalls, 0);
  EXPECT_EQ(pc->missCount, 0);
  EXPECT_EQ(pc->point, 5);
  EXPECT_FALSE(c.node().active_self()) << "recycled once fully below the screen";
}

TEST_F(Tiles, PressHeightSetsTheStartingFill) {
  struct Case {
    float dy;        // touch point relative to the judgement point
    // At the judgement point the fill starts at two lane widths, 540. A touch above it adds its
    // height one for one, 100 + 540 = 640, while the touch 10 below starts at 1.8 lane widths,
    // 486.
    float addlength;
  } cases[] = {{-10, 1.8f * kLane}, {0, 2 * kLane}, {100, 100 + 2 * kLane}};
  for (const Case& k : cases) {
    ClickOn& c = Long(0, 5000, 10);
    Frames(1);
    c.PointerDown(PressOn(c, k.dy));
    EXPECT_FLOAT_EQ(c.addlength, k.addlength) << "dy " << k.dy;
    c.PointerUp({});
  }
}

TEST_F(Tiles, HoldEndsByItselfWhenTheFillReachesTheTop) {
  // 1080 long, held for 1 s: the fill starts at 2 lane widths (540) and grows 1080 per second.
  ClickOn& c = Long(0, 1080, 1);
  Frames(1);
  c.PointerDown(PressOn(c));
  Frames(30);  // 0.47 s: 540 + 506 < 1080
  EXPECT_TRUE(c.press);
  // The fill crosses the top at (1080 − 540) / 1080 = 0.5 s, about frame 32, so one check lies
  // before it and the other after it. No PointerUp is sent: the tile has to end its own hold.
  Frames(3);  // 0.52 s: full
  EXPECT_FALSE(c.press);
  EXPECT_FLOAT_EQ(c.height, 1080 + 60) << "the head parks above the top";
  EXPECT_EQ(c.text->text, "+" + std::to_string(c.point));
  // Hold points count the time held until the fill reached the top (0.5 s), not until the
  // frame that noticed it, so they do not depend on the frame rate.
  EXPECT_EQ(c.point, 5 + 5);
}

TEST_F(Tiles, TouchAreaForwardsPressAndReleaseToItsTile) {
  ClickOn& c = Long(0, 3000, 10);
  Frames(1);
  ASSERT_NE(c.triggerClick, nullptr);
  // The touch area is 300 units longer than the tile it belongs to, so its size has to follow the
  // tile's length.
  EXPECT_FLOAT_EQ(engine::rect_transform_of(c.triggerClick->node()).size_delta().y, 3000 + 300);
  c.triggerClick->on_pointer_down(PressOn(c));
  EXPECT_TRUE(c.press);
  c.triggerClick->on_pointer_up({});
  EXPECT_FALSE(c.press);
  EXPECT_EQ(pc->point, 5);
}

TEST_F(Tiles, MissAtTheBottomEdgeCostsOneLifeAndTheTileIsPooledBelowTheScreen) {
  ClickOn& c = Short(100);
  Frames(1);
  // The combo starts at 1, so two perfects bring it to 3. Without them the reset to 1 further down
  // could not be told from a combo that was never touched.
  pc->EffectChange("perfect");
  pc->EffectChange("perfect");
  ASSERT_EQ(pc->combo, 3);
  Scroll(10, 69);  // judgement point: 700 − 690 = 10 above the bottom
  EXPECT_EQ(host.loseLifeCalls, 0);
  Scroll(10, 1);  // reaches 0
  EXPECT_EQ(host.loseLifeCalls, 1);
  EXPECT_EQ(host.life, 2);
  EXPECT_EQ(pc->missCount, 1);
  EXPECT_EQ(pc->combo, 1) << "a miss resets the combo";
  EXPECT_TRUE(host.misses.empty()) << "lives remain: play goes on";
  Scroll(10, 1);
  EXPECT_EQ(c.node().tag(), kTagFinish);
  EXPECT_EQ(host.loseLifeCalls, 1) << "one life per tile";
  // After 71 steps of 10 the judgement point is at 700 − 710 = −10, and 54 more bring it to −550.
  // The tile is tagged finished long before that, but it stays active until it has passed −540.
  Scroll(10, 54);  // −550 < −540
  EXPECT_FALSE(c.node().active_self());
  EXPECT_EQ(ObjectPool::Instance()->ParkedCount("LightSlider"), 1u);
  EXPECT_FALSE(c.isVisible);
}

TEST_F(Tiles, TileReachingTheBottomIsWrittenOffWithoutPenaltyWhileStoppedOrCountingDown) {
  struct Case {
    const char* name;
    bool stopped, countdown;
  } cases[] = {{"stopped", true, false}, {"countdown after a revive", false, true}};
  for (const Case& k : cases) {
    host.if_miss = k.stopped;
    host.countDownPlaying = k.countdown;
    // The line lies 600 above the bottom edge, so this point starts 5 above the edge and a single
    // step of 10 takes it across.
    ClickOn& c = Short(-kLine + 5);
    Frames(1);
    Scroll(10, 1);
    EXPECT_EQ(c.node().tag(), kTagFinish) << k.name;
    EXPECT_EQ(host.loseLifeCalls, 0) << k.name;
    EXPECT_EQ(pc->missCount, 0) << k.name;
  }
}

TEST_F(Tiles, LastLifeStopsPlayOnTheTileTurnsItRedAndBlinksBeforeTheReviveStep) {
  UseTweens();
  host.life = 2;
  ClickOn& first = Short(-kLine + 5);
  // 20 units above the first tile, this one crosses the edge two steps later: 25, 15, 5, −5. The
  // first miss therefore takes the life count from 2 to 1 and the second takes it to 0.
  ClickOn& second = Short(-kLine + 25);
  first.selfImage->sprite.texture = "res:own";
  second.selfImage->sprite.texture = "res:own";
  Frames(1);
  Scroll(10, 1);
  EXPECT_EQ(host.life, 1);
  EXPECT_TRUE(host.misses.empty());
  Scroll(10, 2);
  EXPECT_EQ(host.life, 0);
  ASSERT_EQ(host.misses.size(), 1u) << "the second miss stops play";
  EXPECT_FLOAT_EQ(host.misses[0].posy, -second.selfRt->local_position().y) << "stopped on that tile";
  EXPECT_TRUE(second.is_miss_prefab);
  EXPECT_FALSE(first.is_miss_prefab);
  EXPECT_EQ(second.selfImage->sprite.texture, "pkg:03失误效果");
  // The tile's own picture is kept in `sprite` while the miss picture shows, because the end of
  // the blink needs it to restore the tile.
  EXPECT_EQ(second.sprite.texture, "res:own");
  Frames(40);  // 0.625 s: blink still running
  EXPECT_EQ(host.blinkEnded, 0);
  Frames(20);  // past 0.8 s
  EXPECT_EQ(host.blinkEnded, 1);
  EXPECT_EQ(second.selfImage->sprite.texture, "res:own") << "restored before the revive offer";
  EXPECT_FLOAT_EQ(second.selfImage->color.a, 1.0f) << "there and back twice ends opaque";
}

TEST_F(Tiles, ResumeTapOnTheMarkedTilePlaysTheCountdownsAndResumes) {
  host.life = 1;
  ClickOn& c = Short(-kLine + 5, 4500);
  Frames(1);
  Scroll(10, 1);
  ASSERT_TRUE(c.is_miss_prefab);
  ASSERT_TRUE(host.if_miss);
  EXPECT_EQ(host.blinkEnded, 1) << "without tweens the revive step follows at once";
  Frames(1);
  EXPECT_EQ(c.node().tag(), kTagFinish) << "written off while play is stopped";
  c.PointerDown(PressOn(c));
  EXPECT_TRUE(host.onPlaying.empty()) << "no resume armed: a tap while stopped is ignored";
  host.if_continue = true;  // the revive was granted
  // The tile is already tagged finished, yet this tap must resume play. The check for an armed
  // resume therefore has to come before finished tiles are turned away, and it clears the flag so
  // that one grant resumes once.
  c.PointerDown(PressOn(c));
  EXPECT_FALSE(host.if_continue);
  EXPECT_EQ(host.countDowns, 1);
  ASSERT_EQ(host.onPlaying.size(), 1u);
  // 4500 ms of chart time less 2 s gives 2.5 s. The same 2 s come off in the other tests: 5000
  // gives 3.0 and 8000 gives 6.0.
  EXPECT_FLOAT_EQ(host.onPlaying[0], 2.5f) << "the tile's chart time in seconds";
  EXPECT_EQ(pc->point, 0) << "the written-off tile earns nothing";
  EXPECT_EQ(host.loseLifeCalls, 1);
}

TEST_F(Tiles, NewPlayerStopsOneLaneBelowTheLineAndNeverLosesALife) {
  host.isNewPlayer = true;
  ClickOn& c = Short(-kLane + 20);
  Frames(1);
  Scroll(10, 1);
  EXPECT_TRUE(host.misses.empty());
  Scroll(10, 1);  // exactly one lane width below
  ASSERT_EQ(host.misses.size(), 1u);
  EXPECT_TRUE(host.misses[0].hasAction);
  EXPECT_TRUE(host.IfStopByNewplayer);
  EXPECT_TRUE(c.is_miss_prefab);
  // The slide's callback is kept by the host and called by hand, so the finger is triggered on
  // arrival and not when play stops.
  host.lastAction();  // the slide arrived
  EXPECT_EQ(host.fingerTriggers, std::vector<std::string>{"LightSlider"});
  // Play stays stopped: the tile goes on to the bottom edge without costing a life.
  Scroll(10, 80);
  EXPECT_EQ(host.loseLifeCalls, 0);
  EXPECT_EQ(pc->missCount, 0);
  EXPECT_EQ(host.misses.size(), 1u) << "one stop per tile";
}

TEST_F(Tiles, TeachingResumeTapResetsTheFingerAndResumes) {
  host.isNewPlayer = true;
  ClickOn& c = Long(-kLane, 3000, 10, 5000);
  Frames(1);
  Scroll(1, 1);
  ASSERT_EQ(host.misses.size(), 1u);
  host.if_continue = true;
  // Unlike a tile written off at the bottom edge, this one is still open, so the same tap both
  // resumes play and counts as its press.
  c.PointerDown(PressOn(c));
  EXPECT_EQ(host.fingerTriggers, std::vector<std::string>{"Reset"});
  EXPECT_EQ(host.countDowns, 0) << "no countdown after a teaching stop";
  ASSERT_EQ(host.onPlaying.size(), 1u);
  EXPECT_FLOAT_EQ(host.onPlaying[0], 3.0f);
  EXPECT_TRUE(c.press) << "and the long tile is held";
}

TEST_F(Tiles, TapOnAFinishedTileDoesNothingAndLeavesTheClimaxAlone) {
  auto& mpm = eng->scene().create("particles").add_component<MusicParticleManager>();
  host.musicParticleManager = &mpm;
  ClickOn& c = Short(0);
  c.highlighteffect = true;
  Frames(1);
  c.PointerDown(PressOn(c));
  EXPECT_TRUE(mpm.activeStatus) << "a climax tile switches the climax on";
  // Switched off by hand, so that a second tap reaching the climax code would show.
  mpm.activeStatus = false;
  c.PointerDown(PressOn(c));
  EXPECT_FALSE(mpm.activeStatus);
  EXPECT_EQ(pc->point, 10);
  EXPECT_EQ(pc->perfectCount, 1);
}

TEST_F(Tiles, TapVibratesOnlyWithTheSwitchOn) {
  // The device object is shared by the whole process and its count may already be above zero, so
  // the checks compare with this starting value.
  const int before = engine::Device::get().vibrations();
  ClickOn& quiet = Short(0);
  quiet.PointerDown(PressOn(quiet));
  EXPECT_EQ(engine::Device::get().vibrations(), before);
  host.isVibration = true;
  ClickOn& loud = Short(0);
  loud.PointerDown(PressOn(loud));
  EXPECT_EQ(engine::Device::get().vibrations(), before + 1);
}

TEST_F(Tiles, ReusedTileIsResetByInitSlider) {
  ClickOn& c = Long(0, 3000, 10);
  Frames(1);
  c.PointerDown(PressOn(c));
  Frames(10);
  c.PointerUp({});
  // A pooled tile comes back with whatever its last hold left behind: finish tag, points, dimming,
  // mask, "+n" text and head position. InitSlider has to clear them together, or the next tile
  // would start dimmed or already finished.
  c.InitSlider(8000);
  EXPECT_EQ(c.node().tag(), kTagLongUnSelected);
  EXPECT_FLOAT_EQ(c.startTime, 6.0f);
  EXPECT_EQ(c.point, 0);
  EXPECT_FLOAT_EQ(c.selfCanvasGroup->alpha, 1.0f);
  EXPECT_FALSE(c.mask->enabled());
  EXPECT_EQ(c.text->text, "");
  EXPECT_FALSE(c.img->node().active_self());
  EXPECT_FLOAT_EQ(c.pointrt->anchored_position().y, kLane);
}

TEST_F(Tiles, CoinTappedTwiceCountsOnce) {
  engine::Node& coin = eng->scene().create("coin");
  coin.add_component<engine::Image>();
  coin.add_child("fly").set_active(false);
  auto& tap = coin.add_component<CoinClickOn>();
  tap.on_pointer_down({});
  // Calling the handler directly bypasses the raycast switch, so the handler itself must also
  // refuse a second tap.
  tap.on_pointer_down({});
  EXPECT_EQ(pc->coin, 1);
  EXPECT_FALSE(coin.get_component<engine::Image>()->raycast_target) << "cannot be tapped again";
}

TEST_F(Tiles, ReviveTileTapGoesToTheController) {
  auto& tap = eng->scene().create("Slider").add_component<MissClickOn>();
  tap.on_pointer_down({});
  EXPECT_EQ(host.reviveTaps, 1);
}

}  // namespace
