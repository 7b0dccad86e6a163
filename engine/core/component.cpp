/*
 * Reports a component's enabled changes to its node and forwards routine calls there, so routines
 * need a component already attached to a node.
 */
#include "engine/core/component.hpp"

#include "engine/core/node.hpp"

namespace engine {

void Component::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Here only the flag changes and no hook is delivered.
  if (destroyed_ || !node_ || node_->destroyed() || !node_->active_in_hierarchy()) return;
  if (enabled)
    node_->deliver_enable(*this);
  else
    node_->deliver_disable(*this);
}

bool Component::active_and_enabled() const { return live_ && !destroyed_; }

RoutineId Component::start_routine(Routine routine) { return node_->start_routine(std::move(routine)); }

void Component::stop_routine(RoutineId id) { node_->stop_routine(id); }

}  // namespace engine
