/*
 * Turns each kind of input into an InputEvent and sends it through the public push, the one place
 * where events are stamped and queued, so they stay in order of arrival.
 */
#include "engine/ui/input_events.hpp"

#include "engine/core/engine.hpp"

namespace engine {

void InputEvents::push(InputEvent e) {
  // The exact comparison works because kNow is handed through unchanged. With no engine running
  // there is no frame time, so the stamp is 0.
  if (e.time_sec == InputEvent::kNow) e.time_sec = Engine::exists() ? Engine::get().time().time_sec : 0.0;
  events_.push_back(std::move(e));
}

void InputEvents::push(InputEvent::Type type, int id, float x, float y, double time_sec) {
  InputEvent e;
  e.type = type;
  e.pointer_id = id;
  e.position_px = {x, y};
  e.time_sec = time_sec;
  // Passing an InputEvent picks the one-argument overload, which does the stamping.
  push(std::move(e));
}

void InputEvents::key_down(std::string key, bool repeat, double time_sec) {
  InputEvent e;
  e.type = InputEvent::Type::KeyDown;
  e.key = std::move(key);
  e.repeat = repeat;
  e.time_sec = time_sec;
  push(std::move(e));
}

void InputEvents::key_up(std::string key, double time_sec) {
  InputEvent e;
  e.type = InputEvent::Type::KeyUp;
  e.key = std::move(key);
  e.time_sec = time_sec;
  push(std::move(e));
}

void InputEvents::text_input(std::string utf8) {
  InputEvent e;
  e.type = InputEvent::Type::TextInput;
  e.text = std::move(utf8);
  // time_sec is left at kNow, so push stamps it.
  push(std::move(e));
}

void InputEvents::wheel(float x_px, float y_px, float dx, float dy) {
  InputEvent e;
  e.type = InputEvent::Type::Wheel;
  e.position_px = {x_px, y_px};
  e.wheel = {dx, dy};
  push(std::move(e));
}

void InputEvents::app(InputEvent::AppState state) {
  InputEvent e;
  e.type = InputEvent::Type::App;
  e.app = state;
  push(std::move(e));
}

}  // namespace engine
