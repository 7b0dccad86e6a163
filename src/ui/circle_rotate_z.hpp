#pragma once
// CircleRotateZ: a spinner; turns its node by -1 degree (clockwise) every frame.
#include "engine/core/component.hpp"

namespace cadenza {

class CircleRotateZ : public engine::Component {
 public:
  static constexpr float kDegreesPerFrame = -1.0f;

 protected:
  void update(float delta_sec) override;
};

}  // namespace cadenza
