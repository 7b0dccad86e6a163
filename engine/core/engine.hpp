#pragma once
// The frame loop. One frame, in order:
//   - drain the main-thread queue
//   - input systems (pointer and key events to their targets)
//   - fixed updates (0.02 s steps of frame time), then updates: the persistent scene first,
//      then the current scene; depth-first, pre-order; on each node components in the order added
//   - routines resumed, then animation systems (tweens)
//   - late updates (same order), end-of-frame routines
//   - render systems
//   - deferred destruction, then the pending scene change
// Main thread only. One Engine is current at a time (Engine::get()); tests make their own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/frame_system.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"

namespace engine {

struct FrameTime {
  double time_sec = 0.0;    // frame time since start
  float delta_sec = 0.0f;   // this frame's step
  std::uint64_t frame = 0;  // frames completed before this one
};

class Engine {
 public:
  explicit Engine(FrameClock& clock);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  static Engine& get();
  static bool exists();

  // Frames.
  void step();  // runs one frame
  void run_frames(std::uint64_t count);
  const FrameTime& time() const { return time_; }
  // The frame time (the scale of time().time_sec) of a moment read on the frame clock, such as an
  // input event's: a moment after this frame's start maps after time().time_sec, one before it
  // before, limited as frame steps are.
  double frame_time_of(double clock_sec) const;
  FrameClock& clock() { return clock_; }
  // Frames longer than this (a debugger stop, a stall) are clamped so game time never leaps.
  void set_max_delta_sec(float sec) { max_delta_sec_ = sec; }
  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  // Services.
  MainThreadQueue& queue() { return queue_; }
  RoutineScheduler& routines() { return routines_; }
  void add_system(Phase phase, FrameSystem& system);
  void remove_system(FrameSystem& system);

  // Scenes.
  using SceneBuilder = std::function<void(Scene&)>;
  void register_scene(const std::string& name, SceneBuilder builder);
  bool has_scene(const std::string& name) const { return builders_.count(name) != 0; }
  // Names of the registered scenes, sorted.
  std::vector<std::string> scene_names() const;
  // Replaces the current scene at the end of this frame (the last request wins).
  void load_scene(const std::string& name);
  // Replaces it now; for start-up and tests, never from inside a frame.
  void load_scene_now(const std::string& name);
  Scene& scene() { return *scene_; }
  Scene& persistent() { return *persistent_; }
  const std::string& pending_scene() const { return pending_scene_; }
  // Called after a new scene is built, before its first frame.
  std::vector<std::function<void(Scene&)>> scene_loaded;

  // The first live component of type T in the persistent or current scene.
  template <class T>
  T* find_component() const {
    if (auto* t = persistent_->root().get_component_in_children<T>()) return t;
    return scene_->root().get_component_in_children<T>();
  }
  template <class T>
  std::vector<T*> find_components() const {
    std::vector<T*> out;
    persistent_->root().get_components_in_children<T>(out);
    scene_->root().get_components_in_children<T>(out);
    return out;
  }

  // Called by Node.
  void defer_destroy(Node& node);
  void defer_destroy(Component& component);

 private:
  void update_tree(Node& node, int pass, float dt);
  void flush_destroyed();
  void swap_scene();

  FrameClock& clock_;
  FrameTime time_;
  double last_clock_sec_ = -1.0;
  double fixed_accum_sec_ = 0.0;
  float max_delta_sec_ = 0.25f;
  bool quit_ = false;
  MainThreadQueue queue_;
  RoutineScheduler routines_;
  std::vector<std::pair<Phase, FrameSystem*>> systems_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> scene_;
  std::string pending_scene_;
  std::vector<NodeRef> doomed_nodes_;
  std::vector<Component*> doomed_components_;
  Engine* previous_ = nullptr;
};

inline constexpr float kFixedStepSec = 0.02f;

}  // namespace engine
