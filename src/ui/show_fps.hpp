#pragma once
// ShowFPS: a hidden frame-rate counter (one object kept across scenes). Ten quick taps in the
// top-left corner turn it on: a tap counts when it falls in the left quarter and the top fifth
// of the screen and comes less than 0.5 s after the previous counted tap; any other tap resets
// the count. While on, frames are counted over 1-second windows and the rate is kept to one
// decimal place (nearest) and shown in a small text.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/ui_input.hpp"

namespace engine {
class Text;
}

namespace cadenza {

class ShowFPS : public engine::Component {
 public:
  static constexpr double kTapGapSec = 0.5;
  static constexpr int kTapsToTurnOn = 10;

  bool IsOn() const { return on_; }
  float Fps() const { return fps_; }
  int CountedTaps() const { return taps_; }
  // A tap at `fraction` of the screen (0..1 of width and height, y up) at frame time `time_sec`.
  void OnTap(engine::Vec2 fraction, double time_sec);
  // Counts one frame of `delta_sec` while on (update() does this).
  void CountFrame(float delta_sec);

 protected:
  void awake() override;
  void update(float delta_sec) override { CountFrame(delta_sec); }
  void on_destroy() override;

 private:
  void show();
  bool on_ = false;
  int taps_ = 0;
  double last_tap_sec_ = -1.0;
  int frames_ = 0;
  float window_sec_ = 0.0f;
  float fps_ = 0.0f;
  engine::Text* label_ = nullptr;
  engine::UiInput* input_ = nullptr;
  engine::UiInput::ListenerId listener_ = 0;
};

}  // namespace cadenza
