#pragma once
// The new player's guidance overlay: a confirmation card whose button first dismisses the tap
// hint, then the whole overlay. Pressing shrinks the button (with the switch sound), releasing
// grows it back and then acts.
#include "engine/core/component.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {
class Node;
}

namespace cadenza {

class NewPlayerLeading : public engine::Component {
 public:
  engine::Node* Tap = nullptr;  // the tap hint
  engine::Node* btn = nullptr;  // found among the children ("btn") when it starts

  void GotItDown();
  void GotItUp();

 protected:
  void start() override;
};

// Forwards press and release of the overlay's button.
class NewPlayerLeadingButton : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  NewPlayerLeading* owner = nullptr;
  void on_pointer_down(const engine::PointerEvent&) override {
    if (owner) owner->GotItDown();
  }
  void on_pointer_up(const engine::PointerEvent&) override {
    if (owner) owner->GotItUp();
  }
};

}  // namespace cadenza
