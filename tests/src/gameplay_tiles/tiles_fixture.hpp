#pragma once
// An engine on a manual clock, a tween manager stepped by it, a stand-in play controller (the
// TileHost the tiles report to), a score counter and a tile field.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/tile_host.hpp"
#include "src/core/object_pool.hpp"

namespace cadenza::test {

// Records what the tiles ask of the controller; lives behave as the controller's do.
class FakeHost : public TileHost {
 public:
  struct MissCall {
    float posy;
    bool hasAction;
  };
  std::vector<MissCall> misses;
  std::function<void()> lastAction;
  int loseLifeCalls = 0;
  std::vector<float> onPlaying;
  int blinkEnded = 0;
  int reviveTaps = 0;
  std::vector<std::string> fingerTriggers;
  int countDowns = 0;
  bool countDownPlaying = false;

  void Miss(float posy, const std::string&, std::function<void()> action) override {
    misses.push_back({posy, static_cast<bool>(action)});
    lastAction = std::move(action);
    if_miss = true;
  }
  void LoseLife() override {
    ++loseLifeCalls;
    if (life >= 1) --life;
  }
  void OnPlaying(float t) override {
    onPlaying.push_back(t);
    if_miss = false;
    IfStopByNewplayer = false;
  }
  void AfterMissBlink(ClickOn& tile) override {
    ++blinkEnded;
    tile.RestoreSprite();
  }
  void ReviveTileTapped() override { ++reviveTaps; }
  void FingerAnimTrigger(const std::string& t) override { fingerTriggers.push_back(t); }
  void PlayCountDown() override { ++countDowns; }
  bool CountDownPlaying() const override { return countDownPlaying; }
};

struct TilesFixture : ::testing::Test {
  std::ostringstream log;
  std::shared_ptr<spdlog::logger> old;
  engine::ManualClock clock{1.0 / 64.0};  // exact in binary
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::TweenManager> tweens;
  FakeHost host;
  engine::Node* fieldNode = nullptr;
  engine::RectTransform* field = nullptr;
  PointCount* pc = nullptr;

  // Lane width 270 and the decision line at 600 (exact numbers keep distances exact).
  static constexpr float kLane = 270.0f;
  static constexpr float kLine = 600.0f;

  void SetUp() override {
    old = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log)));
    ObjectPool::ResetSingleton();
    eng = std::make_unique<engine::Engine>(clock);
    eng->register_scene("MainGame", [](engine::Scene&) {});
    eng->load_scene_now("MainGame");
    host.width = 1080.0f;
    host.height = 2340.0f;
    host.sliderWidth = kLane;
    host.sliderHeight = 2 * kLane;
    host.decisionLineHeight = kLine;
    host.isVibration = false;
    TileHost::host = &host;
    fieldNode = &eng->scene().create("top");
    field = &engine::rect_transform_of(*fieldNode);
    field->set_anchors({0, 0}, {0, 0});
    field->set_pivot({0, 0});
    field->set_size_delta({1080, 0});
    host.top = field;
    pc = &eng->scene().create("PointCount").add_component<PointCount>();
  }
  void TearDown() override {
    TileHost::host = nullptr;
    eng.reset();
    tweens.reset();
    ObjectPool::ResetSingleton();
    ClickOn::miss = {};
    spdlog::set_default_logger(old);
  }
  // Tweens stepped in the frame's animation phase.
  void UseTweens() {
    tweens = std::make_unique<engine::TweenManager>();
    eng->add_system(engine::Phase::Animate, *tweens);
  }

  // A tile whose judgement point is `above` units above the decision line.
  ClickOn& Short(float above, float time_ms = 3000.0f) {
    engine::Node& n = BuildLightSlider(*fieldNode, kLane);
    auto& c = *n.get_component<ClickOn>();
    c.SetDecision();
    c.InitSlider(time_ms);
    engine::rect_transform_of(n).set_anchored_position({405, kLine + above});
    return c;
  }
  ClickOn& Long(float above, float length, float hold_sec, float time_ms = 3000.0f) {
    engine::Node& n = BuildLongSlider(*fieldNode, kLane, length);
    auto& c = *n.get_component<ClickOn>();
    c.SetDecision();
    c.rectHeight = length;
    c.InitSlider(time_ms);
    c.SetLongTime(hold_sec);
    engine::rect_transform_of(n).set_anchored_position({405, kLine + above});
    return c;
  }
  // A press at the tile's judgement point (a = 0 in the tile's own coordinates).
  static engine::PointerEvent PressOn(const ClickOn& c, float dy = 0.0f) {
    engine::PointerEvent e;
    e.position = c.selfRt->position() + engine::Vec2{0, dy};
    e.press_position = e.position;
    return e;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->step();
  }
  // Moves the field down by `dy` units each frame for `n` frames.
  void Scroll(float dy, int n) {
    for (int i = 0; i < n; ++i) {
      field->set_anchored_position_y(field->anchored_position().y - dy);
      eng->step();
    }
  }
  std::string logged() const { return log.str(); }
};

}  // namespace cadenza::test
