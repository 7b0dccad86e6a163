#pragma once
// The frame-update hub: plain objects attach per-frame work and delayed one-time actions here.
//
// Where it sits in the frame: FrameHub is a component on a node of the engine's persistent scene,
// so its hooks run in the engine's passes for that scene, before any component of the current
// scene (engine/core/engine.hpp, steps 3 and 5):
//   fixed pass (every 0.02 s step): EventFixedUpdate, then the fixed once-stack
//   update pass:  EventUpdate, EventUpdateSpecialForCharacter, EventUpdateSpecialForEnemy,
//                 EventUpdate_After, then the one-time actions, then the update once-stack
//   late pass:    EventLateUpdate, then the late once-stack
//   AppQuit():    EventAppQuit, once: at the late pass of the frame in which Engine::request_quit
//                 was called, or when the hub is destroyed, whichever comes first
//
// Once-stacks: each pushed action runs exactly once, at the next run of its pass, last pushed
// first, and is removed when it runs. An action pushed while its stack is being run waits for
// the next pass (the stack never runs what it grows during the run).
//
// Handler lists: a handler is identified by a key (usually its owner's address plus a tag).
// Adding the same key twice adds two entries; Remove removes one entry (the newest). A handler
// removed during a run does not run afterwards; one added during a run first runs next time.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "src/core/singletons.hpp"

namespace cadenza {

struct HandlerKey {
  const void* owner = nullptr;
  int tag = 0;
  bool operator==(const HandlerKey&) const = default;
};

class HandlerList {
 public:
  using Handler = std::function<void(float delta_sec)>;
  void Add(HandlerKey key, Handler handler);
  // Removes the newest entry with this key; false when there is none.
  bool Remove(HandlerKey key);
  std::size_t Count(HandlerKey key) const;
  std::size_t Size() const;
  void Run(float delta_sec);

 private:
  struct Entry {
    HandlerKey key;
    Handler handler;
    bool live = true;
  };
  void Compact();
  // Entries stay put while handlers run (no copy of a handler per frame, no allocation).
  std::vector<std::unique_ptr<Entry>> entries_;
  int running_ = 0;
};

struct OneTimeAction {
  std::function<void()> action;
  float time = 0.0f;  // seconds of frame time left
};

class FrameHub : public SceneSingleton<FrameHub> {
 public:
  HandlerList EventUpdate;
  HandlerList EventUpdateSpecialForCharacter;
  HandlerList EventUpdateSpecialForEnemy;
  HandlerList EventUpdate_After;
  HandlerList EventFixedUpdate;
  HandlerList EventLateUpdate;
  HandlerList EventAppQuit;
  std::vector<OneTimeAction> OneTimeActionList;
  std::vector<std::function<void()>> UpdateOnceStack;
  std::vector<std::function<void()>> LateUpdateOnceStack;
  std::vector<std::function<void()>> FixedUpdateOnceStack;

  // Runs `action` once, after `time_sec` seconds of frame time.
  void AddOneTimeAction(float time_sec, std::function<void()> action);
  void AddOnceUpdate(std::function<void()> action) { UpdateOnceStack.push_back(std::move(action)); }
  void AddOnceLateUpdate(std::function<void()> action) { LateUpdateOnceStack.push_back(std::move(action)); }
  void AddOnceFixedUpdate(std::function<void()> action) { FixedUpdateOnceStack.push_back(std::move(action)); }

  // The application is quitting: runs EventAppQuit once.
  void AppQuit();

 protected:
  void fixed_update(float step_sec) override;
  void update(float delta_sec) override;
  void late_update(float delta_sec) override;
  void on_destroy() override;

 private:
  static void RunOnceStack(std::vector<std::function<void()>>& stack);
  void RunOneTimeActions(float delta_sec);
  bool quit_done_ = false;
};

}  // namespace cadenza
