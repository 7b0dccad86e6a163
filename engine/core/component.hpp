#pragma once
// Components give nodes behaviour. The engine calls the hooks below on the main thread:
//   awake       once, when the component exists on a node active in the hierarchy
//   on_enable   whenever it becomes active and enabled
//   start       once, before its first update
//   fixed_update every fixed step (0.02 s of frame time), before update
//   update      every frame while active and enabled
//   late_update every frame after all updates
//   on_disable  whenever it stops being active and enabled
//   on_destroy  once, when it or its node is destroyed (after on_disable)
#include "engine/core/routine.hpp"

namespace engine {

class Node;
class Engine;

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node& node() const { return *node_; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool active_and_enabled() const;

  // Routines owned by this component's node.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);

 protected:
  Component() = default;
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void fixed_update(float /*step_sec*/) {}
  virtual void update(float /*delta_sec*/) {}
  virtual void late_update(float /*delta_sec*/) {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // on_enable delivered and on_disable not yet
  bool destroyed_ = false;
};

}  // namespace engine
