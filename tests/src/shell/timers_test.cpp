/*
 * Checks named timers from creation by event to removal. A Timer_Create event makes TimeModule
 * register a timer, which then attaches to FrameHub's EventUpdate when started and advances with
 * frame time, first through its delay and then through its tick period. Pausing halts the ticks
 * and stopping detaches the timer. Times are multiples of the 0.125 s frame, so the expected tick
 * moments are exact.
 */
#include "shell_fixture.hpp"

using namespace cadenza;

namespace {

struct TimersTest : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    // The base SetUp clears EventCenter, so the module must subscribe again, or the create and
    // destroy events would reach nobody.
    TimeModule::Instance().EventRegister();
  }
  // Find works right after Dispatch because the event is handled within the call. For a name
  // already in use, the result is the timer registered first.
  DAQTimer* create(DAQCreateTimerInfo info) {
    EventCenter::Instance().Dispatch(EventEnum::Timer_Create, info);
    return TimeModule::Instance().Find(info.TimerName);
  }
};

}  // namespace

TEST_F(TimersTest, RepeatTimerWaitsItsDelayThenTicksAndPauseAddsNoTicks) {
  std::vector<double> ticks;
  DAQTimer* created = nullptr;
  DAQTimer* t = create(DAQCreateTimerInfo(
      "beat", [&](DAQTimer& timer) { created = &timer; },
      [&](DAQTimer&) { ticks.push_back(eng->time().time_sec); }, 1.0f, 2.0f, DAQTimerType::Repeat));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(created, t) << "the create callback receives the registered timer";
  EXPECT_FALSE(t->RunToggle()) << "created stopped";
  eng->step();
  run_until(1.0);
  t->Start();
  run_until(3.875);
  EXPECT_TRUE(ticks.empty()) << "no tick during the 2 s delay and the first second";
  run_until(4.5);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_DOUBLE_EQ(ticks[0], 1.0 + 3.0) << "2 s delay, then 1 s of counting";
  t->Pause();
  double paused_at = eng->time().time_sec;
  run_until(paused_at + 5.0);
  EXPECT_EQ(ticks.size(), 1u) << "paused for 5 s: no ticks";
  EXPECT_DOUBLE_EQ(t->PauseTime(), paused_at);
  t->Resume();
  // Resumed at 9.5 s, the timer runs to the frame at 11.625 s. Those 2.125 s hold two ticks of 1
  // s, which makes three in all; counting the 5 s pause would give more.
  run_until(paused_at + 5.0 + 2.01);
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_EQ(t->TickCount(), 3);
}

TEST_F(TimersTest, OnceTimerTicksOnceStopsAndIsForgotten) {
  int ticks = 0, stops = 0;
  DAQCreateTimerInfo info("once", [](DAQTimer& t) { t.Start(); }, [&](DAQTimer&) { ++ticks; }, 0.5f, 0.0f,
                          DAQTimerType::Once);
  info.SetOnStop([&](DAQTimer&) { ++stops; });
  // A weak pointer does not keep the timer alive, so it can show that the module and FrameHub have
  // both let go.
  std::weak_ptr<DAQTimer> weak = create(info)->shared_from_this();
  run_until(3.0);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(stops, 1) << "stopped once, though both the timer and the module stop it";
  EXPECT_EQ(TimeModule::Instance().Find("once"), nullptr);
  EXPECT_TRUE(weak.expired()) << "nothing holds a forgotten timer";
  EXPECT_EQ(FrameHub::Instance()->EventUpdate.Size(), 0u);
}

TEST_F(TimersTest, DuplicateNameKeepsTheFirstAndMissingCallbackIsLogged) {
  DAQTimer* first = create(DAQCreateTimerInfo("dup", nullptr, nullptr, 1.0f, 0.0f, DAQTimerType::Repeat));
  EXPECT_NE(logged().find("【dup】计时器创建回调为空！"), std::string::npos) << logged();
  DAQTimer* given = nullptr;
  // The second request's period of 9 s is discarded, yet its create callback still runs and
  // receives the existing timer.
  create(DAQCreateTimerInfo("dup", [&](DAQTimer& t) { given = &t; }, nullptr, 9.0f, 0.0f, DAQTimerType::Once));
  EXPECT_NE(logged().find("尝试创建重名【dup】计时器"), std::string::npos) << logged();
  EXPECT_EQ(given, first);
  EXPECT_FLOAT_EQ(first->TimerInfo().TimerFrequency, 1.0f);
}

TEST_F(TimersTest, StopDetachesAndMeasuresRunningTime) {
  int ticks = 0, pauses = 0;
  DAQCreateTimerInfo info("run", nullptr, [&](DAQTimer&) { ++ticks; }, 0.25f, 0.0f, DAQTimerType::Repeat);
  info.SetOnPause([&](DAQTimer&) { ++pauses; });
  DAQTimer* t = create(info);
  eng->step();
  run_until(0.5);
  t->Start();
  t->Start();  // ignored while running
  // A second attachment would advance the timer twice per frame, so the repeated Start must leave
  // a single handler.
  EXPECT_EQ(FrameHub::Instance()->EventUpdate.Size(), 1u);
  run_until(1.75);
  t->Pause();
  EXPECT_EQ(pauses, 1);
  t->Stop();
  EXPECT_FALSE(t->Attached());
  EXPECT_EQ(FrameHub::Instance()->EventUpdate.Size(), 0u);
  // Started at 0.5 s and stopped at 1.75 s, in the same frame as the pause: 1.25 s, or 1250 ms.
  EXPECT_EQ(t->RunningTimeForStop_Milliseconds(), 1250);
  int before = ticks;
  run_until(3.0);
  EXPECT_EQ(ticks, before);
  // Stop leaves a repeating timer registered. It is this event that removes it from the module.
  EventCenter::Instance().Dispatch(EventEnum::Timer_Destroy, t->TimerInfo());
  EXPECT_EQ(TimeModule::Instance().Find("run"), nullptr);
}

TEST_F(TimersTest, StartByCoverTimeCountsFromTheGivenRunTime) {
  int ticks = 0;
  DAQTimer* t = create(DAQCreateTimerInfo("cover", nullptr, [&](DAQTimer&) { ++ticks; }, 1.0f, 0.0f,
                                          DAQTimerType::Repeat));
  eng->step();
  t->StartByCoverTime(0.75f);
  // The cover time only advances the count towards the next tick; the start time stays the real
  // current time.
  EXPECT_DOUBLE_EQ(t->StartTime(), eng->time().time_sec);
  eng->step();  // delay stage (0 s) hands over to the tick stage
  eng->step();
  eng->step();  // 0.75 + 0.125 + 0.125 >= 1
  EXPECT_EQ(ticks, 1);
}
