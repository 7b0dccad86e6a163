#pragma once
// Button: calls on_click when tapped (press and release on it). While pressed, its target
// graphic (the node's Graphic unless set) is tinted by pressed_color; a non-interactable button
// (own flag or a CanvasGroup above) shows disabled_color and ignores taps.
#include "engine/ui/geometry.hpp"
#include "engine/ui/listeners.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Graphic;

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  Listeners<> on_click;
  bool interactable = true;
  // Multipliers on the target graphic's colour (the renderer draws tint() * graphic colour).
  Color normal_color = Color::white();
  Color pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
  Graphic* target_graphic = nullptr;

  bool is_interactable() const;  // own flag and every CanvasGroup above
  bool pressed() const { return pressed_pointer_ >= 0; }
  Color tint() const;
  // Simulates a tap (keyboard activation, tests).
  void click();

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_pointer_click(const PointerEvent& e) override;

 protected:
  void on_disable() override { pressed_pointer_ = -1; }

 private:
  int pressed_pointer_ = -1;
};

}  // namespace engine
