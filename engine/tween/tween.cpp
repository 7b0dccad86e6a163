/*
 * Animates values over time from a pool of reusable slots that handles address by index and
 * generation. Each step advances the clocks of top-level tweens and evaluates them at an absolute
 * time; a sequence evaluates its items at times derived from its own playhead, so items never run
 * on their own clock. User callbacks may create or kill tweens in the middle of this. A busy
 * counter therefore defers list changes and slot reuse until the outermost operation ends and
 * settles them. Killing bumps the generation, which makes old handles inert.
 */
#include "engine/tween/tween.hpp"

#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

namespace engine {

namespace {
TweenManager* g_current = nullptr;
// Compared as a length, infinity is never reached, so an endless tween does not report itself
// done.
constexpr double kEndless = std::numeric_limits<double>::infinity();
}  // namespace

// ---- Tween handle -------------------------------------------------------------------------

bool Tween::valid() const { return manager_ && manager_->slot(*this) != nullptr; }

bool Tween::is_playing() const {
  auto* s = manager_ ? manager_->slot(*this) : nullptr;
  return s && !s->paused;
}

// The clock includes time spent in the delay.
float Tween::elapsed_sec() const {
  auto* s = manager_ ? manager_->slot(*this) : nullptr;
  return s ? static_cast<float>(s->clock) : 0.0f;
}

int Tween::completed_loops() const {
  auto* s = manager_ ? manager_->slot(*this) : nullptr;
  return s ? s->completed_loops : 0;
}

// Length of one loop, without delay or repeats; a sequence's figure grows as items are added.
float Tween::duration_sec() const {
  auto* s = manager_ ? manager_->slot(*this) : nullptr;
  if (!s) return 0.0f;
  return s->kind == TweenManager::Kind::Sequence ? s->seq_end : s->duration;
}

// On a dead handle the setters do nothing and still return the handle, so a chain of calls keeps
// working. A comma outside parentheses in `body` would split the macro argument.
#define WITH_SLOT(body)                                      \
  if (auto* s = manager_ ? manager_->slot(*this) : nullptr) { \
    body;                                                    \
  }                                                          \
  return *this

Tween& Tween::set_delay(float sec) { WITH_SLOT(s->delay = std::max(0.0f, sec)); }
Tween& Tween::set_ease(Ease e) { WITH_SLOT(s->ease = e); }
Tween& Tween::set_loops(int count, LoopType type) {
  // Any negative count means endless, and 0 is raised to 1.
  WITH_SLOT(s->loops = count < 0 ? -1 : std::max(1, count); s->loop_type = type);
}
Tween& Tween::set_speed_based(bool on) { WITH_SLOT(s->speed_based = on); }
// The separate flag tells a tween that was never bound from one whose node has since gone.
Tween& Tween::set_bound(const Node& node) { WITH_SLOT(s->bound = true; s->bound_node = node.ref()); }
// An explicit start stops the getter from being read when the tween begins.
Tween& Tween::from(const TweenValue& start) { WITH_SLOT(s->from = start; s->has_from = true); }
Tween& Tween::on_start(std::function<void()> fn) { WITH_SLOT(s->on_start = std::move(fn)); }
Tween& Tween::on_update(std::function<void()> fn) { WITH_SLOT(s->on_update = std::move(fn)); }
Tween& Tween::on_complete(std::function<void()> fn) { WITH_SLOT(s->on_complete = std::move(fn)); }
Tween& Tween::on_kill(std::function<void()> fn) { WITH_SLOT(s->on_kill = std::move(fn)); }
#undef WITH_SLOT

void Tween::pause() {
  if (auto* s = manager_ ? manager_->slot(*this) : nullptr) s->paused = true;
}
void Tween::play() {
  if (auto* s = manager_ ? manager_->slot(*this) : nullptr) s->paused = false;
}
void Tween::kill(bool complete) {
  if (valid()) manager_->kill_index(index_, complete);
}

// ---- Sequence building --------------------------------------------------------------------

Sequence& Sequence::append(Tween t) {
  // Starts at the current end of the sequence, after any appended interval.
  if (valid()) manager_->add_to_sequence(index_, t, manager_->slot(*this)->seq_end, true);
  return *this;
}
Sequence& Sequence::join(Tween t) {
  // Starts together with the item added last. Intervals and callbacks appended since then do not
  // move that point.
  if (valid()) manager_->add_to_sequence(index_, t, manager_->slot(*this)->last_start, false);
  return *this;
}
Sequence& Sequence::insert(float at, Tween t) {
  if (valid()) manager_->add_to_sequence(index_, t, std::max(0.0f, at), false);
  return *this;
}
Sequence& Sequence::append_interval(float sec) {
  if (auto* s = manager_ ? manager_->slot(*this) : nullptr) s->seq_end += std::max(0.0f, sec);
  return *this;
}
Sequence& Sequence::prepend_interval(float sec) {
  if (auto* s = manager_ ? manager_->slot(*this) : nullptr) {
    sec = std::max(0.0f, sec);
    // The whole timeline shifts: items at 0 and 2 with end 3, after prepending 1, sit at 1 and 3
    // with end 4. last_start moves too, so a later join() still lines up.
    for (auto& it : s->items) it.at += sec;
    s->seq_end += sec;
    s->last_start += sec;
  }
  return *this;
}
Sequence& Sequence::append_callback(std::function<void()> fn) {
  if (auto* s = manager_ ? manager_->slot(*this) : nullptr) return insert_callback(s->seq_end, std::move(fn));
  return *this;
}
Sequence& Sequence::insert_callback(float at, std::function<void()> fn) {
  if (!valid()) return *this;
  TweenManager& m = *manager_;
  std::uint32_t i = m.allocate();
  auto& c = m.slots_[i];
  c.kind = TweenManager::Kind::Callback;
  c.on_complete = std::move(fn);
  // A callback is a slot driven solely by its sequence; it is not put on the active list, and it
  // dies with the sequence.
  c.child = true;
  auto& seq = *m.slot(*this);
  seq.items.push_back({i, c.gen, std::max(0.0f, at)});
  // A callback has no length, but one placed past the end extends the sequence to its time.
  seq.seq_end = std::max(seq.seq_end, std::max(0.0f, at));
  return *this;
}

// ---- Manager ------------------------------------------------------------------------------

TweenManager::TweenManager(std::size_t capacity) : previous_(g_current) {
  // Managers nest: the newest is current, and destroying it brings back the one before.
  g_current = this;
  free_.reserve(capacity);
  active_.reserve(capacity);
  pending_.reserve(capacity);
  doomed_.reserve(capacity);
  for (std::size_t i = 0; i < capacity; ++i) slots_.emplace_back();
  // Filled in reverse because slots are taken from the back, so slot 0 is handed out first.
  for (std::size_t i = capacity; i-- > 0;) free_.push_back(static_cast<std::uint32_t>(i));
}

TweenManager::~TweenManager() {
  if (g_current == this) g_current = previous_;
}

TweenManager* TweenManager::current() { return g_current; }

// Resolves a handle, giving nullptr for another manager's handle, an index out of range, a killed
// tween or a slot since reused. The generation check catches the last case.
TweenManager::Slot* TweenManager::slot(const Tween& t) {
  if (t.manager_ != this || t.index_ >= slots_.size()) return nullptr;
  Slot& s = slots_[t.index_];
  return s.gen == t.gen_ && s.state == State::Live ? &s : nullptr;
}

const TweenManager::Slot* TweenManager::slot(const Tween& t) const {
  return const_cast<TweenManager*>(this)->slot(t);
}

// The slot comes back live but on no list: the caller must activate it or attach it to a sequence.
std::uint32_t TweenManager::allocate() {
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    // Keep the bookkeeping lists able to hold every slot, so settling never allocates.
    free_.reserve(slots_.size());
    active_.reserve(slots_.size());
    pending_.reserve(slots_.size());
    doomed_.reserve(slots_.size());
  }
  Slot& s = slots_[i];
  s.state = State::Live;
  return i;
}

