#pragma once
// A system the frame loop runs in one of its phases (input, animation, render). Its own header so
// the systems' headers need not pull in the whole loop. Main thread only.
#include <cstdint>

namespace engine {

enum class Phase : std::uint8_t { Input, Animate, Render };

class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void run_phase(Phase phase, float delta_sec) = 0;
};

}  // namespace engine
