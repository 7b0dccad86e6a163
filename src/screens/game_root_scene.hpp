#pragma once
// The first scene ("GameRoot"): its root object initialises the coin and star totals, the sound
// manager and the game manager (which starts the rest of the start-up), and is kept across scene
// changes. Loading the first scene again adds nothing: the second root removes itself.
#include <string>

#include "engine/core/component.hpp"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace cadenza {

class GameRootScene : public engine::Component {
 public:
  static inline GameRootScene* Instance = nullptr;
  static constexpr const char* sceneName = "GameRoot";

  static void Build(engine::Scene& scene);
  static void Register(engine::Engine& engine);

 protected:
  void awake() override;
  void on_destroy() override;
};

}  // namespace cadenza
