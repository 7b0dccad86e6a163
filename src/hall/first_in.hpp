#pragma once
// FirstIn: an object of the first scene, kept for the whole run, that connects the game to the
// publisher's login events and submits the game's fixed role record after a login. Loading the
// first scene again adds nothing: the second copy removes itself. Main thread.
#include "engine/core/component.hpp"
#include "engine/ui/listeners.hpp"
#include "src/sdk/tarn_publisher.hpp"

namespace cadenza {

class FirstIn : public engine::Component {
 public:
  static inline FirstIn* Instance = nullptr;

  // The role record reported after each login.
  static TARNUserExtraData RoleRecord();

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  void Register();
  void OnLoginSuccess();
  bool registered_ = false;
  engine::Listeners<>::Id ids_[6] = {};
};

}  // namespace cadenza
