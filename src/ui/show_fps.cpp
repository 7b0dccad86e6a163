/*
 * Counts presses in the top-left corner and, after enough quick ones, shows a frame-rate label.
 * awake() registers a press observer that turns each position into fractions of the canvas root
 * and hands it to OnTap. OnTap switches counting on and builds the label through show(); until
 * then CountFrame returns at once.
 */
#include "src/ui/show_fps.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace cadenza {

void ShowFPS::awake() {
  input_ = engine::UiInput::current();
  if (!input_) return;
  listener_ = input_->press_observers.add([this](const engine::PointerEvent& e) {
    engine::Rect root = engine::Canvas::default_root_rect();
    if (root.width <= 0 || root.height <= 0) return;
    double now = engine::Engine::exists() ? engine::Engine::get().time().time_sec : 0.0;
    OnTap({e.position.x / root.width, e.position.y / root.height}, now);
  });
}

void ShowFPS::on_destroy() {
  // The observer captures this, so it must go before the component does. Comparing with current()
  // keeps the call off an input object that is no longer the current one.
  if (input_ && engine::UiInput::current() == input_) input_->press_observers.remove(listener_);
}

void ShowFPS::OnTap(engine::Vec2 f, double time_sec) {
  const bool corner = f.x < 0.25f && f.y > 0.8f;
  if (!corner) {
    taps_ = 0;
    return;
  }
  // A gap of exactly 0.5 s is already too slow; the late tap then counts as tap 1.
  if (taps_ > 0 && time_sec - last_tap_sec_ >= kTapGapSec) taps_ = 0;  // too slow: start again
  ++taps_;
  last_tap_sec_ = time_sec;
  if (taps_ >= kTapsToTurnOn && !on_) {
    on_ = true;
    frames_ = 0;
    window_sec_ = 0;
    show();
  }
}

void ShowFPS::CountFrame(float dt) {
  if (!on_) return;
  ++frames_;
  window_sec_ += dt;
  if (window_sec_ < 1.0f) return;
  // Divides by the time that really passed, since a window ends a little over 1 s: 61 frames in
  // 1.02 s give 59.80, kept as 59.8.
  fps_ = std::round(static_cast<float>(frames_) / window_sec_ * 10.0f) / 10.0f;
  frames_ = 0;
  window_sec_ = 0;
  if (label_) label_->text = fmt::format("FPS {:.1f}", fps_);
}

void ShowFPS::show() {
  if (label_) return;
  // A small label in the top-left corner, under everything else's taps.
  engine::Node& n = node().add_child("FPS");
  auto& rt = n.add_component<engine::RectTransform>();
  rt.set_anchors({0, 1}, {0, 1});
  rt.set_pivot({0, 1});
  rt.set_anchored_position({20, -20});
  rt.set_size_delta({300, 60});
  label_ = &n.add_component<engine::Text>("FPS");
  label_->font_size = 40;
  label_->color = {0, 1, 0, 1};
  label_->raycast_target = false;
}

}  // namespace cadenza
