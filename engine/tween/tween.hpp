#pragma once
// Tweens and sequences.
//
//   engine::tween_anchored_position(rt, {0, 200}, 0.3f).set_ease(engine::Ease::OutQuad)
//       .on_complete([] { ... });
//   engine::Sequence s = engine::TweenManager::current()->sequence();
//   s.append(a).join(b).append_interval(0.5f).append_callback([] { ... }).append(c);
//
// Timing. A tween waits `delay`, captures its start value (unless from() was given), then runs
// `duration` seconds per loop (with speed_based, duration = distance / speed, fixed at the
// start). Every step adds the frame delta to the tween's clock and the value is evaluated from
// the clock, so a step that crosses a loop or sequence boundary hands the remainder on exactly.
// Loops: count >= 1, or -1 for endless; Yoyo runs every odd loop backwards.
// Sequences: append puts an item at the current end, join at the start of the previous item,
// insert at a given time; items inside a sequence are driven by it (not stepped on their own),
// endless loops inside a sequence count as one loop.
// Callbacks: on_start (once, when the delay is over), on_update (every step while running,
// after the value is set), on_complete (once, at the end; not on kill without completion),
// on_kill (whenever the tween goes, completed or not).
//
// Lifetime. A tween bound to a node (the UI helpers bind the animated node) dies with it: when
// the node is destroyed the tween is dropped without completing. kill(true) jumps to the end
// (value and on_complete) first. Killed and finished tweens free their slot at once; their
// handles turn invalid.
//
// Allocation: slots live in a pool; a steady frame of running tweens allocates nothing (adding
// tweens may grow the pool). Stepped by the TweenManager in the animate phase
// (Engine::add_system(Phase::Animate, manager)) or by hand with step(). Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/frame_system.hpp"
#include "engine/core/node.hpp"
#include "engine/tween/easing.hpp"

namespace engine {

enum class LoopType : std::uint8_t { Restart, Yoyo };

// Up to four animated components (x, y / r, g, b, a / a single float).
struct TweenValue {
  float v[4] = {0, 0, 0, 0};
};

class TweenManager;

class Tween {
 public:
  Tween() = default;
  bool valid() const;         // still alive (running, waiting or paused)
  explicit operator bool() const { return valid(); }
  bool is_playing() const;
  float elapsed_sec() const;  // the tween's clock (includes the delay)
  int completed_loops() const;
  float duration_sec() const; // one loop (for sequences: the whole sequence, one loop)

  // Settings (return *this so they chain). Change them before the first step.
  Tween& set_delay(float sec);
  Tween& set_ease(Ease e);
  Tween& set_loops(int count, LoopType type = LoopType::Restart);
  // The duration argument becomes a speed in units per second.
  Tween& set_speed_based(bool on = true);
  Tween& set_bound(const Node& node);  // dies with this node
  Tween& from(const TweenValue& start);
  Tween& on_start(std::function<void()> fn);
  Tween& on_update(std::function<void()> fn);
  Tween& on_complete(std::function<void()> fn);
  Tween& on_kill(std::function<void()> fn);

  void pause();
  void play();
  // Removes the tween; with complete, it first jumps to its final value and calls on_complete.
  void kill(bool complete = false);
  // Jumps to the end (value, callbacks) and removes the tween.
  void complete() { kill(true); }

  std::uint32_t index() const { return index_; }
  bool operator==(const Tween&) const = default;

 protected:
  friend class TweenManager;
  Tween(TweenManager* m, std::uint32_t index, std::uint32_t gen) : manager_(m), index_(index), gen_(gen) {}
  TweenManager* manager_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t gen_ = 0;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  Sequence& append(Tween t);
  Sequence& join(Tween t);
  Sequence& insert(float at_sec, Tween t);
  Sequence& append_interval(float sec);
  Sequence& prepend_interval(float sec);
  Sequence& append_callback(std::function<void()> fn);
  Sequence& insert_callback(float at_sec, std::function<void()> fn);

 private:
  friend class TweenManager;
  using Tween::Tween;
};

class TweenManager final : public FrameSystem {
 public:
  explicit TweenManager(std::size_t capacity = 256);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  // The most recently constructed live manager (null when none).
  static TweenManager* current();

  // Creating.
  using Getter = std::function<TweenValue()>;
  using Setter = std::function<void(const TweenValue&)>;
  // Animates `dims` components from the getter's value at the start to `to`.
  Tween to(Getter getter, Setter setter, const TweenValue& to, int dims, float duration_sec);
  // A plain float from `from` to `to`, handed to the setter.
  Tween to_float(float from, float to, float duration_sec, std::function<void(float)> setter);
  Sequence sequence();
  // A tween that does nothing but wait (callbacks still fire): a timer.
  Tween delay(float sec);

  // Stepping.
  void step(float delta_sec);
  void run_phase(Phase phase, float delta_sec) override;

  // Lookup.
  std::size_t active_count() const;
  void kill_all(bool complete = false);
  // Kills every tween bound to this node; returns how many.
  int kill_bound_to(const Node& node, bool complete = false);

 private:
  friend class Tween;
  friend class Sequence;
  enum class Kind : std::uint8_t { Value, Sequence, Callback };
  enum class State : std::uint8_t { Free, Live, Dead };
  struct Item {
    std::uint32_t slot;
    std::uint32_t gen;  // a killed item's slot may be reused: the generation tells
    float at;
  };
  struct Slot {
    std::uint32_t gen = 1;
    State state = State::Free;
    Kind kind = Kind::Value;
    bool child = false;  // driven by a sequence
    bool paused = false;
    bool started = false;
    bool complete_fired = false;
    bool has_from = false;
    bool speed_based = false;
    bool bound = false;
    Ease ease = Ease::Linear;
    LoopType loop_type = LoopType::Restart;
    int loops = 1;
    int dims = 1;
    int completed_loops = 0;
    float delay = 0;
    float duration = 0;  // per loop (speed before a speed-based tween starts)
    double clock = 0;
    TweenValue from, to;
    NodeRef bound_node;
    Getter getter;
    Setter setter;
    std::function<void()> on_start, on_update, on_complete, on_kill;
    // Sequences.
    std::vector<Item> items;
    float seq_end = 0;
    float last_start = 0;
    double seq_inner = -1;
  };

  Slot* slot(const Tween& t);
  const Slot* slot(const Tween& t) const;
  std::uint32_t allocate();
  void release(std::uint32_t index, bool run_kill_callback);
  // Moves a tween to time `t` on its clock; returns true when it has finished.
  bool evaluate(std::uint32_t index, double t);
  void apply_value(Slot& s, float progress);
  double total_length(const Slot& s) const;  // delay + loops; infinity for endless
  float child_length(Slot& s);               // as a sequence item (endless counts once)
  void add_to_sequence(std::uint32_t seq, Tween t, float at, bool advance_end);

  void kill_index(std::uint32_t index, bool complete);
  void activate(std::uint32_t index);
  void drive_sequence(Slot& seq, double inner);
  void reset_children(Slot& seq, bool tweens_too);
  void settle();
  void fire(std::uint32_t index, std::function<void()> Slot::*cb);
  bool live(std::uint32_t index) const { return slots_[index].state == State::Live; }

  // A deque: callbacks may create tweens while a slot reference is held.
  std::deque<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> active_;   // top-level tweens in creation order
  std::vector<std::uint32_t> pending_;  // created while busy
  std::vector<std::uint32_t> doomed_;   // killed while busy, released when settled
  int busy_ = 0;
  TweenManager* previous_ = nullptr;
};

}  // namespace engine
