#pragma once
// Routines: frame-stepped C++20 coroutines owned by a node.
//
//   engine::Routine Blink(Node& n) {
//     for (;;) { n.set_active(!n.active_self()); co_await engine::WaitSeconds{0.5f}; }
//   }
//   node.start_routine(Blink(node));
//
// A routine runs at once until its first wait, then is resumed by the scheduler in the routine
// phase of the frame (end-of-frame waits in the end-of-frame phase). It is stopped when its node
// is destroyed or deactivated, when its scene is replaced, or by stop_routine. Main thread only.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Node;

enum class WaitKind : std::uint8_t { None, Frame, Seconds, Until, EndOfFrame, External };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    float seconds_left = 0.0f;
    std::function<bool()> until;
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  std::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

namespace detail {
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes on the next frame.
struct WaitFrame : detail::WaitBase {
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const { h.promise().wait = WaitKind::Frame; }
};

// Resumes on the first frame at which the frame time accumulated since the wait reaches `sec`.
struct WaitSeconds : detail::WaitBase {
  float sec;
  explicit WaitSeconds(float s) : sec(s) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::Seconds;
    h.promise().seconds_left = sec;
  }
};

// Checked once per frame in the routine phase; resumes on the first frame it holds.
struct WaitUntil : detail::WaitBase {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    h.promise().wait = WaitKind::Until;
    h.promise().until = std::move(condition);
  }
};

// Resumes in the end-of-frame phase of the current frame.
struct WaitEndOfFrame : detail::WaitBase {
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = WaitKind::EndOfFrame;
  }
};

using RoutineId = std::uint64_t;

class RoutineScheduler {
 public:
  ~RoutineScheduler();

  RoutineId start(Node* owner, Routine routine);
  void stop(RoutineId id);
  void stop_owned_by(const Node* owner);
  void stop_all();
  bool running(RoutineId id) const;
  std::size_t count() const;

  // Engine frame phases.
  void resume_frame(float delta_sec);
  void resume_end_of_frame();

 private:
  struct Entry {
    std::coroutine_handle<Routine::promise_type> handle;
    Node* owner;
    RoutineId id;
    bool stopped;
  };
  void resume(Entry& e);
  void compact();

  std::vector<Entry> entries_;
  RoutineId next_id_ = 1;
  bool dirty_ = false;
};

}  // namespace engine
