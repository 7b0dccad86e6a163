#pragma once
// Keyboard lanes: keys (D F J K by default) tap lanes 0-3. A key press is a press on the lowest
// untapped tile of that lane, delivered through the UI input queue like a finger, and the key's
// release ends that press (a long tile's hold). One pointer per key. The press and release keep
// the key's own time, so the tile judges the moment the key went down. Main thread only.
#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/ui/ui_input.hpp"

namespace cadenza {

class KeyLanes : public engine::Component {
 public:
  // The player's lane keys, read from the settings when the play screen starts.
  static inline std::array<std::string, 4> keys{"D", "F", "J", "K"};
  // Pointer ids used for keys: kFirstPointerId + lane.
  static constexpr int kFirstPointerId = 100;
  std::array<bool, 4> down{};  // a key's press is in flight

  // Handles one key event (the listener calls it; tests may too).
  void OnKey(const engine::KeyEvent& e);

 protected:
  void start() override;
  void on_destroy() override;

 private:
  engine::UiInput* input_ = nullptr;
  engine::UiInput::ListenerId listener_{};
};

}  // namespace cadenza
