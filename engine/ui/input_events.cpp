#include "engine/ui/input_events.hpp"

namespace engine {

void InputEvents::push(InputEvent::Type type, int id, float x, float y) {
  InputEvent e;
  e.type = type;
  e.pointer_id = id;
  e.position_px = {x, y};
  events_.push_back(std::move(e));
}

void InputEvents::key_down(std::string key, bool repeat) {
  InputEvent e;
  e.type = InputEvent::Type::KeyDown;
  e.key = std::move(key);
  e.repeat = repeat;
  events_.push_back(std::move(e));
}

void InputEvents::key_up(std::string key) {
  InputEvent e;
  e.type = InputEvent::Type::KeyUp;
  e.key = std::move(key);
  events_.push_back(std::move(e));
}

void InputEvents::text_input(std::string utf8) {
  InputEvent e;
  e.type = InputEvent::Type::TextInput;
  e.text = std::move(utf8);
  events_.push_back(std::move(e));
}

void InputEvents::wheel(float x_px, float y_px, float dx, float dy) {
  InputEvent e;
  e.type = InputEvent::Type::Wheel;
  e.position_px = {x_px, y_px};
  e.wheel = {dx, dy};
  events_.push_back(std::move(e));
}

}  // namespace engine
