#pragma once
// The award step of the results screen. No award is shown: Awarding starts the coin count-up
// and unlocks the screen's buttons. SetAward picks the song the award counter opens when it wraps.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"

namespace engine {
class Node;
}

namespace cadenza {

class Settlement;

class AwardManager : public engine::Component {
 public:
  static inline AwardManager* Instance = nullptr;

  std::string nextsong;  // the still-closed song the counter opens, or "AllSongsComplete"
  bool showAward = true;
  // Layout references no step reaches.
  engine::Node* items = nullptr;
  engine::Node* popup = nullptr;
  engine::Node* coverimg = nullptr;
  engine::Node* startPoint = nullptr;
  bool canClick = false;

  Settlement* settlement = nullptr;

  // nextsong = the catalogue's next still-closed song after "SelectedMusic".
  void SetAward();
  // The award step with the counter value n (unused beyond the log).
  void Awarding(std::int32_t n);

 protected:
  void awake() override { Instance = this; }
  void on_destroy() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace cadenza
