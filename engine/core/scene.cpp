/*
 * Owns a node tree and tears it down in order: on_disable, on_destroy, freeing.
 */
#include "engine/core/scene.hpp"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)), root_(std::make_unique<Node>(name_)) {
  root_->scene_ = this;
}

Scene::~Scene() {
  root_->mark_destroyed();
  root_->run_on_destroy();
  root_.reset();
}

}  // namespace engine
