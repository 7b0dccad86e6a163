// A song played from the keyboard gets the same judgement at any frame rate: each key press is
// judged at its own time, not at the frame that handles it. One input script (the start click and
// every lane key press and release, with their times) is recorded at 60 frames per second and
// played again at 30 and 144.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/headless_play.hpp"
#include "src/gameplay/key_lanes.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/tile_touch.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// Times are seconds after the start click, which comes half a second after the song has loaded
// (loading takes a different number of frames at each rate).
struct ScriptEvent {
  double time_sec;
  enum Kind { Start, KeyDown, KeyUp } kind;
  int lane = 0;
  bool operator<(const ScriptEvent& o) const { return time_sec < o.time_sec; }
};

struct Outcome {
  PlayResult result;
  int taps = 0;
  float meanError_ms = 0, spread_ms = 0;
};

constexpr double kStartAfterLoad_sec = 0.5;

// Early and late by fractions of the perfect window (one lane width of travel) so the script
// holds perfects and greats, none on a boundary; holds released early, mid-way or never.
constexpr float kOffsets[] = {0.0f, -0.45f, 0.3f, 1.35f, -1.7f, 0.8f, -0.2f};
constexpr float kHolds_sec[] = {0.35f, 0.73f, 30.0f};

// A key still held when the next press of its lane is due lets go just before it.
void ReleaseBefore(std::vector<ScriptEvent>& script, std::size_t from, int lane, double down) {
  for (std::size_t i = from; i < script.size(); ++i)
    if (script[i].kind == ScriptEvent::KeyUp && script[i].lane == lane && script[i].time_sec > down - 0.02)
      script[i].time_sec = down - 0.02;
}

// Plays one song. With `record` set it writes the script as it goes, deciding each press from the
// tile's exact arrival at the line; otherwise it plays `script` as it is.
Outcome Play(const test::TempDir& dir, double frame_sec, std::vector<ScriptEvent>& script, bool record) {
  engine::Storage::close();
  PlayOptions o;
  o.song = "EN108";
  o.dataDir = dir.path();
  o.autoplay = false;
  o.frameStep_sec = frame_sec;
  HeadlessPlay play(o);
  std::set<std::pair<float, int>> scheduled;  // (chart time, lane) of tiles given a press
  std::size_t next = 0;
  double start = -1;  // frame time of the start click
  play.afterFrame = [&](HeadlessPlay& p) {
    Sliders* s = p.sliders();
    if (!s || !s->loaded) return;
    if (start < 0) start = p.engine().time().time_sec + kStartAfterLoad_sec;
    if (record && script.empty()) script.push_back({0.0, ScriptEvent::Start});
    if (record && s->fieldMoving) {
      static thread_local std::vector<FieldTile> tiles;
      UntappedTiles(*s, tiles);
      for (const FieldTile& t : tiles) {
        if (!scheduled.insert({t.click->startTime, t.lane}).second) continue;
        const std::size_t k = scheduled.size();
        const double window = s->sliderWidth / s->min_speed;
        const double arrives = s->fieldTime_sec - start + (t.judgement - s->decisionLineHeight) / s->min_speed;
        const double down = arrives + kOffsets[k % std::size(kOffsets)] * window;
        const double up = down + (t.isLong ? kHolds_sec[k % std::size(kHolds_sec)] : 0.05);
        ReleaseBefore(script, next, t.lane, down);
        script.push_back({down, ScriptEvent::KeyDown, t.lane});
        script.push_back({up, ScriptEvent::KeyUp, t.lane});
      }
      std::stable_sort(script.begin() + static_cast<std::ptrdiff_t>(next), script.end());
    }
    // What has happened by the next frame's start reaches it, as a window's queue would.
    const double until = p.engine().time().time_sec + frame_sec;
    for (; next < script.size() && start + script[next].time_sec <= until; ++next) {
      const ScriptEvent& e = script[next];
      const double at = start + e.time_sec;
      auto& events = p.input().events();
      if (e.kind == ScriptEvent::Start) {
        const engine::Vec2 px = ToWindowPx(engine::rect_transform_of(*s->startControl).world_rect().center());
        events.pointer_down(0, px.x, px.y, at);
        events.pointer_up(0, px.x, px.y, at);
      } else {
        const std::string& key = KeyLanes::keys[static_cast<std::size_t>(e.lane)];
        if (e.kind == ScriptEvent::KeyDown)
          events.key_down(key, false, at);
        else
          events.key_up(key, at);
      }
    }
  };
  Outcome out;
  out.result = play.Run();
  out.taps = PointCount::LastHitErrors.Count();
  out.meanError_ms = PointCount::LastHitErrors.Mean_ms();
  out.spread_ms = PointCount::LastHitErrors.Spread_ms();
  return out;
}

struct FrameRate : ::testing::Test {
  test::TempDir dir;
  FrameRate() {
    PlayServices::ResetDefaults();
    PlayServices::hooks.prefetchSongs = [](const std::string&) { return std::vector<std::string>{}; };
  }
  ~FrameRate() override {
    PlayServices::ResetDefaults();
    engine::Storage::close();
  }
};

TEST_F(FrameRate, OneKeyboardScriptScoresTheSameAt30And60And144FramesPerSecond) {
  std::vector<ScriptEvent> script;
  const Outcome at60 = Play(dir, 1.0 / 60.0, script, true);
  ASSERT_TRUE(at60.result.completed) << at60.result.ToJson();
  ASSERT_GT(at60.result.perfect, 20) << at60.result.ToJson();
  ASSERT_GT(at60.result.great, 5) << "the script is early and late by design: " << at60.result.ToJson();
  EXPECT_EQ(at60.result.miss, 0) << at60.result.ToJson();
  EXPECT_EQ(at60.taps, at60.result.perfect + at60.result.great);
  for (double fps : {30.0, 144.0}) {
    const Outcome other = Play(dir, 1.0 / fps, script, false);
    ASSERT_TRUE(other.result.completed) << fps << " fps: " << other.result.ToJson();
    EXPECT_EQ(other.result.score, at60.result.score) << fps << " fps: " << other.result.ToJson();
    EXPECT_EQ(other.result.perfect, at60.result.perfect) << fps << " fps";
    EXPECT_EQ(other.result.great, at60.result.great) << fps << " fps";
    EXPECT_EQ(other.result.miss, at60.result.miss) << fps << " fps";
    EXPECT_EQ(other.result.combo, at60.result.combo) << fps << " fps";
    EXPECT_EQ(other.taps, at60.taps) << fps << " fps";
    EXPECT_NEAR(other.meanError_ms, at60.meanError_ms, 0.01) << fps << " fps";
    EXPECT_NEAR(other.spread_ms, at60.spread_ms, 0.01) << fps << " fps";
  }
}

}  // namespace
