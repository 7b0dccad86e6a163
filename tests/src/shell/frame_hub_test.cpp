/*
 * Pins when the frame hub runs its handler lists, timed actions and one-shot stacks within a
 * frame. Tests register callbacks on the shared hub, step the engine by hand and compare the
 * recorded order or count. The first step has a delta of zero, so timed actions gain nothing from
 * it and no fixed step runs; frames after it add 0.125 s.
 */
#include "shell_fixture.hpp"

using namespace cadenza;

namespace {
using FrameHubTest = ShellFixture;
}

TEST_F(FrameHubTest, HandlerListsRunInTheirOrderEachFrame) {
  FrameHub* hub = FrameHub::Instance();
  std::vector<std::string> order;
  int k = 0;
  // Added in a different order from the expected one, so the result shows the hub's order and not
  // the order of registration.
  hub->EventLateUpdate.Add({&k}, [&](float) { order.push_back("late"); });
  hub->EventUpdate_After.Add({&k}, [&](float) { order.push_back("after"); });
  hub->EventUpdateSpecialForEnemy.Add({&k}, [&](float) { order.push_back("enemy"); });
  hub->EventUpdateSpecialForCharacter.Add({&k}, [&](float) { order.push_back("character"); });
  hub->EventUpdate.Add({&k}, [&](float) { order.push_back("update"); });
  hub->AddOneTimeAction(0.0f, [&] { order.push_back("once-action"); });
  eng->step();
  EXPECT_EQ(order, (std::vector<std::string>{"update", "character", "enemy", "after", "once-action", "late"}));
  eng->step();
  // Six entries from the first frame plus five from the second, since the one-time action is gone.
  EXPECT_EQ(order.size(), 11u);
}

TEST_F(FrameHubTest, SameHandlerAddedTwiceRunsTwiceAndRemoveTakesOneAway) {
  FrameHub* hub = FrameHub::Instance();
  int runs = 0;
  // Lambdas cannot be compared, so a handler is identified by an address and a number.
  HandlerKey key{&runs, 3};
  hub->EventUpdate.Add(key, [&](float) { ++runs; });
  hub->EventUpdate.Add(key, [&](float) { ++runs; });
  eng->step();
  EXPECT_EQ(runs, 2);
  // Takes one of the two equal entries, so the next frame adds one run, 2 to 3. The result tells
  // whether an entry was found.
  EXPECT_TRUE(hub->EventUpdate.Remove(key));
  eng->step();
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(hub->EventUpdate.Remove(key));
  EXPECT_FALSE(hub->EventUpdate.Remove(key));
  eng->step();
  EXPECT_EQ(runs, 3);
}

TEST_F(FrameHubTest, RemovedDuringARunDoesNotRunAddedDuringARunWaits) {
  FrameHub* hub = FrameHub::Instance();
  std::vector<std::string> order;
  int a = 0, b = 0, c = 0;
  hub->EventUpdate.Add({&a}, [&](float) {
    order.push_back("a");
    // b is still listed when the frame starts, yet it must be skipped once a has removed it. In
    // later frames this call finds nothing.
    hub->EventUpdate.Remove({&b});
    // Limits the add to the first frame; otherwise another c would join in each frame.
    if (order.size() == 1) hub->EventUpdate.Add({&c}, [&](float) { order.push_back("c"); });
  });
  hub->EventUpdate.Add({&b}, [&](float) { order.push_back("b"); });
  eng->step();
  EXPECT_EQ(order, (std::vector<std::string>{"a"}));
  eng->step();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a", "c"}));
}

TEST_F(FrameHubTest, FixedHandlersRunPerFixedStep) {
  FrameHub* hub = FrameHub::Instance();
  int fixed = 0;
  hub->EventFixedUpdate.Add({&fixed}, [&](float step) {
    EXPECT_FLOAT_EQ(step, engine::kFixedStepSec);
    ++fixed;
  });
  eng->step();  // delta 0; starts the hub
  eng->step();  // 0.125 s: six 0.02 s steps
  // 0.125 / 0.02 is 6.25, so six whole steps fit and 0.005 s is left over.
  EXPECT_EQ(fixed, 6);
}

TEST_F(FrameHubTest, OneTimeActionRunsOnceWhenAccumulatedFrameTimeReachesItsDelay) {
  FrameHub* hub = FrameHub::Instance();
  int runs = 0;
  double ran_at = -1;
  hub->AddOneTimeAction(0.5f, [&] {
    ++runs;
    ran_at = eng->time().time_sec;
  });
  // Frame times: 0, 0.125, 0.25, 0.375, 0.5 ...
  for (int i = 0; i < 4; ++i) eng->step();
  EXPECT_EQ(runs, 0) << "0.375 s accumulated";
  eng->step();
  EXPECT_EQ(runs, 1);
  EXPECT_DOUBLE_EQ(ran_at, 0.5);
  for (int i = 0; i < 8; ++i) eng->step();
  EXPECT_EQ(runs, 1) << "once";
  EXPECT_TRUE(hub->OneTimeActionList.empty());
}

TEST_F(FrameHubTest, ActionAddedByAnActionStartsCountingNextFrame) {
  FrameHub* hub = FrameHub::Instance();
  std::vector<double> at;
  hub->AddOneTimeAction(0.125f, [&] {
    at.push_back(eng->time().time_sec);
    // Had the new action counted the current frame's 0.125 s, both would have run at 0.125; it
    // runs at 0.25 instead.
    hub->AddOneTimeAction(0.125f, [&] { at.push_back(eng->time().time_sec); });
  });
  run_until(1.0);
  EXPECT_EQ(at, (std::vector<double>{0.125, 0.25}));
}

TEST_F(FrameHubTest, OnceStacksRunEachActionOnceLastPushedFirst) {
  FrameHub* hub = FrameHub::Instance();
  std::vector<std::string> order;
  hub->AddOnceUpdate([&] { order.push_back("u1"); });
  hub->AddOnceUpdate([&] {
    order.push_back("u2");
    // Pushed while the stack is being run, so it must not join the current pass.
    hub->AddOnceUpdate([&] { order.push_back("u3"); });  // waits for the next frame
  });
  hub->AddOnceLateUpdate([&] { order.push_back("late"); });
  hub->AddOnceFixedUpdate([&] { order.push_back("fixed"); });
  eng->step();  // delta 0: no fixed step yet
  EXPECT_EQ(order, (std::vector<std::string>{"u2", "u1", "late"}));
  eng->step();
  // The fixed step comes before the update in a frame, so "fixed" precedes u3.
  EXPECT_EQ(order, (std::vector<std::string>{"u2", "u1", "late", "fixed", "u3"}));
  for (int i = 0; i < 4; ++i) eng->step();
  EXPECT_EQ(order.size(), 5u) << "nothing runs twice";
}

TEST_F(FrameHubTest, AppQuitRunsItsHandlersOnce) {
  FrameHub* hub = FrameHub::Instance();
  int quits = 0;
  hub->EventAppQuit.Add({&quits}, [&](float) { ++quits; });
  eng->step();
  EXPECT_EQ(quits, 0);
  eng->request_quit();
  eng->step();
  EXPECT_EQ(quits, 1) << "run in the frame quitting was asked in";
  // A direct call after the quit frame must not run the handlers again.
  hub->AppQuit();
  eng->step();
  EXPECT_EQ(quits, 1) << "once";
}
