/*
 * Feeds pointer and key events to UiInput and checks which nodes hear them and in what order. The
 * helpers down, move and up turn canvas units into window pixels and queue the event; eng.step()
 * then runs the input system, so a log is compared only after a step. Probe components write into
 * one log shared through the fixture, which makes the order across nodes visible. Several events
 * may be queued before one step, and they are handled in the order they were queued.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_mask.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using uitest::UiFixture;

namespace {

// Logs every pointer event it receives as "<label>.<event>#<pointer>".
struct Probe : Component,
               PointerDownHandler,
               PointerUpHandler,
               PointerClickHandler,
               BeginDragHandler,
               DragHandler,
               EndDragHandler {
  // Points at the fixture's log, so events from different probes land in one list and their
  // relative order can be compared.
  std::vector<std::string>* log;
  std::string label;
  Probe(std::vector<std::string>* l, std::string name) : log(l), label(std::move(name)) {}
  void put(const char* what, const PointerEvent& e) { log->push_back(label + "." + what + "#" + std::to_string(e.pointer_id)); }
  void on_pointer_down(const PointerEvent& e) override { put("down", e); }
  void on_pointer_up(const PointerEvent& e) override { put("up", e); }
  void on_pointer_click(const PointerEvent& e) override { put("click", e); }
  void on_begin_drag(const PointerEvent& e) override { put("begin", e); }
  void on_drag(const PointerEvent& e) override { put("drag", e); }
  void on_end_drag(const PointerEvent& e) override { put("end", e); }
};

struct Routing : UiFixture {
  std::vector<std::string> log;
  // The box gets an Image by default, and that is what the pointer hits; Probe only receives what
  // is routed to its node.
  Node& probe_box(Node& parent, const char* name, Vec2 at, Vec2 size) {
    Node& n = box(parent, name, at, size);
    n.add_component<Probe>(&log, name);
    return n;
  }
  using V = std::vector<std::string>;
};

}  // namespace

TEST_F(Routing, LaterSiblingIsTopmostAndGetsThePress) {
  probe_box(*canvas_node, "under", {0, 0}, {500, 500});
  probe_box(*canvas_node, "over", {100, 100}, {100, 100});
  // Both boxes contain (150, 150). The one added later takes the whole press, and the lower one
  // hears nothing of it.
  down(0, {150, 150});
  up(0, {150, 150});
  down(0, {300, 300});  // only the lower one is there
  up(0, {300, 300});
  eng.step();
  EXPECT_EQ(log, (V{"over.down#0", "over.up#0", "over.click#0", "under.down#0", "under.up#0", "under.click#0"}));
}

TEST_F(Routing, PressBubblesFromAPlainImageToTheHandlerAbove) {
  Node& button = probe_box(*canvas_node, "button", {0, 0}, {300, 300});
  box(button, "label", {0, 0}, {100, 100});  // an image with no handler of its own
  // The label is the topmost hit at (50, 50), but the press, the release and the click all go to
  // its parent, once each.
  down(0, {50, 50});
  up(0, {50, 50});
  eng.step();
  EXPECT_EQ(log, (V{"button.down#0", "button.up#0", "button.click#0"}));
}

TEST_F(Routing, ReleaseGoesToThePressNodeAndClickNeedsTheSameNode) {
  probe_box(*canvas_node, "a", {0, 0}, {100, 100});
  probe_box(*canvas_node, "b", {500, 0}, {100, 100});
  down(0, {50, 50});
  // b spans x 500 to 600, so this point is well inside it, yet b logs nothing at all because it
  // never had the press.
  up(0, {550, 50});  // released over b: a gets the release, nobody clicks
  eng.step();
  EXPECT_EQ(log, (V{"a.down#0", "a.up#0"}));
}

TEST_F(Routing, TwoPointersAreTrackedIndependently) {
  probe_box(*canvas_node, "left", {0, 0}, {100, 100});
  probe_box(*canvas_node, "right", {500, 0}, {100, 100});
  // The ids differ, so the second press neither replaces the first nor takes over its release.
  down(1, {50, 50});
  down(2, {550, 50});
  up(1, {50, 50});
  // Two units are one window pixel at the default half scale. The pointer has moved, but the
  // release still counts as a click.
  move(2, {552, 52});  // below the drag threshold
  up(2, {551, 50});
  eng.step();
  EXPECT_EQ(log, (V{"left.down#1", "right.down#2", "left.up#1", "left.click#1", "right.up#2", "right.click#2"}));
}

TEST_F(Routing, CanvasGroupThatDoesNotBlockLetsTapsThrough) {
  probe_box(*canvas_node, "under", {0, 0}, {500, 500});
  Node& panel = probe_box(*canvas_node, "panel", {0, 0}, {500, 500});
  auto& group = panel.add_component<CanvasGroup>();
  // The panel lies on top of under and has a probe of its own, so without this flag it would take
  // the tap. The flag on a group also covers the node that carries the group.
  group.blocks_raycasts = false;
  down(0, {10, 10});
  up(0, {10, 10});
  eng.step();
  EXPECT_EQ(log, (V{"under.down#0", "under.up#0", "under.click#0"}));

  // Not interactable but blocking: the tap stops on the panel and reaches no handler.
  log.clear();
  group.blocks_raycasts = true;
  // This shows that the two flags are separate: blocking decides whether the panel is hit, and
  // interactable decides whether a hit reaches a handler. The tap does not fall through to under
  // either.
  group.interactable = false;
  down(0, {10, 10});
  up(0, {10, 10});
  eng.step();
  EXPECT_TRUE(log.empty()) << log.size();
}

TEST_F(Routing, ScrollViewportClipsTapsOnItsContent) {
  Node& viewport = box(*canvas_node, "viewport", {0, 0}, {200, 200}, false);
  viewport.add_component<RectMask>();
  // The row covers y 150 to 350 and the viewport y 0 to 200, so only the strip from 150 to 200 can
  // be tapped.
  probe_box(viewport, "row", {0, 150}, {200, 200});  // upper half hangs outside the viewport
  probe_box(*canvas_node, "behind_nothing", {0, 300}, {10, 10});
  down(0, {100, 180});  // inside viewport and row
  up(0, {100, 180});
  down(0, {100, 300});  // on the row, but outside the viewport
  up(0, {100, 300});
  eng.step();
  EXPECT_EQ(log, (V{"row.down#0", "row.up#0", "row.click#0"}));
  // The clipped part gives no hit at all, not a hit whose handler is then skipped.
  EXPECT_EQ(input.raycast({100, 300}), nullptr);
}

TEST_F(Routing, InactiveAndNonTargetGraphicsTakeNoTaps) {
  probe_box(*canvas_node, "under", {0, 0}, {500, 500});
  Node& hidden = probe_box(*canvas_node, "hidden", {0, 0}, {500, 500});
  // Both boxes above under cover the same area, so under is reached only if the inactive node and
  // the graphic with raycast_target off are each passed over.
  hidden.set_active(false);
  Node& deco = probe_box(*canvas_node, "deco", {0, 0}, {500, 500});
  deco.get_component<Image>()->raycast_target = false;
  down(0, {10, 10});
  up(0, {10, 10});
  eng.step();
  EXPECT_EQ(log, (V{"under.down#0", "under.up#0", "under.click#0"}));
}

TEST_F(Routing, DragBeginsPastThresholdAndCancelsTheClick) {
  probe_box(*canvas_node, "list", {0, 0}, {1000, 1000});
  down(0, {100, 100});
  move(0, {100, 110});  // 5 px: not yet a drag
  // 100 units from the press are 50 px. This one move logs both begin and the first drag, so a
  // handler gets the distance covered so far without waiting for the next move.
  move(0, {100, 200});
  move(0, {100, 300});
  up(0, {100, 300});
  eng.step();
  // The release is reported before the end of the drag, and no click follows even though the
  // pointer is still over the same node.
  EXPECT_EQ(log, (V{"list.down#0", "list.begin#0", "list.drag#0", "list.drag#0", "list.up#0", "list.end#0"}));
}

TEST_F(Routing, DraggingAListFromAButtonReleasesTheButton) {
  Node& list = probe_box(*canvas_node, "list", {0, 0}, {1000, 1000});
  Node& row = box(list, "row", {0, 0}, {1000, 100});
  auto& button = row.add_component<Button>();
  int clicks = 0;
  button.on_click.add([&] { ++clicks; });
  down(0, {100, 50});
  // The step is needed before the check, because the press is only queued until then.
  eng.step();
  EXPECT_TRUE(button.pressed());
  // The pointer leaves the row, which ends at y 100, and passes the threshold, so the drag goes to
  // the list above the button.
  move(0, {100, 250});
  up(0, {100, 250});
  eng.step();
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(clicks, 0);
  // The list logs no down or up because the button took the press; it hears only the drag.
  EXPECT_EQ(log, (V{"list.begin#0", "list.drag#0", "list.end#0"}));
}

TEST_F(Routing, ButtonClicksOnlyWhenInteractable) {
  Node& n = box(*canvas_node, "ok", {0, 0}, {100, 100});
  auto& b = n.add_component<Button>();
  int clicks = 0;
  b.on_click.add([&] { ++clicks; });
  down(0, {10, 10});
  up(0, {10, 10});
  eng.step();
  EXPECT_EQ(clicks, 1);
  b.interactable = false;
  down(0, {10, 10});
  up(0, {10, 10});
  // The count stays at 1 because the handler is still attached but a disabled button does not call
  // it.
  eng.step();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.tint(), b.disabled_color);
}

TEST_F(Routing, PersistentCanvasDrawsAndTapsOverTheScene) {
  probe_box(*canvas_node, "scene", {0, 0}, {500, 500});
  // The overlay has a canvas of its own under the persistent root. Both boxes contain (10, 10), so
  // the result depends on the order of the canvases.
  Node& overlay_root = eng.persistent().create("Overlay");
  overlay_root.add_component<RectTransform>();
  overlay_root.add_component<Canvas>();
  probe_box(overlay_root, "overlay", {0, 0}, {100, 100});
  down(0, {10, 10});
  up(0, {10, 10});
  eng.step();
  EXPECT_EQ(log, (V{"overlay.down#0", "overlay.up#0", "overlay.click#0"}));
}

TEST_F(Routing, KeyListenersHearKeysInOrderAndMayLeave) {
  std::vector<std::string> keys;
  // Declared before the listener is added, because the lambda reads the id by reference and the id
  // is known only when add_key_listener returns.
  UiInput::ListenerId first = 0;
  first = input.add_key_listener([&](const KeyEvent& k) {
    keys.push_back(std::string("1:") + std::string(k.key) + (k.down ? "v" : "^"));
    // Removal during the call must not make the second listener miss the same event: "2:Dv" is
    // still expected, and only the later key up skips listener 1.
    input.remove_key_listener(first);  // leaves while being called
  });
  input.add_key_listener([&](const KeyEvent& k) { keys.push_back(std::string("2:") + std::string(k.key) + (k.down ? "v" : "^")); });
  input.events().key_down("D");
  input.events().key_up("D");
  eng.step();
  EXPECT_EQ(keys, (std::vector<std::string>{"1:Dv", "2:Dv", "2:D^"}));
  EXPECT_FALSE(input.key_held("D"));
}

TEST_F(Routing, DestroyedPressNodeIsNotCalledOnRelease) {
  Node& n = probe_box(*canvas_node, "gone", {0, 0}, {100, 100});
  down(0, {10, 10});
  eng.step();
  // The press is still held here. The step after this lets the removal take effect before the
  // release arrives, and n is not used again.
  n.destroy();
  eng.step();
  up(0, {10, 10});
  eng.step();
  EXPECT_EQ(log, (V{"gone.down#0"}));
}

TEST_F(Routing, CancelledPointerReleasesWithoutClick) {
  Node& n = probe_box(*canvas_node, "b", {0, 0}, {100, 100});
  // Probe and Button sit on the same node and both hear the press, so the button state and the log
  // can be checked side by side.
  auto& button = n.add_component<Button>();
  down(0, {10, 10});
  eng.step();
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(button.tint(), button.pressed_color) << "pressed tint while held";
  input.events().pointer_cancel(0);
  eng.step();
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(button.tint(), button.normal_color);
  EXPECT_EQ(log, (V{"b.down#0", "b.up#0"}));
  // A cancel has to clear the press record as well, or the pointer would still count as held.
  EXPECT_EQ(input.pressed_count(), 0u);
}
