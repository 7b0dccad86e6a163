/*
 * Remembers the pressing pointer by id, derives the tint from it, and routes real and simulated
 * clicks through click(), which checks the button's state again.
 */
#include "engine/ui/button.hpp"

#include "engine/core/node.hpp"
#include "engine/ui/canvas_group.hpp"

namespace engine {

bool Button::is_interactable() const { return interactable && group_interactable(node()); }

Color Button::tint() const {
  if (!is_interactable()) return disabled_color;
  return pressed() ? pressed_color : normal_color;
}

void Button::click() {
  if (!active_and_enabled() || !is_interactable()) return;
  on_click.invoke();
}

void Button::on_pointer_down(const PointerEvent& e) {
  if (!is_interactable()) return;
  pressed_pointer_ = e.pointer_id;
}

void Button::on_pointer_up(const PointerEvent& e) {
  // Another finger's release must not end this press.
  if (e.pointer_id == pressed_pointer_) pressed_pointer_ = -1;
}

void Button::on_pointer_click(const PointerEvent&) { click(); }

}  // namespace engine
