/*
 * Runs attached work in the engine's fixed, update and late passes. HandlerList keeps repeating
 * handlers and defers erasure until no run is active, while the timed actions and once-stacks are
 * swapped out before they are walked. Both ways let a callback add or remove work without
 * disturbing the loop that called it.
 */
#include "src/core/frame_hub.hpp"

#include <algorithm>

namespace cadenza {

void HandlerList::Add(HandlerKey key, Handler handler) {
  entries_.push_back(std::make_unique<Entry>(Entry{key, std::move(handler), true}));
}

bool HandlerList::Remove(HandlerKey key) {
  // Walks from the back to find the newest: with keys A, B, A, removing A clears the third entry
  // and leaves the first.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    Entry& e = *entries_[i];
    if (e.live && e.key == key) {
      e.live = false;
      // During a run, erasing would shift the indexes Run is using and could destroy the handler
      // that is executing.
      if (running_ == 0) Compact();
      return true;
    }
  }
  return false;
}

std::size_t HandlerList::Count(HandlerKey key) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->live && e->key == key; }));
}

std::size_t HandlerList::Size() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
}

void HandlerList::Run(float delta_sec) {
  if (entries_.empty()) return;
  // A counter rather than a flag, because a handler may run the same list again; only the
  // outermost run compacts.
  ++running_;
  const std::size_t n = entries_.size();  // entries added by a handler wait for the next run
  for (std::size_t i = 0; i < n; ++i) {
    // The entry itself stays alive while it runs: removal only marks it until the run ends.
    Entry* e = entries_[i].get();
    if (e->live) e->handler(delta_sec);
  }
  if (--running_ == 0) Compact();
}

void HandlerList::Compact() {
  std::erase_if(entries_, [](const auto& e) { return !e->live; });
}

void FrameHub::AddOneTimeAction(float time_sec, std::function<void()> action) {
  OneTimeActionList.push_back({std::move(action), time_sec});
}

void FrameHub::RunOneTimeActions(float delta_sec) {
  // Walk the entries that existed at the start of the frame; actions added meanwhile start
  // counting next frame.
  std::vector<OneTimeAction> walking;
  walking.swap(OneTimeActionList);
  std::vector<OneTimeAction> kept;
  for (std::size_t i = 0; i < walking.size(); ++i) {
    // An action of 0.05 s at 0.02 s per frame goes to 0.03, 0.01 and then -0.01, so it runs in the
    // third frame. One added by an EventUpdate handler already loses the current frame's delta, as
    // this step comes later in update.
    walking[i].time -= delta_sec;
    if (walking[i].time <= 0.0f) {
      if (walking[i].action) walking[i].action();
    } else {
      kept.push_back(std::move(walking[i]));
    }
  }
  // Actions added during the walk landed in the emptied member list; they go behind the kept ones.
  for (auto& added : OneTimeActionList) kept.push_back(std::move(added));
  OneTimeActionList.swap(kept);
}

void FrameHub::RunOnceStack(std::vector<std::function<void()>>& stack) {
  std::vector<std::function<void()>> run;
  run.swap(stack);
  while (!run.empty()) {
    auto action = std::move(run.back());
    run.pop_back();
    if (action) action();
  }
}

void FrameHub::fixed_update(float step_sec) {
  EventFixedUpdate.Run(step_sec);
  RunOnceStack(FixedUpdateOnceStack);
}

void FrameHub::update(float delta_sec) {
  EventUpdate.Run(delta_sec);
  EventUpdateSpecialForCharacter.Run(delta_sec);
  EventUpdateSpecialForEnemy.Run(delta_sec);
  EventUpdate_After.Run(delta_sec);
  RunOneTimeActions(delta_sec);
  RunOnceStack(UpdateOnceStack);
}

void FrameHub::late_update(float delta_sec) {
  EventLateUpdate.Run(delta_sec);
  RunOnceStack(LateUpdateOnceStack);
  // The loop ends after the frame in which quitting was requested.
  if (engine::Engine::get().quit_requested()) AppQuit();
}

void FrameHub::AppQuit() {
  if (quit_done_) return;
  // Set before the handlers run, so one that calls AppQuit again returns at once.
  quit_done_ = true;
  EventAppQuit.Run(0.0f);
}

void FrameHub::on_destroy() {
  // Comes before the base class's teardown, so quit handlers run first.
  AppQuit();
  SceneSingleton<FrameHub>::on_destroy();
}

}  // namespace cadenza
