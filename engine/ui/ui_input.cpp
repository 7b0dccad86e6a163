/*
 * Turns queued input events into calls on UI handlers. process swaps the queue out, handle notes
 * the time of the event being delivered, and deliver picks the route by type. Presses are
 * converted to canvas units and hit-tested through the node tree; handler_node then walks up from
 * the hit to a node with the wanted interface, and send makes the call. What a press finds is kept
 * in that pointer's PointerState, which later moves and the release read to tell a click from a
 * drag. Typed text goes to the focused field.
 */
#include "engine/core/engine.hpp"
#include "engine/ui/ui_input.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
UiInput* g_current = nullptr;

// The node itself or the nearest ancestor with a live component implementing H; under a
// non-interactable group the handler is skipped (the event stops there).
template <class H>
Node* handler_node(Node* from, H** out = nullptr) {
  for (Node* n = from; n; n = n->parent()) {
    for (std::size_t i = 0; i < n->component_count(); ++i) {
      Component& c = n->component(i);
      if (!c.active_and_enabled()) continue;
      if (auto* h = dynamic_cast<H*>(&c)) {
        if (out) *out = h;
        return n;
      }
    }
  }
  return nullptr;
}

// Calls the enabled H components on one node, at most eight, in component order. The target is
// checked again here because a handler that ran earlier in the same event may have destroyed or
// deactivated it.
template <class H, class F>
void send(Node* target, F&& call) {
  if (!target || target->destroyed() || !target->active_in_hierarchy()) return;
  // Copy first: a handler may add or remove components.
  H* handlers[8];
  std::size_t count = 0;
  for (std::size_t i = 0; i < target->component_count() && count < 8; ++i) {
    Component& c = target->component(i);
    if (!c.active_and_enabled()) continue;
    if (auto* h = dynamic_cast<H*>(&c)) handlers[count++] = h;
  }
  for (std::size_t i = 0; i < count; ++i) call(*handlers[i]);
}
}  // namespace

UiInput::UiInput() : previous_(g_current) {
  g_current = this;
  pointers_.reserve(8);
  draining_.reserve(64);
  canvases_.reserve(8);
}

// Hands current() back to the instance that was current when this one was built; an instance that
// is not current leaves it alone.
UiInput::~UiInput() {
  if (g_current == this) g_current = previous_;
}

UiInput* UiInput::current() { return g_current; }

void UiInput::run_phase(Phase, float) {
  // Once per frame: re-parenting and window resizes do not pass through RectTransform setters.
  RectTransform::invalidate_all();
  process();
}

void UiInput::process() {
  if (events_.empty()) return;
  // Swap out so handlers may push events (they run next frame).
  draining_.clear();
  events_.swap_out(draining_);
  for (const InputEvent& e : draining_) handle(e);
  draining_.clear();
}

// Uses the first canvas in draw order. Without one, it applies the default scale and flips y,
// since window y grows downwards and canvas y upwards: with scale 2 and root height 800, pixel
// (100, 200) becomes (50, 700).
Vec2 UiInput::to_canvas(Vec2 px) const {
  if (Engine::exists()) {
    // canvases_ is only a scratch list, refilled before each use, so this const method may
    // overwrite it.
    std::vector<Canvas*>& cs = const_cast<std::vector<Canvas*>&>(canvases_);
    canvases_in_draw_order(Engine::get(), cs);
    if (!cs.empty()) return cs.front()->window_to_canvas(px);
  }
  float s = Canvas::default_scale();
  Rect root = Canvas::default_root_rect();
  return {px.x / s, root.height - px.y / s};
}

// Searches in reverse draw order, so the first match is the topmost: last child first, and
// children before the node's own graphics, which lie beneath them. An inactive node or a
// non-blocking CanvasGroup rules out the whole subtree, while a mask rules out only the children.
bool UiInput::raycast_node(Node& node, Vec2 point, Node*& hit) {
  if (!node.active_self() || node.destroyed()) return false;
  if (auto* g = node.get_component<CanvasGroup>(); g && g->enabled() && !g->blocks_raycasts) return false;
  // A mask clips its descendants: outside it nothing below can be hit.
  bool inside_mask = true;
  if (auto* m = node.get_component<RectMask>(); m && m->enabled())
    if (auto* rt = node.get_component<RectTransform>()) inside_mask = rt->contains_world_point(point);
  if (inside_mask) {
    for (std::size_t i = node.child_count(); i-- > 0;)
      if (raycast_node(*node.child(i), point, hit)) return true;
  }
  for (std::size_t i = node.component_count(); i-- > 0;) {
    auto* g = dynamic_cast<Graphic*>(&node.component(i));
    if (g && g->raycast_target && g->active_and_enabled() && g->hit(point)) {
      hit = &node;
      return true;
    }
  }
  return false;
}

