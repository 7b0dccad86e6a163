#pragma once
// Pointer events as handlers see them, and the handler interfaces components implement.
// A component receives an event when its node is the target, or when the event bubbles up to it:
// the target of a press is the topmost raycast-target graphic under the pointer, and the event
// goes to the nearest node from there upwards that has a handler for it.
#include <cstdint>

#include "engine/ui/geometry.hpp"

namespace engine {

class Node;

enum class PointerButton : std::uint8_t { Left, Right, Middle };

struct PointerEvent {
  int pointer_id = 0;        // 0.. for mouse / fingers
  Vec2 position;             // canvas units, y up
  Vec2 press_position;       // where this pointer went down
  Vec2 delta;                // movement since the previous event of this pointer
  Vec2 scroll_delta;         // wheel notches (x right, y up) for scroll events
  Node* hit = nullptr;       // the node under the pointer when the event was made (may be null)
  Node* press_node = nullptr;  // the node that received the press (null when none did)
  bool dragging = false;
  double press_time_sec = 0;  // when this pointer went down (frame time)
  double time_sec = 0;        // when this event happened (frame time; may precede the frame)
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(const PointerEvent& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(const PointerEvent& e) = 0;
};
// Press and release over the same handler node, with no drag in between.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(const PointerEvent& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void on_begin_drag(const PointerEvent& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_drag(const PointerEvent& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void on_end_drag(const PointerEvent& e) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void on_scroll(const PointerEvent& e) = 0;
};

}  // namespace engine
