#pragma once
// The UI input system: drains InputEvents in the input phase and routes them.
//   press    to the topmost active node under the pointer that takes taps: the last raycast-target
//            Graphic in draw order whose rectangle holds the point, skipping subtrees under a
//            CanvasGroup that does not block raycasts and points outside RectMask clips; the
//            event then bubbles to the nearest node upwards with a PointerDownHandler. Handlers
//            under a non-interactable CanvasGroup are skipped (the tap still stops there).
//   release  to the node that received the press, wherever the pointer is.
//   click    when the release's hit bubbles to the same click-handler node as the press did and
//            no drag began.
//   drag     begins when a pressed pointer has moved drag_threshold_px from its press; goes to
//            the nearest BeginDragHandler/DragHandler upwards from the press hit.
//   wheel    to the nearest ScrollHandler upwards from the hit under the mouse.
//   keys     to every key listener, in subscription order; text input and editing keys also go
//            to the focused InputField.
//   app      focus and background changes of the application to every app listener.
// Events carry the time they happened (InputEvent::time_sec), handed on in PointerEvent::time_sec
// and KeyEvent::time_sec, so a handler can judge a tap at its own moment rather than the frame's.
// Several pointers are tracked at once, each with its own press and drag.
// Register with Engine::add_system(Phase::Input, ui_input). Main thread only.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/frame_system.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/input_events.hpp"
#include "engine/ui/listeners.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {

class Canvas;
class InputField;

struct KeyEvent {
  std::string_view key;  // SDL key name
  bool down = true;
  bool repeat = false;
  double time_sec = 0;  // when it happened (frame time)
  // A listener that acted on the key sets it; the listeners after it leave a handled key alone
  // (one Esc closes one thing).
  mutable bool handled = false;
};

class UiInput final : public FrameSystem {
 public:
  UiInput();
  ~UiInput() override;
  UiInput(const UiInput&) = delete;
  UiInput& operator=(const UiInput&) = delete;
  // The most recently constructed live instance (null when none).
  static UiInput* current();

  // The raw queue the back end fills.
  InputEvents& events() { return events_; }
  void run_phase(Phase phase, float delta_sec) override;
  // Routes everything queued now (also what run_phase does); for tests and tools.
  void process();

  // Told of every press before it is routed (diagnostics, hidden gestures); positions in canvas
  // units.
  Listeners<const PointerEvent&> press_observers;

  // Movement (window pixels) after which a press turns into a drag.
  float drag_threshold_px = 10.0f;

  // Keys.
  using KeyListener = std::function<void(const KeyEvent&)>;
  using ListenerId = Listeners<const KeyEvent&>::Id;
  ListenerId add_key_listener(KeyListener listener);
  void remove_key_listener(ListenerId id);
  bool key_held(std::string_view key) const;

  // When the event now being delivered happened (frame time); the frame's time outside delivery.
  // For handlers that only see a click, not its event (a start button).
  double event_time_sec() const;

  // The application's focus and background changes, as the window reports them.
  Listeners<InputEvent::AppState> app_listeners;

  // Text focus (InputField calls these).
  void set_focus(InputField* field);
  InputField* focus() const;

  // Hit testing: the topmost raycast-target graphic's node under a canvas point (null when none).
  Node* raycast(Vec2 canvas_point);
  // Window pixels to canvas units (the first canvas's scale).
  Vec2 to_canvas(Vec2 window_px) const;

  // Pointers currently down.
  std::size_t pressed_count() const;

 private:
  struct PointerState {
    int id = 0;
    bool down = false;
    bool dragging = false;
    bool eligible_for_click = false;
    Vec2 press_px;
    Vec2 last_px;
    Vec2 press_position;
    Vec2 last_position;
    NodeRef press_hit;
    NodeRef press_node;   // received down
    NodeRef click_node;   // would receive click
    NodeRef drag_node;    // receives drag events
    double press_time_sec = 0;
  };
  void handle(const InputEvent& e);
  void deliver(const InputEvent& e);
  void pointer_down(const InputEvent& e);
  void pointer_move(const InputEvent& e);
  void wheel(const InputEvent& e);
  void key(const InputEvent& e);
  // The drag threshold was crossed: the press becomes a drag (false when nothing drags).
  bool begin_drag(PointerState& p, const PointerEvent& ev);
  PointerState& pointer(int id);
  void release(PointerState& p, Vec2 px, bool cancelled, double time_sec);
  bool raycast_node(Node& node, Vec2 point, Node*& hit);

  InputEvents events_;
  std::vector<InputEvent> draining_;
  double delivering_sec_ = InputEvent::kNow;
  std::vector<PointerState> pointers_;
  Listeners<const KeyEvent&> key_listeners_;
  std::vector<std::string> held_keys_;
  NodeRef focus_node_;
  InputField* focus_field_ = nullptr;
  std::vector<Canvas*> canvases_;
  UiInput* previous_ = nullptr;
};

}  // namespace engine
