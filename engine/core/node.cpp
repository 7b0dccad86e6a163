/*
 * Keeps the scene tree and drives component callbacks. Parents own their children, while parent_
 * and scene_ are plain back pointers that every move must update. Changes of effective activity go
 * through propagate_active, which wakes a component once and then pairs on_enable with on_disable.
 * Destruction has two steps: mark_destroyed flags and disables a subtree while its objects stay
 * allocated, and run_on_destroy later delivers on_destroy.
 */
#include "engine/core/node.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.hpp"

namespace engine {

// Shares the node's life_ cell, not the node. The destructor nulls the cell, which lives on while
// a reference holds it.
NodeRef::NodeRef(const Node* node) : life_(node ? node->life_ : nullptr) {}

Node::Node(std::string name) : name_(std::move(name)), life_(std::make_shared<Node*>(this)) {}

Node::~Node() {
  *life_ = nullptr;
  if (Engine::exists()) Engine::get().routines().stop_owned_by(this);
  // Children go first, so a child's destructor never sees a half-destroyed parent.
  children_.clear();
  components_.clear();
}

bool Node::active_in_hierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_self_) return false;
  return true;
}

void Node::set_active(bool active) {
  if (active == active_self_) return;
  // Under an inactive parent both readings are false, so only the flag changes; callbacks wait
  // until the ancestors are active.
  const bool was = active_in_hierarchy();
  active_self_ = active;
  const bool now = active_in_hierarchy();
  if (was != now && !destroyed_) propagate_active(was, now);
}

void Node::propagate_active(bool /*was*/, bool now) {
  if (now) {
    // Indexed because awake and on_enable may add components. Those are reached here too, but
    // awoken_ and live_ keep their callbacks from running twice.
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (c.destroyed_) continue;
      if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
      }
      if (c.enabled_) deliver_enable(c);
    }
  } else {
    for (auto& c : components_) deliver_disable(*c);
    // Deactivation stops a node's routines, as players of the classic engines expect.
    if (Engine::exists()) Engine::get().routines().stop_owned_by(this);
  }
  // A child switched off by its own flag was inactive before and stays so, hence its subtree is
  // skipped.
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->active_self_) children_[i]->propagate_active(!now, now);
}

void Node::deliver_enable(Component& c) {
  if (c.live_) return;
  // Set before the callback, so a nested activation change sees the new state.
  c.live_ = true;
  c.on_enable();
}

void Node::deliver_disable(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  c.on_disable();
}

std::size_t Node::sibling_index() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return i;
  return 0;
}

// The index counts positions after removal: in A, B, C, D, moving A to 2 gives B, C, A, D. Too
// large an index means last.
void Node::set_sibling_index(std::size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  std::size_t from = sibling_index();
  index = std::min(index, sib.size() - 1);
  auto owned = std::move(sib[from]);
  sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(from));
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

Node& Node::add_child(std::string name) {
  auto child = std::make_unique<Node>(std::move(name));
  Node& c = *child;
  c.parent_ = this;
  c.scene_ = scene_;
  children_.push_back(std::move(child));
  return c;
}

std::unique_ptr<Node> Node::detach_from_parent() {
  if (!parent_) return nullptr;
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
  assert(it != sib.end());
  std::unique_ptr<Node> owned = std::move(*it);
  sib.erase(it);
  parent_ = nullptr;
  return owned;
}

void Node::set_parent(Node& parent, std::size_t index) {
  if (&parent == parent_ && index == static_cast<std::size_t>(-1)) return;
  if (&parent == this || is_ancestor_of(parent)) return;  // would make a cycle
  // Read before detaching, because a node without a parent answers for its own flag alone.
  const bool was = active_in_hierarchy();
  std::unique_ptr<Node> owned = detach_from_parent();
  if (!owned) return;  // a scene root has no parent to leave
  auto& sib = parent.children_;
  index = std::min(index, sib.size());
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
  parent_ = &parent;
  set_scene_recursive(parent.scene_);
  const bool now = active_in_hierarchy();
  // Runs once the parent and scene are set, so callbacks see the new place. A move between two
  // active parents triggers none.
  if (was != now && !destroyed_) propagate_active(was, now);
}

void Node::set_scene_recursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->set_scene_recursive(scene);
}

bool Node::is_ancestor_of(const Node& other) const {
  for (const Node* n = other.parent_; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

Node* Node::find(std::string_view name) const {
  for (auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c.get();
    if (Node* n = c->find(name)) return n;
  }
  return nullptr;
}

// For "Arm/Hand" the first pass finds Arm and leaves "Hand", the second finds Hand and leaves
// nothing. An empty path returns this node. Only the first live child of a given name is followed,
// with no backtracking to a later namesake.
Node* Node::find_path(std::string_view path) const {
  const Node* cur = this;
  while (cur && !path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur);
}

void Node::attach(std::unique_ptr<Component> owned) {
  Component& c = *owned;
  c.node_ = this;
  components_.push_back(std::move(owned));
  // On an inactive node awake is put off until propagate_active first reaches the component.
  if (!destroyed_ && active_in_hierarchy()) {
    c.awoken_ = true;
    c.awake();
    // awake may destroy its own component, which must then not be enabled.
    if (c.enabled_ && !c.destroyed_) deliver_enable(c);
  }
}

void Node::destroy_component(Component& c) {
  if (c.destroyed_) return;
  deliver_disable(c);
  c.destroyed_ = true;
  if (Engine::exists()) Engine::get().defer_destroy(c);
}

void Node::destroy() {
  if (destroyed_) return;
  mark_destroyed();
  if (Engine::exists()) Engine::get().defer_destroy(*this);
}

void Node::mark_destroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& c : components_) deliver_disable(*c);
  if (Engine::exists()) Engine::get().routines().stop_owned_by(this);
  for (auto& ch : children_) ch->mark_destroyed();
}

// Children are told before their parents. The flag is set before on_destroy so it cannot run
// twice, and a component that never awoke gets no call.
void Node::run_on_destroy() {
  for (auto& ch : children_) ch->run_on_destroy();
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->awoken_) c->on_destroy();
  }
}

void Node::dont_destroy_on_load() {
  if (!Engine::exists()) return;
  // Climbs to the node just below the root: from C in root/A/B/C it goes to B, then A, and stops
  // because the root has no parent.
  Node* top = this;
  while (top->parent_ && top->parent_->parent_) top = top->parent_;
  Node& keep = Engine::get().persistent().root();
  if (top->parent_ != &keep) top->set_parent(keep);
}

RoutineId Node::start_routine(Routine routine) {
  return Engine::get().routines().start(this, std::move(routine));
}

void Node::stop_routine(RoutineId id) { Engine::get().routines().stop(id); }

void Node::stop_all_routines() { Engine::get().routines().stop_owned_by(this); }

}  // namespace engine