void TweenManager::activate(std::uint32_t i) {
  // While a step or kill is walking the active list, new tweens wait in pending_, so the walk is
  // not disturbed and they first advance in a later step.
  if (busy_ > 0)
    pending_.push_back(i);
  else
    active_.push_back(i);
}

void TweenManager::release(std::uint32_t i, bool) {
  std::uint32_t gen = slots_[i].gen;
  // Clearing the slot drops its callbacks and whatever they captured. The generation survives,
  // otherwise an old handle could match the next tween placed here.
  slots_[i] = Slot{};
  slots_[i].gen = gen;  // bumped when killed
  free_.push_back(i);
}

Tween TweenManager::to(Getter getter, Setter setter, const TweenValue& to, int dims, float duration_sec) {
  std::uint32_t i = allocate();
  Slot& s = slots_[i];
  s.kind = Kind::Value;
  s.getter = std::move(getter);
  s.setter = std::move(setter);
  s.to = to;
  s.dims = std::clamp(dims, 0, 4);
  s.duration = std::max(0.0f, duration_sec);
  activate(i);
  return Tween(this, i, s.gen);
}

Tween TweenManager::to_float(float from, float to, float duration_sec, std::function<void(float)> setter) {
  TweenValue t;
  t.v[0] = to;
  // There is no getter; the start is supplied through from() below, before the tween can be
  // stepped.
  Tween tw = this->to(nullptr, [fn = std::move(setter)](const TweenValue& v) { if (fn) fn(v.v[0]); }, t, 1, duration_sec);
  TweenValue f;
  f.v[0] = from;
  tw.from(f);
  return tw;
}