Node* UiInput::raycast(Vec2 point) {
  if (!Engine::exists()) return nullptr;
  canvases_in_draw_order(Engine::get(), canvases_);
  for (std::size_t i = canvases_.size(); i-- > 0;) {
    Node& root = canvases_[i]->node();
    if (!root.active_in_hierarchy()) continue;
    Node* hit = nullptr;
    if (raycast_node(root, point, hit)) return hit;
  }
  return nullptr;
}

// Entries stay in the list after release, so a returning id finds its old state; test down before
// relying on the press fields.
UiInput::PointerState& UiInput::pointer(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back(PointerState{});
  pointers_.back().id = id;
  return pointers_.back();
}

std::size_t UiInput::pressed_count() const {
  return static_cast<std::size_t>(std::count_if(pointers_.begin(), pointers_.end(), [](auto& p) { return p.down; }));
}

// kNow marks "no event time", so an event that itself carries kNow also gets the frame's time.
// Without an engine the result is 0.
double UiInput::event_time_sec() const {
  if (delivering_sec_ != InputEvent::kNow) return delivering_sec_;
  return Engine::exists() ? Engine::get().time().time_sec : 0.0;
}

void UiInput::handle(const InputEvent& e) {
  delivering_sec_ = e.time_sec;
  deliver(e);
  delivering_sec_ = InputEvent::kNow;
}

void UiInput::deliver(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::PointerDown:
      pointer_down(e);
      break;
    case InputEvent::Type::PointerMove:
      pointer_move(e);
      break;
    case InputEvent::Type::PointerUp:
    case InputEvent::Type::PointerCancel: {
      PointerState& p = pointer(e.pointer_id);
      const bool cancelled = e.type == InputEvent::Type::PointerCancel;
      // An up or cancel with no press open is ignored. A cancel takes the last known position
      // instead of the event's own.
      if (p.down) release(p, cancelled ? p.last_px : e.position_px, cancelled, e.time_sec);
      break;
    }
    case InputEvent::Type::Wheel:
      wheel(e);
      break;
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
      key(e);
      break;
    case InputEvent::Type::TextInput:
      // focus_field_ is a raw pointer, so it is used only while focus_node_ still refers to a
      // node.
      if (focus_field_ && focus_node_) focus_field_->insert_text(e.text);
      break;
    case InputEvent::Type::App:
      app_listeners.invoke(e.app);
      break;
  }
}

void UiInput::pointer_down(const InputEvent& e) {
  PointerState& p = pointer(e.pointer_id);
  if (p.down) release(p, p.last_px, true, e.time_sec);  // a lost release: close the old press first
  Vec2 pos = to_canvas(e.position_px);
  Node* hit = raycast(pos);
  // A tap anywhere but on the focused field ends its edit.
  if (focus_field_ && (!hit || !focus_field_->node().is_ancestor_of(*hit)) && hit != &focus_field_->node())
    set_focus(nullptr);
  // Clears whatever the previous press left behind, drag and click nodes included; the id is wiped
  // too and must be set again.
  p = PointerState{};
  p.id = e.pointer_id;
  p.down = true;
  p.press_px = p.last_px = e.position_px;
  p.press_position = p.last_position = pos;
  p.press_time_sec = e.time_sec;
  p.press_hit = NodeRef(hit);
  PointerEvent ev;
  ev.pointer_id = e.pointer_id;
  ev.position = ev.press_position = pos;
  ev.hit = hit;
  ev.press_time_sec = ev.time_sec = e.time_sec;
  // The two searches are separate and may end on different nodes, such as a down handler inside a
  // clickable parent. If the node found is not interactable the result is dropped, and the search
  // does not go on to an ancestor.
  Node* down = handler_node<PointerDownHandler>(hit);
  Node* click = handler_node<PointerClickHandler>(hit);
  if (down && !group_interactable(*down)) down = nullptr;
  if (click && !group_interactable(*click)) click = nullptr;
  // A control that only takes clicks still becomes the press node, so its on_pointer_up, if it has
  // one, is called on release.
  p.press_node = NodeRef(down ? down : click);
  p.click_node = NodeRef(click);
  p.eligible_for_click = click != nullptr;
  ev.press_node = p.press_node.get();
  press_observers.invoke(ev);
  send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.on_pointer_down(ev); });
}

void UiInput::pointer_move(const InputEvent& e) {
  PointerState& p = pointer(e.pointer_id);
  Vec2 pos = to_canvas(e.position_px);
  PointerEvent ev;
  ev.pointer_id = e.pointer_id;
  ev.position = pos;
  ev.press_position = p.press_position;
  ev.delta = pos - p.last_position;
  ev.press_node = p.press_node.get();
  ev.press_time_sec = p.press_time_sec;
  ev.time_sec = e.time_sec;
  // Updated only after delta was taken from the old position. Moves without a press also pass
  // here, which keeps the next delta relative to the latest move.
  p.last_px = e.position_px;
  p.last_position = pos;
  if (!p.down) return;
  if (!p.dragging) {
    // Straight-line distance in window pixels: at the default 10, a move of (6, 8) has length 10
    // and starts a drag, (6, 7) does not. If nothing takes drags, begin_drag returns false, the
    // press stays eligible for a click, and the next move asks again.
    const Vec2 moved = e.position_px - p.press_px;
    if (moved.length() < drag_threshold_px || !begin_drag(p, ev)) return;
  }
  ev.dragging = true;
  send<DragHandler>(p.drag_node.get(), [&](DragHandler& h) { h.on_drag(ev); });
}

