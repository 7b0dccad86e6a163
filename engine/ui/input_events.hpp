#pragma once
// The raw input queue. The window back end pushes what the OS reports; the UI input system
// (ui_input.hpp) drains it once per frame in the input phase. Positions are WINDOW PIXELS with y
// pointing down (as SDL reports them); the UI converts them to canvas units.
// Key names are SDL key names ("D", "F", "Return", "Backspace", "Escape", "Left", ...).
// Every event carries its time on the frame-time scale (Engine::time().time_sec): the back end
// stamps what the OS reports (when it happened, not when it was read); an event pushed without a
// time is stamped with the current frame's time.
// Main thread only (the back end pumps OS events on the main thread before Engine::step()).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/geometry.hpp"

namespace engine {

struct InputEvent {
  enum class Type : std::uint8_t {
    PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown, KeyUp, TextInput, Wheel,
    App,  // the application's state changed (`app`)
  };
  // What the window and the OS say of the application: lost or regained the keyboard focus,
  // went to the background (hidden, minimised) or came back.
  enum class AppState : std::uint8_t { FocusLost, FocusGained, Background, Foreground };
  static constexpr double kNow = -1.0e300;  // time_sec of an event not stamped yet
  Type type = Type::PointerMove;
  int pointer_id = 0;   // mouse = 0, touch fingers = their index + 1 (any stable id works)
  Vec2 position_px;     // pointer events and wheel (where the mouse is)
  Vec2 wheel;           // notches: x right, y up (away from the user)
  std::string key;      // KeyDown / KeyUp: key name
  bool repeat = false;  // KeyDown: auto-repeat
  std::string text;     // TextInput: UTF-8 text typed
  AppState app = AppState::FocusLost;
  double time_sec = kNow;  // when it happened, in frame time
};

class InputEvents {
 public:
  InputEvents() { events_.reserve(64); }

  // `time_sec`: when it happened (frame time); kNow stamps it with the current frame's time.
  void pointer_down(int pointer_id, float x_px, float y_px, double time_sec = InputEvent::kNow) {
    push(InputEvent::Type::PointerDown, pointer_id, x_px, y_px, time_sec);
  }
  void pointer_move(int pointer_id, float x_px, float y_px, double time_sec = InputEvent::kNow) {
    push(InputEvent::Type::PointerMove, pointer_id, x_px, y_px, time_sec);
  }
  void pointer_up(int pointer_id, float x_px, float y_px, double time_sec = InputEvent::kNow) {
    push(InputEvent::Type::PointerUp, pointer_id, x_px, y_px, time_sec);
  }
  // The OS took the pointer away (focus loss): handlers get up/end drag but no click.
  void pointer_cancel(int pointer_id) { push(InputEvent::Type::PointerCancel, pointer_id, 0, 0, InputEvent::kNow); }
  void key_down(std::string key, bool repeat = false, double time_sec = InputEvent::kNow);
  void key_up(std::string key, double time_sec = InputEvent::kNow);
  void text_input(std::string utf8);
  void wheel(float x_px, float y_px, float dx, float dy);
  void app(InputEvent::AppState state);

  void push(InputEvent e);
  const std::vector<InputEvent>& events() const { return events_; }
  bool empty() const { return events_.empty(); }
  void clear() { events_.clear(); }
  // Hands the queued events over (swapping buffers, so neither side reallocates).
  void swap_out(std::vector<InputEvent>& into) { into.swap(events_); }

 private:
  void push(InputEvent::Type type, int id, float x, float y, double time_sec);
  std::vector<InputEvent> events_;
};

}  // namespace engine