// No setter and no components: it just takes up time and fires its callbacks.
Tween TweenManager::delay(float sec) { return to(nullptr, nullptr, TweenValue{}, 0, sec); }

Sequence TweenManager::sequence() {
  std::uint32_t i = allocate();
  Slot& s = slots_[i];
  s.kind = Kind::Sequence;
  activate(i);
  return Sequence(this, i, s.gen);
}

// Time an item occupies: one delay plus its length times its loops. It is measured when the item
// is added, so later changes to the item's delay, loops or length do not move the sequence's end.
float TweenManager::child_length(Slot& c) {
  if (c.kind == Kind::Callback) return 0.0f;
  if (c.kind == Kind::Sequence) return c.delay + c.seq_end * static_cast<float>(std::max(1, c.loops));
  if (c.speed_based) {
    // Inside a sequence the length must be known up front: measure the distance now.
    TweenValue f = c.has_from ? c.from : (c.getter ? c.getter() : TweenValue{});
    float d2 = 0;
    for (int k = 0; k < c.dims; ++k) d2 += (c.to.v[k] - f.v[k]) * (c.to.v[k] - f.v[k]);
    // For a speed-based tween `duration` holds units per second until this conversion: a distance
    // of 5 at speed 10 becomes 0.5 s. The start value measured here is not stored, so the getter
    // is read again when the tween begins.
    c.duration = c.duration > 0 ? std::sqrt(d2) / c.duration : 0.0f;
    c.speed_based = false;
  }
  return c.delay + c.duration * static_cast<float>(std::max(1, c.loops));
}

void TweenManager::add_to_sequence(std::uint32_t seq_index, Tween t, float at, bool advance_end) {
  Slot* c = slot(t);
  // A dead handle, or the sequence itself, is ignored silently.
  if (!c || t.index_ == seq_index) return;
  if (c->child) {
    spdlog::warn("tween already belongs to a sequence; not added again");
    return;
  }
  c->child = true;  // the step loop and settle() drop it from the top-level list
  c->clock = 0;
  // An endless item would give the sequence no definite end, so it plays once.
  if (c->loops < 0) c->loops = 1;
  Slot& seq = slots_[seq_index];
  float len = child_length(*c);
  seq.items.push_back({t.index_, c->gen, at});
  seq.last_start = at;
  seq.seq_end = std::max(seq.seq_end, at + len);
  if (advance_end) seq.seq_end = std::max(seq.seq_end, at + len);
}

double TweenManager::total_length(const Slot& s) const {
  if (s.loops < 0) return kEndless;
  double per = s.kind == Kind::Sequence ? s.seq_end : s.duration;
  if (s.kind == Kind::Callback) per = 0;
  // The delay is counted once, ahead of all loops: delay 1, duration 2 and 3 loops make 7.
  return s.delay + per * s.loops;
}

void TweenManager::fire(std::uint32_t i, std::function<void()> Slot::*cb) {
  // Called by reference: slots live in a deque and are only cleared once settled.
  auto& fn = slots_[i].*cb;
  if (fn) fn();
}

void TweenManager::apply_value(Slot& s, float progress) {
  if (!s.setter) return;
  float e = ease(s.ease, progress);
  TweenValue out;
  // Components past `dims` keep the default of TweenValue.
  for (int k = 0; k < s.dims; ++k) out.v[k] = s.from.v[k] + (s.to.v[k] - s.from.v[k]) * e;
  s.setter(out);
}

