#pragma once
// A headless engine with one canvas at the default window (540 x 1170 px = 1080 x 2340 units).
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"

namespace uitest {

struct UiFixture : ::testing::Test {
  engine::ManualClock clock{0.1};
  engine::Engine eng{clock};
  engine::UiInput input;
  engine::Node* canvas_node = nullptr;
  engine::Canvas* canvas = nullptr;

  UiFixture() {
    engine::Device::get().set_screen_size(540, 1170);
    eng.add_system(engine::Phase::Input, input);
    canvas_node = &eng.scene().create("Canvas");
    canvas_node->add_component<engine::RectTransform>();
    canvas = &canvas_node->add_component<engine::Canvas>();
  }
  ~UiFixture() override { eng.remove_system(input); }

  // A node under `parent` with a rectangle of `size` whose lower-left corner sits at `at`
  // (canvas units, when parent is the canvas).
  engine::Node& box(engine::Node& parent, const char* name, engine::Vec2 at, engine::Vec2 size, bool image = true) {
    engine::Node& n = parent.add_child(name);
    auto& rt = n.add_component<engine::RectTransform>();
    rt.set_anchors({0, 0}, {0, 0});
    rt.set_pivot({0, 0});
    rt.set_anchored_position(at);
    rt.set_size_delta(size);
    if (image) n.add_component<engine::Image>();
    return n;
  }

  // Window pixels for a canvas point (y flips; half scale at the default window).
  static engine::Vec2 px(engine::Vec2 canvas_point) { return {canvas_point.x * 0.5f, 1170.0f - canvas_point.y * 0.5f}; }
  void down(int id, engine::Vec2 p) { input.events().pointer_down(id, px(p).x, px(p).y); }
  void move(int id, engine::Vec2 p) { input.events().pointer_move(id, px(p).x, px(p).y); }
  void up(int id, engine::Vec2 p) { input.events().pointer_up(id, px(p).x, px(p).y); }
};

}  // namespace uitest
