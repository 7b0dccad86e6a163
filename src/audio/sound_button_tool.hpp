#pragma once
// Click sounds for controls. Placed on a node with a Button (SoundButtonTool) or a Toggle
// (SoundToggleTool); when it starts it hooks the control, and each click plays `clickSound` at
// `SoundValue` through the sound manager. A toggle is heard only when it turns on.
#include <memory>

#include "engine/core/component.hpp"
#include "src/audio/enum_sound_name.hpp"

namespace cadenza {

class SoundButtonTool : public engine::Component {
 public:
  EnumSoundName clickSound = EnumSoundName::功能切换;
  float SoundValue = 0.5f;

  void ClickSound();

 protected:
  void start() override;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class SoundToggleTool : public engine::Component {
 public:
  EnumSoundName clickSound = EnumSoundName::功能切换;
  float SoundValue = 0.5f;

  void ClickSound(bool isOn);

 protected:
  void start() override;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cadenza