// Puts a slot into its state at time `t`, measured from its own start and including the delay.
// Since `t` is absolute and not a delta, a yoyo sequence can move its items backwards. Returns
// true once the end is reached; false can also mean that a callback killed the tween.
bool TweenManager::evaluate(std::uint32_t i, double t) {
  Slot& s = slots_[i];
  if (s.kind == Kind::Callback) {
    // Fires once per pass; reset_children() arms it again for another loop.
    if (t >= 0 && !s.complete_fired) {
      s.complete_fired = true;
      fire(i, &Slot::on_complete);
    }
    return t >= 0;
  }
  if (t < s.delay) return false;
  const double local = t - s.delay;
  if (!s.started) {
    s.started = true;
    // The start value is read at the first evaluation past the delay, so it picks up what earlier
    // tweens left behind.
    if (!s.has_from && s.getter) s.from = s.getter();
    if (s.speed_based) {
      float d2 = 0;
      for (int k = 0; k < s.dims; ++k) d2 += (s.to.v[k] - s.from.v[k]) * (s.to.v[k] - s.from.v[k]);
      s.duration = s.duration > 0 ? std::sqrt(d2) / s.duration : 0.0f;
      s.speed_based = false;
    }
    fire(i, &Slot::on_start);
    // Any callback may kill this tween, hence the check after each one before going on. The
    // reference `s` stays usable because slots are not released while busy.
    if (!live(i)) return false;
  }
  const bool yoyo = s.loop_type == LoopType::Yoyo;
  const double per = s.kind == Kind::Sequence ? s.seq_end : s.duration;
  const double len = s.loops < 0 ? kEndless : per * s.loops;
  const bool done = local >= len;

  if (s.kind == Kind::Value) {
    if (done) {
      s.completed_loops = s.loops;
      // An even number of yoyo loops ends back at the start value, any other case at the target.
      apply_value(s, yoyo && s.loops % 2 == 0 ? 0.0f : 1.0f);
    } else {
      double loop = std::floor(local / per);
      // With duration 2 and local time 2.5, loop is 1 and frac 0.25; a yoyo tween runs that loop
      // in reverse and uses 0.75.
      double frac = (local - loop * per) / per;
      int li = static_cast<int>(loop);
      if (yoyo && li % 2 == 1) frac = 1.0 - frac;
      s.completed_loops = li;
      // Moving back before the end (a yoyo sequence) lets the tween complete again.
      s.complete_fired = false;
      apply_value(s, static_cast<float>(frac));
    }
  } else {  // sequence
    int loop;
    double inner;
    // A sequence without length has nothing to divide by; with finite loops it goes straight to
    // its last one.
    if (per <= 0) {
      loop = done ? std::max(0, s.loops - 1) : 0;
      inner = 0;
    } else if (done) {
      loop = s.loops - 1;
      inner = yoyo && loop % 2 == 1 ? 0.0 : per;
    } else {
      loop = static_cast<int>(std::floor(local / per));
      inner = local - loop * per;
      if (yoyo && loop % 2 == 1) inner = per - inner;
    }
    // Cross every loop boundary on the way, so each loop's items finish and callbacks fire.
    while (s.completed_loops < loop) {
      // One long step may span several loops. With length 2, 3 restarting loops and local time 5,
      // the items are driven to 2 twice with a reset after each, then to 1. A yoyo sequence goes
      // to 2, back to 0, then to 1.
      bool backwards = yoyo && s.completed_loops % 2 == 1;
      drive_sequence(s, backwards ? 0.0 : per);
      if (!live(i)) return false;
      ++s.completed_loops;
      if (!yoyo) reset_children(s, true);
      else if (s.completed_loops % 2 == 0) reset_children(s, false);
    }
    drive_sequence(s, inner);
    if (!live(i)) return false;
    if (done) s.completed_loops = s.loops;
  }
  fire(i, &Slot::on_update);
  if (!live(i)) return false;
  if (done && !s.complete_fired) {
    s.complete_fired = true;
    fire(i, &Slot::on_complete);
  }
  return done;
}

void TweenManager::drive_sequence(Slot& seq, double inner) {
  // Items run in the order they were added, not by start time. The index loop and the copied item
  // matter because a callback may add items and reallocate the vector.
  for (std::size_t k = 0; k < seq.items.size(); ++k) {
    const Item it = seq.items[k];
    Slot& c = slots_[it.slot];
    // An item killed on its own leaves its entry behind; the generation shows whether the slot
    // still holds it.
    if (c.state != State::Live || c.gen != it.gen) continue;
    if (c.bound && (!c.bound_node || c.bound_node->destroyed())) continue;
    double ct = inner - it.at;
    if (ct < 0) {
      // An item the playhead has not reached yet is left alone, so its start value is not read
      // early. One that had started is evaluated at its time 0 when the playhead moves back before
      // it.
      if (!c.started) continue;
      ct = 0;
    }
    evaluate(it.slot, ct);
  }
  seq.seq_inner = inner;
}

// Prepares items for another loop. Restarting loops reset tweens and nested sequences as well; a
// yoyo sequence rearms just its direct callbacks, after each full there-and-back. `started` is
// kept, so a replay uses the same start value and does not fire on_start again.
void TweenManager::reset_children(Slot& seq, bool tweens_too) {
  for (const Item& it : seq.items) {
    Slot& c = slots_[it.slot];
    if (c.gen != it.gen) continue;
    if (c.kind == Kind::Callback) {
      c.complete_fired = false;
    } else if (tweens_too) {
      c.complete_fired = false;
      c.completed_loops = 0;
      if (c.kind == Kind::Sequence) reset_children(c, true);
    }
  }
}

