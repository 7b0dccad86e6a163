/*
 * Runs the frame loop over two node trees, the persistent one and the current scene. step() takes
 * the time, then goes through input, fixed updates, updates, routines, animation, late updates and
 * rendering, visiting the persistent tree first in each tree pass. Deferred destruction and
 * load_scene() wait until the end of the step, so that nodes do not vanish during a traversal;
 * load_scene_now() swaps at once.
 */
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"

#include <algorithm>
#include <cassert>

#include <spdlog/spdlog.h>

namespace engine {

namespace {
Engine* g_engine = nullptr;
}

Engine::Engine(FrameClock& clock)
    : clock_(clock),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")),
      scene_(std::make_unique<Scene>("Empty")),
      previous_(g_engine) {
  // Engines nest: the destructor makes the previous one current again, so they must be destroyed
  // in reverse order of creation.
  g_engine = this;
}

Engine::~Engine() {
  // Scenes go while this engine is still current, so their nodes can stop their routines.
  scene_.reset();
  persistent_.reset();
  routines_.stop_all();
  g_engine = previous_;
}

Engine& Engine::get() {
  assert(g_engine && "no engine");
  return *g_engine;
}

bool Engine::exists() { return g_engine != nullptr; }

void Engine::add_system(Phase phase, FrameSystem& system) { systems_.emplace_back(phase, &system); }

void Engine::remove_system(FrameSystem& system) {
  std::erase_if(systems_, [&](auto& p) { return p.second == &system; });
}

void Engine::register_scene(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

std::vector<std::string> Engine::scene_names() const {
  std::vector<std::string> names;
  names.reserve(builders_.size());
  for (const auto& [name, builder] : builders_) names.push_back(name);
  return names;
}

void Engine::load_scene(const std::string& name) {
  if (!has_scene(name)) {
    spdlog::error("scene \"{}\" is not registered; staying in \"{}\"", name, scene_->name());
    return;
  }
  // A later call before the swap replaces this name.
  pending_scene_ = name;
}

void Engine::load_scene_now(const std::string& name) {
  if (!has_scene(name)) {
    spdlog::error("scene \"{}\" is not registered; staying in \"{}\"", name, scene_->name());
    return;
  }
  pending_scene_ = name;
  swap_scene();
}

void Engine::swap_scene() {
  // The request is cleared before any hook, builder or listener runs, so a load_scene() made from
  // one of them counts as a new request.
  std::string name = std::move(pending_scene_);
  pending_scene_.clear();
  scene_.reset();  // the old scene's components get on_disable and on_destroy here
  scene_ = std::make_unique<Scene>(name);
  spdlog::info("scene \"{}\"", name);
  builders_.at(name)(*scene_);
  for (auto& listener : scene_loaded) listener(*scene_);
}

void Engine::defer_destroy(Node& node) { doomed_nodes_.push_back(node.ref()); }

void Engine::defer_destroy(Component& component) { doomed_components_.push_back(&component); }

// Pass 0 is the fixed update, 1 the update and 2 the late update; parents run before their
// children. The loops use indices because a hook may add components or children and so reallocate
// the vectors.
void Engine::update_tree(Node& node, int pass, float dt) {
  if (!node.active_self_ || node.destroyed_) return;
  for (std::size_t i = 0; i < node.components_.size(); ++i) {
    Component& c = *node.components_[i];
    if (!c.live_ || c.destroyed_) continue;
    switch (pass) {
      case 0:
        // A component not yet started is skipped here and in the late pass; start() happens in
        // pass 1.
        if (c.started_) c.fixed_update(dt);
        break;
      case 1:
        if (!c.started_) {
          c.started_ = true;
          c.start();
          // start() may have disabled or destroyed the component.
          if (!c.live_ || c.destroyed_) break;
        }
        c.update(dt);
        break;
      default:
        if (c.started_) c.late_update(dt);
        break;
    }
    if (!node.active_self_ || node.destroyed_) return;  // the component switched its own node off
  }
  for (std::size_t i = 0; i < node.children_.size(); ++i) update_tree(*node.children_[i], pass, dt);
}

void Engine::flush_destroyed() {
  // Components first: their nodes may be doomed in the same frame.
  for (std::size_t i = 0; i < doomed_components_.size(); ++i) {
    // on_destroy() may queue further components; the loop rereads size() and handles them too.
    Component* c = doomed_components_[i];
    Node& owner = *c->node_;
    // The hook runs before the component is erased, while its node can still be used.
    if (c->awoken_) c->on_destroy();
    std::erase_if(owner.components_, [c](auto& p) { return p.get() == c; });
  }
  doomed_components_.clear();
  for (std::size_t i = 0; i < doomed_nodes_.size(); ++i) {
    Node* n = doomed_nodes_[i].get();
    if (!n) continue;  // went with an ancestor
    n->run_on_destroy();
    // The node is deleted when this goes out of scope, after its hooks have run.
    std::unique_ptr<Node> owned = n->detach_from_parent();
  }
  doomed_nodes_.clear();
}

double Engine::frame_time_of(double clock_sec) const {
  if (last_clock_sec_ < 0.0) return time_.time_sec;
  const double max = double(max_delta_sec_);
  // Unlike in step(), readings from before the last frame count backwards: with the last reading
  // at 10.00 and frame time 5.00, 9.99 gives 4.99, if the limit allows that much.
  return time_.time_sec + std::clamp(clock_sec - last_clock_sec_, -max, max);
}

void Engine::step() {
  const double now = clock_.now_sec();
  float dt = 0.0f;
  // A negative last_clock_sec_ means no earlier reading, so dt stays 0. The clamp turns a long
  // stall into one bounded step.
  if (last_clock_sec_ >= 0.0) dt = static_cast<float>(std::clamp(now - last_clock_sec_, 0.0, double(max_delta_sec_)));
  last_clock_sec_ = now;
  time_.delta_sec = dt;
  time_.time_sec += dt;

  queue_.drain();
  for (auto& [phase, sys] : systems_)
    if (phase == Phase::Input) sys->run_phase(phase, dt);

  // With a 0.02 s step and nothing left over, a dt of 0.05 runs two fixed updates and carries 0.01
  // into the next frame.
  fixed_accum_sec_ += dt;
  while (fixed_accum_sec_ >= kFixedStepSec) {
    fixed_accum_sec_ -= kFixedStepSec;
    update_tree(persistent_->root(), 0, kFixedStepSec);
    update_tree(scene_->root(), 0, kFixedStepSec);
  }
  update_tree(persistent_->root(), 1, dt);
  update_tree(scene_->root(), 1, dt);

  routines_.resume_frame(dt);
  for (auto& [phase, sys] : systems_)
    if (phase == Phase::Animate) sys->run_phase(phase, dt);

  update_tree(persistent_->root(), 2, dt);
  update_tree(scene_->root(), 2, dt);
  routines_.resume_end_of_frame();

  for (auto& [phase, sys] : systems_)
    if (phase == Phase::Render) sys->run_phase(phase, dt);

  // Must come before the scene swap: doomed_components_ holds plain pointers, which would dangle
  // once the old scene is deleted.
  flush_destroyed();
  if (!pending_scene_.empty()) swap_scene();
  ++time_.frame;
  clock_.frame_done();
}

void Engine::run_frames(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count && !quit_; ++i) step();
}

}  // namespace engine
