/*
 * Keeps a field's text and focus, and what its two Text nodes show. Edits go through set_text,
 * which applies the limit, refreshes the view and then notifies. Focus ends in focus_lost, reached
 * through UiInput when it holds this field and directly otherwise.
 */
#include "engine/ui/input_field.hpp"

#include "engine/core/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input.hpp"

namespace engine {

std::string utf8_truncate(std::string_view s, std::size_t max_cp) {
  std::size_t i = 0, n = 0;
  while (i < s.size() && n < max_cp) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 0xE, so 3. A stray
    // continuation byte counts as one code point of 1 byte.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) break;  // a cut-off sequence is dropped, never half-kept
    i += len;
    ++n;
  }
  return std::string(s.substr(0, i));
}

namespace {
// Removes the last whole UTF-8 code point.
void pop_code_point(std::string& s) {
  if (s.empty()) return;
  // For "é" (C3 A9) the index starts on A9, steps back to C3, and both bytes go.
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}
}  // namespace

bool InputField::is_interactable() const { return interactable && group_interactable(node()); }

void InputField::set_text_without_notify(std::string t) {
  text_ = character_limit > 0 ? utf8_truncate(t, static_cast<std::size_t>(character_limit)) : std::move(t);
  refresh_view();
}

void InputField::set_text(std::string t) {
  std::string before = text_;
  set_text_without_notify(std::move(t));
  // Compared after the limit is applied, so typing into a full field notifies nobody.
  if (text_ != before) on_value_changed.invoke(text_);
}

void InputField::insert_text(std::string_view utf8) {
  if (!focused_ || utf8.empty()) return;
  // Typed line breaks do not belong in a single-line field.
  std::string add;
  for (char c : utf8)
    if (c != '\n' && c != '\r') add.push_back(c);
  set_text(text_ + add);
}

void InputField::key_down(std::string_view key) {
  if (!focused_) return;
  if (key == "Backspace") {
    std::string t = text_;
    pop_code_point(t);
    set_text(std::move(t));
  } else if (key == "Return" || key == "Enter" || key == "Keypad Enter" || key == "Escape") {
    deactivate();
  }
}

void InputField::activate() {
  if (focused_ || !active_and_enabled() || !is_interactable()) return;
  focused_ = true;
  if (UiInput* in = UiInput::current()) in->set_focus(this);
  refresh_view();
}

void InputField::deactivate() {
  if (!focused_) return;
  // Going through UiInput clears its focus pointer as well as this field's flag.
  if (UiInput* in = UiInput::current(); in && in->focus() == this) {
    in->set_focus(nullptr);  // calls focus_lost
    return;
  }
  focus_lost();
}

void InputField::focus_lost() {
  if (!focused_) return;
  // Cleared before the listeners run, so one that calls deactivate() returns at once and
  // on_end_edit does not fire twice.
  focused_ = false;
  refresh_view();
  on_end_edit.invoke(text_);
}

void InputField::on_pointer_click(const PointerEvent&) { activate(); }

void InputField::on_disable() { deactivate(); }

void InputField::refresh_view() {
  if (text_component) text_component->text = text_;
  if (placeholder) placeholder->node().set_active(text_.empty() && !focused_);
}

}  // namespace engine