bool UiInput::begin_drag(PointerState& p, const PointerEvent& ev) {
  // A DragHandler further up wins over a nearer node that has only a BeginDragHandler.
  Node* drag = handler_node<DragHandler>(p.press_hit.get());
  if (!drag) drag = handler_node<BeginDragHandler>(p.press_hit.get());
  if (!drag) return false;
  p.dragging = true;
  p.drag_node = NodeRef(drag);
  // A drag is not a tap: the pressed control lets go without a click.
  if (p.press_node.get() != drag) {
    PointerEvent up = ev;
    send<PointerUpHandler>(p.press_node.get(), [&](PointerUpHandler& h) { h.on_pointer_up(up); });
    p.press_node = NodeRef();
  }
  p.eligible_for_click = false;
  // The drag starts where the press was, so no movement is lost to the threshold.
  PointerEvent begin = ev;
  begin.dragging = true;
  begin.position = p.press_position;
  begin.delta = {};
  send<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.on_begin_drag(begin); });
  return true;
}

void UiInput::wheel(const InputEvent& e) {
  Vec2 pos = to_canvas(e.position_px);
  Node* hit = raycast(pos);
  Node* target = handler_node<ScrollHandler>(hit);
  PointerEvent ev;
  ev.position = pos;
  ev.scroll_delta = e.wheel;
  ev.hit = hit;
  ev.time_sec = e.time_sec;
  send<ScrollHandler>(target, [&](ScrollHandler& h) { h.on_scroll(ev); });
}

void UiInput::key(const InputEvent& e) {
  const bool down = e.type == InputEvent::Type::KeyDown;
  // held_keys_ holds a key once however often it repeats, and is updated before anyone is told, so
  // key_held already shows the new state to listeners. The focused field gets the key ahead of the
  // listeners.
  if (down) {
    if (!key_held(e.key)) held_keys_.push_back(e.key);
  } else {
    std::erase(held_keys_, e.key);
  }
  if (down && focus_field_ && focus_node_) focus_field_->key_down(e.key);
  KeyEvent k{e.key, down, e.repeat, e.time_sec};
  key_listeners_.invoke(k);
}

// Ends a press in a fixed order: up, then click, then end of drag. A cancel still sends up and end
// of drag, but has no hit and no click.
void UiInput::release(PointerState& p, Vec2 px, bool cancelled, double time_sec) {
  Vec2 pos = to_canvas(px);
  PointerEvent ev;
  ev.pointer_id = p.id;
  ev.position = pos;
  ev.press_position = p.press_position;
  ev.delta = pos - p.last_position;
  ev.press_node = p.press_node.get();
  ev.press_time_sec = p.press_time_sec;
  ev.time_sec = time_sec;
  ev.dragging = p.dragging;
  Node* hit = cancelled ? nullptr : raycast(pos);
  ev.hit = hit;
  p.down = false;
  // Copy what we need: handlers may press again (and reuse this state).
  NodeRef press = p.press_node, click = p.click_node, drag = p.drag_node;
  bool eligible = p.eligible_for_click && !cancelled;
  bool dragging = p.dragging;
  p.dragging = false;
  send<PointerUpHandler>(press.get(), [&](PointerUpHandler& h) { h.on_pointer_up(ev); });
  // Compares handler nodes, not hits, so pressing a button's label and releasing on its icon still
  // clicks. The test of click stops two null nodes from matching if the up handler destroyed the
  // control.
  if (eligible && click && handler_node<PointerClickHandler>(hit) == click.get())
    send<PointerClickHandler>(click.get(), [&](PointerClickHandler& h) { h.on_pointer_click(ev); });
  if (dragging) send<EndDragHandler>(drag.get(), [&](EndDragHandler& h) { h.on_end_drag(ev); });
}

UiInput::ListenerId UiInput::add_key_listener(KeyListener listener) { return key_listeners_.add(std::move(listener)); }

void UiInput::remove_key_listener(ListenerId id) { key_listeners_.remove(id); }

bool UiInput::key_held(std::string_view key) const {
  return std::find(held_keys_.begin(), held_keys_.end(), key) != held_keys_.end();
}

void UiInput::set_focus(InputField* field) {
  InputField* old = focus();
  if (old == field) return;
  // The new focus is stored before the old field is told, so focus() called from focus_lost
  // already returns the new one.
  focus_field_ = field;
  focus_node_ = field ? field->node().ref() : NodeRef();
  if (old) old->focus_lost();
}

InputField* UiInput::focus() const { return focus_node_ ? focus_field_ : nullptr; }

}  // namespace engine
