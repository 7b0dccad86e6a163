#pragma once
// InputField: single-line text entry. A tap focuses it (the UI input system then sends it typed
// text and editing keys); Return/Enter or a tap elsewhere ends the edit. character_limit counts
// UTF-8 code points (0 = no limit); extra text is dropped, never a half character.
// on_value_changed fires after every change of text, on_end_edit once when focus leaves.
// `text_component` / `placeholder` are the Text nodes to show; the field keeps them current.
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/ui/listeners.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {

class Text;

class InputField : public Component, public PointerClickHandler {
 public:
  Listeners<const std::string&> on_value_changed;
  Listeners<const std::string&> on_end_edit;
  int character_limit = 0;
  bool interactable = true;
  Text* text_component = nullptr;
  Text* placeholder = nullptr;

  const std::string& text() const { return text_; }
  void set_text(std::string text);  // applies the limit; notifies on change
  void set_text_without_notify(std::string text);
  bool is_focused() const { return focused_; }
  void activate();    // focus
  void deactivate();  // end edit (on_end_edit)
  bool is_interactable() const;

  // From the UI input system while focused.
  void insert_text(std::string_view utf8);
  void key_down(std::string_view key);

  void on_pointer_click(const PointerEvent& e) override;

 protected:
  void on_disable() override;

 private:
  friend class UiInput;
  void refresh_view();
  void focus_lost();
  std::string text_;
  bool focused_ = false;
};

// Cuts `s` to at most `max_code_points` whole UTF-8 code points.
std::string utf8_truncate(std::string_view s, std::size_t max_code_points);

}  // namespace engine
