#pragma once
// Three small effects of the play and hall screens, and a curve sampler.
//   ClickEffect     a pooled "clickEffect" shown where its element is pressed, pooled after 2 s
//   PlayingEffect   an equaliser: children swing between two heights, neighbours in opposite phase
//   ScreenVibration shakes its element's angles for a few cycles, then restores them
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/sprite.hpp"

namespace cadenza {

class ClickEffect : public engine::Component, public engine::PointerDownHandler {
 public:
  static constexpr const char* kPoolName = "clickEffect";
  static constexpr float kShow_sec = 2.0f;
  engine::Sprite sprite;        // the effect's picture when one has to be made
  engine::Vec2 size{120, 120};  // layout units
  // Makes a new effect under `parent` (default: a node "clickEffect" with an image of `sprite`).
  std::function<engine::Node&(engine::Node& parent)> make;

  void on_pointer_down(const engine::PointerEvent& e) override;
  engine::Node* current() const { return current_.get(); }

 private:
  engine::NodeRef current_;
  std::uint64_t shown_ = 0;
};

class PlayingEffect : public engine::Component {
 public:
  static constexpr float kHigh = -31.5f;
  static constexpr float kLow = -81.9f;
  static constexpr float kMove_sec = 0.5f;
  // Starts the endless swing of every child's height (size delta y).
  void Play();
  void Stop();

 private:
  bool playing_ = false;
};

class ScreenVibration : public engine::Component {
 public:
  int cycleCount = 1;
  float cycleTime = 0.2f;          // s
  bool bothDirections = true;      // sin(2πt/T) when true, sin(πt/T) when not
  bool fixedAmplitude = false;     // else the amplitude shrinks linearly per cycle
  std::array<float, 3> angles{};   // current angle offsets (x, y, z); z turns the element
  std::array<float, 3> amplitude{};

  // Type 0: (0.03, 0.03, 0); type 1: (0.1, 0, 0).
  void Restart(int type);
  // The offset for time t into the shake (zero outside it).
  std::array<float, 3> OffsetAt(float t_sec) const;

 protected:
  void update(float delta_sec) override;

 private:
  float t_ = 0.0f;
  float startRotation_ = 0.0f;
  engine::Vec2 startPosition_{};
  bool running_ = false;
};

// `segmentNum` points of the quadratic Bézier from p0 (control p1) to p2: t = 1/n, 2/n, … 1.
std::vector<engine::Vec2> GetPointPath(engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 p2, int segmentNum = 10);

}  // namespace cadenza
