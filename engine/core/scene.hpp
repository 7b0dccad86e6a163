#pragma once
// A scene is a named tree under an invisible root. The engine keeps the current scene and the
// persistent scene, whose nodes survive scene changes.
#include <memory>
#include <string>

#include "engine/core/node.hpp"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  // Top-level nodes are the root's children.
  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  Node& create(std::string name) { return root_->add_child(std::move(name)); }
  Node* find(std::string_view name) const { return root_->find(name); }

 private:
  std::string name_;
  std::unique_ptr<Node> root_;
};

}  // namespace engine
