/*
 * Connects a button or toggle to its click sound. At start each tool looks for the control on its
 * own node and adds a handler that calls ClickSound, which asks the sound manager to play; without
 * a control or a manager nothing happens.
 */
#include "src/audio/sound_button_tool.hpp"

#include "engine/core/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/toggle.hpp"
#include "src/audio/sound_manager.hpp"

namespace cadenza {

// The control may outlive the tool (the tool removed alone), so handlers check the tool's token.

void SoundButtonTool::start() {
  if (auto* button = node().get_component<engine::Button>()) {
    // The handler must hold a weak pointer: a shared copy would keep the token alive and the check
    // would never see the tool gone.
    std::weak_ptr<bool> alive = alive_;
    button->on_click.add([this, alive] {
      if (!alive.expired()) ClickSound();
    });
  }
}

void SoundButtonTool::ClickSound() {
  // Volume and sound are read at each click, so changes made after start take effect.
  if (SoundManager* sm = SoundManager::Instance()) sm->PlayOneShot(clickSound, SoundValue, 0.0f);
}

void SoundToggleTool::start() {
  if (auto* toggle = node().get_component<engine::Toggle>()) {
    std::weak_ptr<bool> alive = alive_;
    toggle->on_value_changed.add([this, alive](bool isOn) {
      if (!alive.expired()) ClickSound(isOn);
    });
  }
}

void SoundToggleTool::ClickSound(bool isOn) {
  if (!isOn) return;
  if (SoundManager* sm = SoundManager::Instance()) sm->PlayOneShot(clickSound, SoundValue, 0.0f);
}

}  // namespace cadenza
