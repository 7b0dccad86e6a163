#pragma once
// Nodes form the scene tree. A node has a name, a tag, an active flag, children it owns and
// components it owns. Destruction is deferred to the end of the frame, so an update that destroys
// a node never leaves iteration with a half-removed child. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class Scene;
class Node;

// A weak reference to a node: null once the node is gone.
class NodeRef {
 public:
  NodeRef() = default;
  explicit NodeRef(const Node* node);
  Node* get() const { return life_ ? *life_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  Node* operator->() const { return get(); }

 private:
  std::shared_ptr<Node*> life_;
};

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Identity.
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  NodeRef ref() const { return NodeRef(this); }

  // Activity: a node is active in the hierarchy when it and all its ancestors are active.
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  void set_active(bool active);

  // Hierarchy.
  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  std::size_t child_count() const { return children_.size(); }
  Node* child(std::size_t index) const { return children_[index].get(); }
  std::size_t sibling_index() const;
  void set_sibling_index(std::size_t index);
  Node& add_child(std::string name);
  // Moves this node under `parent` (at `index`, or last). Keeps its components and routines.
  void set_parent(Node& parent, std::size_t index = static_cast<std::size_t>(-1));
  // The first descendant with this name, depth-first, pre-order; null when none.
  Node* find(std::string_view name) const;
  // A direct child by name, or a path of child names separated by '/'.
  Node* find_path(std::string_view path) const;
  bool is_ancestor_of(const Node& other) const;

  // Components.
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& c = *owned;
    attach(std::move(owned));
    return c;
  }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  T* get_component_in_children() const {
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->get_component_in_children<T>()) return t;
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (auto& ch : children_) ch->get_components_in_children<T>(out);
  }
  std::size_t component_count() const { return components_.size(); }
  Component& component(std::size_t index) const { return *components_[index]; }
  // Deferred like node destruction.
  void destroy_component(Component& c);

  // Destruction (deferred to the end of the frame) and persistence across scene changes.
  void destroy();
  bool destroyed() const { return destroyed_; }
  // Moves this node's top-level ancestor into the persistent scene.
  void dont_destroy_on_load();

  // Routines owned by this node.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend class NodeRef;
  void attach(std::unique_ptr<Component> c);
  void set_scene_recursive(Scene* scene);
  // Delivers activation changes to this subtree; `was` is the old active-in-hierarchy state.
  void propagate_active(bool was, bool now);
  void deliver_enable(Component& c);
  void deliver_disable(Component& c);
  void mark_destroyed();
  void run_on_destroy();
  std::unique_ptr<Node> detach_from_parent();

  std::string name_;
  std::string tag_;
  bool active_self_ = true;
  bool destroyed_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<Node*> life_;
};

}  // namespace engine