void TweenManager::kill_index(std::uint32_t i, bool complete) {
  if (!live(i)) return;
  ++busy_;
  if (complete) {
    Slot& s = slots_[i];
    double end = total_length(s);
    if (std::isinf(end)) {
      // Endless: finish the loop under way.
      double per = s.kind == Kind::Sequence ? s.seq_end : s.duration;
      // With clock 5, delay 1 and loop length 3, 4 s have played, so loops becomes 2 and the end
      // 7. The tiny minimum avoids dividing by zero.
      int loops = static_cast<int>(std::floor(std::max(0.0, s.clock - s.delay) / std::max(per, 1e-9))) + 1;
      s.loops = loops;
      end = total_length(s);
    }
    s.clock = end;
    evaluate(i, end);
  }
  if (live(i)) {
    Slot& s = slots_[i];
    s.state = State::Dead;
    // Done before on_kill runs, so a callback that kills the same handle has no effect.
    ++s.gen;  // handles go invalid now
    fire(i, &Slot::on_kill);
    for (const Item& it : slots_[i].items) {
      Slot& c = slots_[it.slot];
      if (c.state == State::Live && c.gen == it.gen) {
        // Items die with their sequence, without being completed.
        c.child = false;
        kill_index(it.slot, false);
      }
    }
    // The slot is just queued here, as callers further up the stack may still hold references to
    // it.
    doomed_.push_back(i);
  }
  if (--busy_ == 0) settle();
}

void TweenManager::settle() {
  // The lists are cleaned before any slot is freed, so an index on the free list is not still
  // listed as active.
  std::erase_if(active_, [this](std::uint32_t i) { return slots_[i].state != State::Live || slots_[i].child; });
  for (std::uint32_t i : pending_)
    if (slots_[i].state == State::Live && !slots_[i].child) active_.push_back(i);
  pending_.clear();
  for (std::uint32_t i : doomed_) release(i, false);
  doomed_.clear();
}

void TweenManager::step(float delta_sec) {
  ++busy_;
  // The size is fixed for this pass, because activate() sends new tweens to pending_ while busy.
  const std::size_t n = active_.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::uint32_t i = active_[k];
    Slot& s = slots_[i];
    if (s.state != State::Live || s.child) continue;
    if (s.bound && (!s.bound_node || s.bound_node->destroyed())) {
      kill_index(i, false);  // the node is gone: no completion
      continue;
    }
    if (s.paused) continue;
    s.clock += delta_sec;
    // evaluate() has already fired on_complete, so the kill must not complete it again.
    if (evaluate(i, s.clock)) kill_index(i, false);
  }
  if (--busy_ == 0) settle();
}

void TweenManager::run_phase(Phase phase, float delta_sec) {
  if (phase == Phase::Animate) step(delta_sec);
}

std::size_t TweenManager::active_count() const {
  // Both lists are counted, since tweens created during a step wait in pending_. Sequence items
  // and dead entries not yet settled are left out.
  std::size_t c = 0;
  for (std::uint32_t i : active_)
    if (slots_[i].state == State::Live && !slots_[i].child) ++c;
  for (std::uint32_t i : pending_)
    if (slots_[i].state == State::Live && !slots_[i].child) ++c;
  return c;
}

void TweenManager::kill_all(bool complete) {
  ++busy_;
  for (std::size_t k = 0; k < active_.size(); ++k) kill_index(active_[k], complete);
  // The size is read again on each turn, so tweens created by kill callbacks are killed too.
  for (std::size_t k = 0; k < pending_.size(); ++k) kill_index(pending_[k], complete);
  if (--busy_ == 0) settle();
}

int TweenManager::kill_bound_to(const Node& node, bool complete) {
  int n = 0;
  ++busy_;
  auto visit = [&](std::vector<std::uint32_t>& list) {
    for (std::size_t k = 0; k < list.size(); ++k) {
      std::uint32_t i = list[k];
      Slot& s = slots_[i];
      // Counts top-level tweens only; an item bound to the node stays with its sequence, which
      // skips it once the node is destroyed.
      if (s.state == State::Live && !s.child && s.bound && s.bound_node.get() == &node) {
        kill_index(i, complete);
        ++n;
      }
    }
  };
  visit(active_);
  visit(pending_);
  if (--busy_ == 0) settle();
  return n;
}

}  // namespace engine
