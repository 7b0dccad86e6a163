/*
 * Checks the coroutine side of the engine: routines owned by nodes, tasks settled through
 * promises, and the queue that carries work from other threads to the main one. A routine runs to
 * its first wait inside start_routine, and later steps resume it once that wait is over. Settling
 * a promise runs callbacks and resumes waiting task coroutines inside the same call, without
 * needing an engine. Several tests count destroyed coroutine frames, to pin down who owns a
 * suspended coroutine when a node or promise goes away.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/task.hpp"

using namespace engine;

namespace {

struct RoutineFixture : ::testing::Test {
  std::vector<int> marks;
  ManualClock clock{0.125};  // exact in binary, so seconds add up without rounding
  Engine eng{clock};
};

// The coroutine keeps only a reference to the vector across its waits, so the vector must outlive
// the routine. The fixture ensures this by declaring marks before the engine.
Routine Steps(std::vector<int>& marks) {
  marks.push_back(1);
  co_await WaitFrame{};
  marks.push_back(2);
  co_await WaitSeconds{0.5f};
  marks.push_back(3);
}

}  // namespace

TEST_F(RoutineFixture, RunsToFirstWaitAtOnceThenFrameByFrame) {
  Node& n = eng.scene().create("n");
  n.start_routine(Steps(marks));
  EXPECT_EQ(marks, std::vector<int>{1});
  eng.step();  // frame 0 has no elapsed time; WaitFrame resumes
  EXPECT_EQ(marks, (std::vector<int>{1, 2}));
  // 0.5 s at 0.125 s per frame: frames 1..4 accumulate it, the 4th resumes.
  for (int i = 0; i < 3; ++i) eng.step();
  // Three frames make 0.375 s, still short of 0.5 s; the next one reaches it exactly.
  EXPECT_EQ(marks.size(), 2u);
  eng.step();
  EXPECT_EQ(marks, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(eng.routines().count(), 0u);
}

TEST_F(RoutineFixture, StopsWithItsNodeAndWithItsScene) {
  Node& n = eng.scene().create("n");
  RoutineId id = n.start_routine(Steps(marks));
  n.destroy();
  // The routine stops inside destroy(), before the frame end that removes the node.
  EXPECT_FALSE(eng.routines().running(id));
  eng.step();
  EXPECT_EQ(marks, std::vector<int>{1});

  eng.register_scene("Other", [](Scene&) {});
  Node& m = eng.scene().create("m");
  m.start_routine(Steps(marks));
  eng.load_scene("Other");
  // Two frames are too few for Steps to finish by itself, since its 0.5 s wait needs four. A count
  // of zero therefore shows that the scene swap stopped it.
  eng.step();
  eng.step();
  EXPECT_EQ(eng.routines().count(), 0u);
}

TEST_F(RoutineFixture, DeactivationStopsRoutines) {
  Node& n = eng.scene().create("n");
  RoutineId id = n.start_routine(Steps(marks));
  n.set_active(false);
  EXPECT_FALSE(eng.routines().running(id));
}

TEST_F(RoutineFixture, WaitUntilAndEndOfFrame) {
  bool flag = false;
  std::vector<std::string> order;
  struct Late : Component {
    std::vector<std::string>* order;
    explicit Late(std::vector<std::string>* o) : order(o) {}
    void late_update(float) override { order->push_back("late"); }
  };
  Node& n = eng.scene().create("n");
  n.add_component<Late>(&order);
  // State is passed as parameters, not captures. Parameters are kept in the coroutine frame,
  // whereas captures live in the lambda object, a temporary that is gone before the first resume.
  n.start_routine([](bool& f, std::vector<std::string>& o) -> Routine {
    co_await WaitUntil{[&f] { return f; }};
    o.push_back("until");
    co_await WaitEndOfFrame{};
    o.push_back("eof");
  }(flag, order));
  eng.step();
  eng.step();
  EXPECT_EQ(order, (std::vector<std::string>{"late", "late"}));
  flag = true;
  order.clear();
  eng.step();
  // This fixes the order within one frame: conditions are polled before late_update, and
  // end-of-frame waits resume after it. Both waits complete in the same step.
  EXPECT_EQ(order, (std::vector<std::string>{"until", "late", "eof"}));
}

TEST_F(RoutineFixture, AwaitedTaskResumesOnMainThreadAndNotAfterStop) {
  Promise<int> p;
  int got = -1;
  Node& n = eng.scene().create("n");
  n.start_routine([](Task<int> t, int& out) -> Routine {
    Result<int> r = co_await t;
    out = r.ok() ? r.value() : -2;
  }(p.task(), got));
  // The worker only posts; resolve() itself runs on the main thread during the step. Joining first
  // guarantees that the work is queued before got is checked.
  std::thread worker([&] { eng.queue().post([p] { p.resolve(42); }); });
  worker.join();
  EXPECT_EQ(got, -1) << "nothing runs until the main thread drains the queue";
  eng.step();
  EXPECT_EQ(got, 42);

  Promise<int> late;
  int never = 0;
  Node& m = eng.scene().create("m");
  m.start_routine([](Task<int> t, int& out) -> Routine {
    co_await t;
    out = 1;
  }(late.task(), never));
  m.destroy();
  eng.step();
  // The node and its routine are gone by now, so settling the promise must not reach into the
  // routine's frame.
  late.resolve(7);
  EXPECT_EQ(never, 0) << "a stopped routine is never resumed";
}

TEST(Task, CallbacksAndCoroutineTasks) {
  Promise<std::string> p;
  std::string ok, err;
  p.task().then([&](const std::string& v) { ok = v; }, [&](const Error& e) { err = e.message; });
  p.reject(Error{"404 Not Found", 404});
  p.resolve("late");  // a settled promise ignores later results
  EXPECT_EQ(ok, "");
  EXPECT_EQ(err, "404 Not Found");

  Promise<int> inner;
  auto doubled = [](Task<int> t) -> Task<int> {
    Result<int> r = co_await t;
    // Returning an Error settles the coroutine's own task as failed, which is how a failure
    // travels up a chain of awaits.
    if (!r) co_return r.error();
    co_return r.value() * 2;
  }(inner.task());
  EXPECT_FALSE(doubled.done());
  // Resumes the coroutine inside this call, so the task is done on the next line with 21 * 2 = 42.
  inner.resolve(21);
  ASSERT_TRUE(doubled.done());
  EXPECT_EQ(doubled.result().value(), 42);
}

namespace {
// Counts how many frames holding one are destroyed.
struct FrameMark {
  // Null once moved from, which marks an object that must not be counted.
  int* destroyed;
  explicit FrameMark(int* d) : destroyed(d) {}
  // Passing a mark to a coroutine moves it into the frame. Without clearing the source, the
  // caller's temporary would add to the count too.
  FrameMark(FrameMark&& o) noexcept : destroyed(std::exchange(o.destroyed, nullptr)) {}
  ~FrameMark() {
    if (destroyed) ++*destroyed;
  }
};
}  // namespace

TEST(Task, DroppedPromiseAbandonsItsTaskAndTheCoroutinesWaitingOnIt) {
  int destroyed = 0;
  bool ran = false;
  Task<int> outer;
  {
    // Held in an optional so that this one promise can be dropped in the middle of the scope.
    std::optional<Promise<int>> inner(std::in_place);
    inner->task().then([&](int) { ran = true; }, [&](const Error&) { ran = true; });
    // A chain of two task coroutines, as a loader awaiting a download awaiting a decode.
    auto middle = [](Task<int> t, FrameMark) -> Task<int> {
      Result<int> r = co_await t;
      co_return r;
    }(inner->task(), FrameMark(&destroyed));
    outer = [](Task<int> t, FrameMark) -> Task<int> {
      Result<int> r = co_await t;
      co_return r.ok() ? r.value() + 1 : -1;
    }(middle, FrameMark(&destroyed));
    Promise<int> copy = *inner;  // copies keep the task alive
    inner.reset();
    EXPECT_EQ(destroyed, 0);
  }
  // Leaving the scope destroyed copy, the last promise. That released middle's suspended frame,
  // and with it the only means of settling the task outer waited for, so outer's frame went as
  // well.
  EXPECT_FALSE(ran) << "an abandoned task runs no callback, not even the failure one";
  EXPECT_EQ(destroyed, 2) << "both suspended coroutine frames are destroyed";
  EXPECT_FALSE(outer.done());
}

TEST_F(RoutineFixture, RoutineWaitingOnAnAbandonedTaskStaysSuspendedUntilItsNodeGoes) {
  int destroyed = 0, resumed = 0;
  Node& n = eng.scene().create("n");
  {
    Promise<int> p;
    n.start_routine([](Task<int> t, FrameMark, int& out) -> Routine {
      co_await t;
      ++out;
    }(p.task(), FrameMark(&destroyed), resumed));
  }
  eng.step();
  EXPECT_EQ(destroyed, 0) << "the routine's frame is its node's, not the task's";
  n.destroy();
  eng.step();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(resumed, 0);
}

TEST_F(RoutineFixture, TaskCoroutineUnderAStoppedRoutineGoesWhenItsTaskSettles) {
  int destroyed = 0;
  Promise<int> p;
  Node& n = eng.scene().create("n");
  n.start_routine([](Task<int> t, int* d) -> Routine {
    // The mark sits in the inner task coroutine, not in the routine. Stopping the routine leaves
    // that coroutine suspended on p's task, so the count stays 0 until resolve() lets it run to
    // its end and free its frame.
    co_await [](Task<int> t, FrameMark) -> Task<int> { co_return co_await t; }(t, FrameMark(d));
  }(p.task(), &destroyed));
  n.destroy();
  eng.step();
  EXPECT_EQ(destroyed, 0);
  p.resolve(3);
  EXPECT_EQ(destroyed, 1) << "its frame is not left suspended for ever";
}

TEST(MainThreadQueue, WorkPostedFromThreadsRunsInOrderOnDrain) {
  MainThreadQueue q;
  std::vector<int> seen;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&q, &seen, t] {
      // The value encodes thread and position: thread 2's fifth item is 2004, and dividing by 1000
      // gives the thread back because i stays below 100. The vector needs no lock, as the posted
      // functions run in drain() on the test's thread.
      for (int i = 0; i < 100; ++i) q.post([&seen, t, i] { seen.push_back(t * 1000 + i); });
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(q.drain(), 400u);
  ASSERT_EQ(seen.size(), 400u);
  // Per thread, posting order is kept.
  for (int t = 0; t < 4; ++t) {
    int last = -1;
    for (int v : seen)
      if (v / 1000 == t) {
        EXPECT_GT(v, last);
        last = v;
      }
  }
  q.post([&] { q.post([&] { seen.push_back(-1); }); });
  EXPECT_EQ(q.drain(), 1u) << "work posted while draining waits for the next drain";
  EXPECT_EQ(q.drain(), 1u);
}
