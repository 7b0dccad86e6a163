/*
 * Steps tweens by hand with chosen time deltas and compares values, callback order and handle
 * validity with results worked out from those deltas. Tweens are created through one manager,
 * which frees a tween's slot when it finishes or is killed, so a handle that is no longer valid is
 * how the tests recognise its end. Only the destroyed-node test lets the engine drive the manager
 * from its own loop. Sequences take tweens over and step them as items of a timeline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

using namespace engine;

namespace {

struct Tweens : ::testing::Test {
  std::vector<std::string> log;
  ManualClock clock{0.1};
  Engine eng{clock};
  // Declared after eng and therefore destroyed before it, so a test that registers the manager
  // with the engine has to remove it again.
  TweenManager tweens;
  float value = 0;

  // Writes into the shared value member. No easing is set, and the expected numbers rely on the
  // default being linear.
  Tween linear(float from, float to, float duration) {
    return tweens.to_float(from, to, duration, [this](float v) { value = v; });
  }
};

}  // namespace

TEST_F(Tweens, DurationAndDelay) {
  Tween t = linear(0, 10, 1.0f).set_delay(0.5f);
  t.on_start([&] { log.push_back("start"); }).on_complete([&] { log.push_back("done"); });
  // 0.4 s is still inside the 0.5 s delay, so neither the setter nor on_start may run.
  tweens.step(0.4f);
  EXPECT_EQ(value, 0) << "still waiting";
  EXPECT_TRUE(log.empty());
  tweens.step(0.35f);  // 0.25 s into the run
  EXPECT_NEAR(value, 2.5f, 1e-4);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  tweens.step(0.75f);  // exactly at the end
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "done"}));
  EXPECT_FALSE(t.valid()) << "finished tweens free their slot";
  EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(Tweens, SpeedBasedDurationComesFromDistance) {
  Node& n = eng.scene().create("n");
  auto& rt = n.add_component<RectTransform>();
  rt.set_anchored_position({0, 0});
  tween_anchored_position(rt, {300, 400}, 250.0f).set_speed_based();  // 500 units at 250/s = 2 s
  tweens.step(1.0f);
  // One of two seconds has passed, so both axes are half way along a 3-4-5 triangle: 150 of 300
  // and 200 of 400.
  EXPECT_NEAR(rt.anchored_position().x, 150, 1e-3);
  EXPECT_NEAR(rt.anchored_position().y, 200, 1e-3);
  tweens.step(1.0f);
  EXPECT_NEAR(rt.anchored_position().x, 300, 1e-3);
  EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(Tweens, YoyoLoopsRunBackAndCountDown) {
  int completes = 0;
  linear(0, 1, 1.0f).set_loops(3, LoopType::Yoyo).on_complete([&] { ++completes; });
  // 0.25 s into the way back gives 1 - 0.25 = 0.75.
  tweens.step(1.25f);  // second loop, going back
  EXPECT_NEAR(value, 0.75f, 1e-5);
  tweens.step(1.0f);  // third loop, forward again
  EXPECT_NEAR(value, 0.25f, 1e-5);
  // The step goes far beyond the 0.75 s that is left; the surplus must be dropped and the
  // completion reported once, not once per loop.
  tweens.step(5.0f);
  EXPECT_FLOAT_EQ(value, 1.0f) << "an odd loop count ends at the target";
  EXPECT_EQ(completes, 1);
}

TEST_F(Tweens, EndlessRestartLoopsNeverComplete) {
  int completes = 0;
  Tween t = linear(0, 1, 0.5f).set_loops(-1).on_complete([&] { ++completes; });
  // A step of 0.3 s does not divide the 0.5 s loop, so the time left over at each loop end has to
  // be carried on. 30 s in total makes 60 loops.
  for (int i = 0; i < 100; ++i) tweens.step(0.3f);
  EXPECT_TRUE(t.valid());
  EXPECT_EQ(completes, 0);
  EXPECT_NEAR(value, 0.0f, 1e-3);  // 30 s is a whole number of loops
  EXPECT_EQ(t.completed_loops(), 60);
}

TEST_F(Tweens, SequenceHandsTheRemainderOnAtBoundaries) {
  float a = 0, b = 0;
  Tween ta = tweens.to_float(0, 1, 0.3f, [&](float v) { a = v; }).on_complete([&] { log.push_back("a"); });
  Tween tb = tweens.to_float(0, 1, 0.3f, [&](float v) { b = v; }).on_complete([&] { log.push_back("b"); });
  Sequence s = tweens.sequence();
  s.append(ta).append_callback([&] { log.push_back("cb"); }).append_interval(0.2f).append(tb);
  s.on_complete([&] { log.push_back("seq"); });
  tweens.step(0.6f);  // a done (0.3), interval to 0.5, 0.1 into b
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_NEAR(b, 1.0f / 3.0f, 1e-4);
  // The callback sits right after the first item, so it runs in the same step, after that item's
  // own completion.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "cb"}));
  // 0.3 + 0.2 + 0.3; a callback takes no time.
  EXPECT_NEAR(s.duration_sec(), 0.8f, 1e-6);
  // Reaches 0.85 s, past the end at 0.8 s. The last item completes before the sequence does, and
  // the handles of both become invalid.
  tweens.step(0.25f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "cb", "b", "seq"}));
  EXPECT_FALSE(s.valid());
  EXPECT_FALSE(ta.valid());
}

TEST_F(Tweens, JoinRunsAlongsideThePreviousItem) {
  float a = 0, b = 0;
  Sequence s = tweens.sequence();
  s.append(tweens.to_float(0, 1, 1.0f, [&](float v) { a = v; }));
  // The joined item starts together with the first one, so the sequence lasts as long as the
  // longer of them, 1 s and not 1.5 s.
  s.join(tweens.to_float(0, 1, 0.5f, [&](float v) { b = v; }));
  tweens.step(0.5f);
  EXPECT_NEAR(a, 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_NEAR(s.duration_sec(), 1.0f, 1e-6);
}

TEST_F(Tweens, RestartingSequenceReplaysItsItemsEachLoop) {
  int cb = 0;
  Sequence s = tweens.sequence();
  s.append(linear(0, 1, 0.5f)).append_callback([&] { ++cb; });
  s.set_loops(3);
  tweens.step(1.2f);  // two loops done, 0.2 into the third
  EXPECT_EQ(cb, 2);
  // 0.2 s into a 0.5 s item is 0.4 of the way, so the item was started afresh for the third loop.
  EXPECT_NEAR(value, 0.4f, 1e-5);
  // A step much longer than the remaining time still runs the callback of the last loop, exactly
  // once.
  tweens.step(10);
  EXPECT_EQ(cb, 3);
  EXPECT_FALSE(s.valid());
}

TEST_F(Tweens, KillWithAndWithoutCompleting) {
  Tween a = linear(0, 10, 1.0f).on_complete([&] { log.push_back("a done"); }).on_kill([&] { log.push_back("a killed"); });
  tweens.step(0.2f);
  // A plain kill runs on_kill but not on_complete, as the log shows at the end.
  a.kill();
  EXPECT_NEAR(value, 2.0f, 1e-4) << "a plain kill leaves the value where it was";
  Tween b = linear(0, 10, 1.0f).on_complete([&] { log.push_back("b done"); });
  tweens.step(0.2f);
  b.kill(true);
  EXPECT_FLOAT_EQ(value, 10.0f) << "kill with completion jumps to the end";
  EXPECT_EQ(log, (std::vector<std::string>{"a killed", "b done"}));
  EXPECT_FALSE(a.valid());
  EXPECT_FALSE(b.valid());
}

TEST_F(Tweens, CallbackMayKillItsOwnTweenAndStartAnother) {
  // Both handles exist before the callback is made, because it captures them by reference and t is
  // assigned only once the chain has returned.
  Tween t;
  Tween next;
  t = linear(0, 1, 1.0f).on_update([&] {
    // The check on next lets this branch run only once.
    if (value >= 0.5f && !next.valid()) {
      t.kill();
      next = tweens.to_float(5, 6, 1.0f, [&](float v) { value = v; });
    }
  });
  tweens.step(0.6f);
  EXPECT_FALSE(t.valid());
  ASSERT_TRUE(next.valid());
  // Half a second of the new tween gives 5.5. Had it also received the 0.6 s of the step that
  // created it, it would already have finished at 6.
  tweens.step(0.5f);
  EXPECT_NEAR(value, 5.5f, 1e-4) << "the new tween starts stepping on the next frame";
}

TEST_F(Tweens, TweenBoundToADestroyedNodeDiesWithoutCompleting) {
  Node& n = eng.scene().create("panel");
  auto& group = n.add_component<CanvasGroup>();
  bool completed = false;
  Tween t = tween_alpha(group, 0, 1.0f).on_complete([&] { completed = true; });
  eng.add_system(Phase::Animate, tweens);
  eng.step();  // delta 0
  eng.step();  // 0.1 s
  EXPECT_NEAR(group.alpha, 0.9f, 1e-5);
  // The tween still has 0.9 s to run. It has to notice that its node is gone and end without
  // touching the component or reporting completion.
  n.destroy();
  eng.step();
  eng.step();
  EXPECT_FALSE(t.valid());
  EXPECT_FALSE(completed);
  // The manager is destroyed before the engine, so it must not stay registered.
  eng.remove_system(tweens);
}

TEST_F(Tweens, UiTweensDriveTheirValues) {
  Node& n = eng.scene().create("n");
  auto& rt = n.add_component<RectTransform>();
  auto& img = n.add_component<Image>();
  tween_scale(rt, {2, 2}, 1.0f);
  tween_rotation(rt, -90, 1.0f);
  tween_color(img, Color{1, 0, 0, 0}, 1.0f);
  tween_fill_amount(img, 0, 1.0f).set_ease(Ease::OutQuad);
  tweens.step(0.5f);
  EXPECT_NEAR(rt.scale().x, 1.5f, 1e-5);
  EXPECT_NEAR(rt.rotation_deg(), -45, 1e-4);
  EXPECT_NEAR(img.color.g, 0.5f, 1e-5);
  EXPECT_NEAR(img.fill_amount(), 0.25f, 1e-5) << "out-quad is 3/4 done half way";
  // The four tweens act on two components, but all of them are bound to the node that owns those
  // components.
  EXPECT_EQ(tweens.kill_bound_to(n), 4);
}

TEST(Easing, EndsAreExactAndOutBackOvershoots) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::OutBack, Ease::InBack, Ease::InOutSine}) {
    // Compared exactly, not approximately, so that a finished tween lands on its target without a
    // rounding remainder.
    EXPECT_EQ(ease(e, 0), 0.0f);
    EXPECT_EQ(ease(e, 1), 1.0f);
  }
  // Overshooting means passing 1 before settling back to it, so values between the ends are not
  // limited to 0 to 1.
  EXPECT_GT(ease(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_NEAR(ease(Ease::InOutQuad, 0.5f), 0.5f, 1e-6);
}

TEST_F(Tweens, KillingAnItemLeavesTheSequenceAndItsSlotToOthers) {
  float a = 0, stranger = 0;
  Tween item = tweens.to_float(0, 1, 1.0f, [&](float v) { a = v; });
  Sequence s = tweens.sequence();
  s.append(item).append_interval(1.0f);
  tweens.step(0.25f);
  item.kill();
  // The freed slot goes to a new, unrelated tween; the sequence must not drive it.
  Tween other = tweens.to_float(10, 20, 100.0f, [&](float v) { stranger = v; });
  EXPECT_EQ(other.index(), item.index()) << "slot reused (the case under test)";
  tweens.step(0.25f);
  EXPECT_NEAR(a, 0.25f, 1e-5) << "the killed item stays where it was";
  // 0.25 s of a 100 s tween over 10 units adds 0.025. If the sequence stepped it too, the value
  // would be 10.05.
  EXPECT_NEAR(stranger, 10.025f, 1e-4) << "the new tween is stepped once, by the manager only";
  // The interval is still in the sequence, so losing the tween does not end it.
  EXPECT_TRUE(s.valid());
}

TEST_F(Tweens, ZeroDurationTweenSetsTheTargetOnItsFirstStep) {
  linear(3, 7, 0.0f).on_start([&] { log.push_back("start"); }).on_complete([&] { log.push_back("done"); });
  EXPECT_EQ(value, 0) << "nothing happens before a step";
  // Even a step of zero time must start the tween, set the target and complete it, in that order.
  tweens.step(0.0f);
  EXPECT_FLOAT_EQ(value, 7);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "done"}));
}
