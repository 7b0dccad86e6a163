#pragma once
// The point through which every channel is heard. Sound is not positional, so it carries no
// state; it marks the object that owns the mix (one per game).
#include "engine/core/component.hpp"

namespace engine {

class AudioListener final : public Component {};

}  // namespace engine
