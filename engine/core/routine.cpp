/*
 * Drives the coroutine frames held in entries_. A co_await leaves its WaitKind in the promise, and
 * the two frame passes read it to decide what to resume; a routine awaiting a task is marked
 * External and left to that task's continuation. Stopping only flags an entry and expires its
 * token, and compact destroys the frame later, so a routine can stop itself while running.
 */
#include "engine/core/routine.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/task.hpp"

namespace engine {

namespace {
const std::weak_ptr<void>* g_current_token = nullptr;
}

const std::weak_ptr<void>* current_routine_token() { return g_current_token; }
const std::weak_ptr<void>* exchange_routine_token(const std::weak_ptr<void>* token) {
  return std::exchange(g_current_token, token);
}

RoutineScheduler::~RoutineScheduler() { stop_all(); compact(); }

RoutineId RoutineScheduler::start(Node* owner, Routine routine) {
  RoutineId id = next_id_++;
  entries_.push_back(Entry{routine.release(), owner, id, false});
  resume(entries_.back());  // runs to its first wait now, as callers expect
  return id;
}

void RoutineScheduler::resume(Entry& e) {
  // The handle is copied because the routine may start others, growing entries_ and leaving e
  // dangling. The token is published during the run for awaited tasks to keep, then the outer one
  // is restored, since one routine can start another.
  auto h = e.handle;
  auto& p = h.promise();
  p.wait = WaitKind::None;
  std::weak_ptr<void> token = p.alive;
  const std::weak_ptr<void>* outer = exchange_routine_token(&token);
  h.resume();
  exchange_routine_token(outer);
  // A wait that is none of ours means the routine awaits a task; its continuation resumes it.
  if (!h.done() && p.wait == WaitKind::None) p.wait = WaitKind::External;
}

void RoutineScheduler::stop(RoutineId id) {
  for (auto& e : entries_) {
    if (e.id == id && !e.stopped) {
      e.stopped = true;
      // A pending task continuation checks this token and will not resume the frame once it has
      // expired.
      e.handle.promise().alive.reset();
      dirty_ = true;
    }
  }
}

void RoutineScheduler::stop_owned_by(const Node* owner) {
  for (auto& e : entries_) {
    if (e.owner == owner && !e.stopped) {
      e.stopped = true;
      e.handle.promise().alive.reset();
      dirty_ = true;
    }
  }
}

void RoutineScheduler::stop_all() {
  for (auto& e : entries_) {
    e.stopped = true;
    e.handle.promise().alive.reset();
  }
  dirty_ = true;
}

bool RoutineScheduler::running(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) {
    return e.id == id && !e.stopped && !e.handle.done();
  });
}

std::size_t RoutineScheduler::count() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return !e.stopped && !e.handle.done();
  }));
}

void RoutineScheduler::resume_frame(float delta_sec) {
  // Routines started during this pass have already run to their first wait.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.stopped || e.handle.done()) continue;
    auto& p = e.handle.promise();
    bool go = false;
    switch (p.wait) {
      case WaitKind::Frame: go = true; break;
      case WaitKind::Seconds:
        // With 0.2 s frames a 0.5 s wait goes to 0.3, 0.1, then -0.1 and resumes on the third. The
        // overshoot is not carried into the next wait.
        p.seconds_left -= delta_sec;
        go = p.seconds_left <= 0.0f;
        break;
      case WaitKind::Until: go = p.until && p.until(); break;
      default: break;
    }
    if (go) resume(entries_[i]);  // entries_ may have grown: index again
  }
  compact();
}

void RoutineScheduler::resume_end_of_frame() {
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (!e.stopped && !e.handle.done() && e.handle.promise().wait == WaitKind::EndOfFrame) resume(e);
  }
  compact();
}

void RoutineScheduler::compact() {
  bool any = dirty_;
  for (auto& e : entries_) any = any || e.handle.done();
  if (!any) return;
  dirty_ = false;
  for (auto& e : entries_) {
    if (!e.stopped && !e.handle.done()) continue;
    // Finished entries are flagged too, so the erase below tests only the flag and never touches a
    // destroyed handle.
    e.stopped = true;
    e.handle.destroy();
  }
  std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

}  // namespace engine
