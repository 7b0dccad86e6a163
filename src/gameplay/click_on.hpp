#pragma once
// Tile input and judgement. Every tile carries ClickOn: it judges taps against the decision line
// (positional, not timed: within one lane width is "perfect", anything else "great"), runs the
// hold of a long tile, notices a tile that reaches the bottom edge untapped (a miss), drives the
// first-run teaching stop, and parks the tile in the object pool once it has scrolled away.
//
// The tile's tag is its judgement state: "unSelected", "longUnSelected", "Finish".
// The controller is reached through TileHost::host; the score counter through
// PointCount::pointCount. Either may be missing (the tile then only changes its own state).
//
// Tile layout (BuildLightSlider / BuildLongSlider make it; the play screen's templates use them):
//   short "LightSlider": Image + ClickOn; children "color" (tinted), "lighteffect" (glow)
//   long  "LongSlider":  Image (body) + RectMask (off) + ClickOn; children in this order
//         "line", "point" (head), "img" (fill), "effect" (press-effect holder), "ClickImage"
//         (pressed image, the fifth child), "text" (points label), "TriggerClick" (touch area)
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class Image;
class RectTransform;
class CanvasGroup;
class RectMask;
class Text;
}  // namespace engine

namespace cadenza {

class ParticleEffect;
class TriggerClick;

inline constexpr const char* kTagUnSelected = "unSelected";
inline constexpr const char* kTagLongUnSelected = "longUnSelected";
inline constexpr const char* kTagFinish = "Finish";

class ClickOn : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  // State.
  std::string type;          // kind tag: "unSelected" or "longUnSelected"
  float startTime = -1.0f;   // s: (entry time − 2000) / 1000
  float sliderWidth = 0.0f;
  float rectHeight = 0.0f;
  float calculatePos = 0.0f;  // judgement point's height above the bottom of the play area
  float posy = 0.0f, distance = 0.0f;
  bool isVisible = false;
  bool ifVibration = true;
  bool changecolor = false, highlighteffect = false;
  bool is_miss_prefab = false;
  bool ifmiss = false;
  bool press = false, touch = false;
  float longtimeuse = 0.0f;  // s
  float timepassed = 0.0f;   // s held, counted from the press's own moment
  float addlength = 0.0f;
  float height = 0.0f;
  int32_t point = 0;
  engine::Sprite sprite;                 // own sprite, kept while the miss sprite shows
  static inline engine::Sprite miss;    // "03失误效果"

  // Parts (found by child name when the tile starts; null when absent).
  engine::Image* selfImage = nullptr;
  engine::RectTransform* selfRt = nullptr;
  engine::CanvasGroup* selfCanvasGroup = nullptr;
  engine::RectTransform* parentRT = nullptr;  // the tile field
  engine::Image* lighteffect = nullptr;
  engine::Image* img = nullptr;               // fill
  engine::RectTransform* linert = nullptr;
  engine::RectTransform* pointrt = nullptr;
  engine::Node* effect = nullptr;             // press-effect holder
  engine::Node* ClickImage = nullptr;
  engine::RectMask* mask = nullptr;
  engine::Text* text = nullptr;
  TriggerClick* triggerClick = nullptr;
  engine::RectTransform* comboCenter = nullptr;
  std::vector<ParticleEffect*> particle30, particle60, particle90;
  bool hitAnimation = false;  // the short tile's hit animation is running

  // Operations.
  void SetDecision();
  void InitSlider(float time_ms);
  void PointerDown(const engine::PointerEvent& e);
  void PointerUp(const engine::PointerEvent& e);
  void EndLong();
  void SliderMiss();
  void NewPlayerTeaching();
  void PlayParticles();
  void SetLongTime(float sec) { longtimeuse = sec; }
  // Puts the tile's own sprite back after the miss sprite.
  void RestoreSprite();

  void on_pointer_down(const engine::PointerEvent& e) override { PointerDown(e); }
  void on_pointer_up(const engine::PointerEvent& e) override { PointerUp(e); }

  // Finds the parts by child name (start does it; the spawner may call it earlier).
  void BindParts();

 protected:
  void start() override;
  void update(float delta_sec) override;

 private:
  void RecordHitError(float above_line);
  void StartHoldPoints();
  // Points for a hold of `held_sec` (one per 0.1 s), those not given yet.
  void AwardHoldPoints(double held_sec);
  // Hold time at which the fill reaches the top of the tile.
  float FullHold_sec() const;
  bool TestVisible();
  void Recycle();
  bool bound_ = false;
  int holdAwarded_ = 0;  // points given for the hold so far
  engine::Tween blink_, labelTween_, glowTween_;
};

// The long tile's larger touch area: forwards its presses and releases to the parent tile.
class TriggerClick : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  ClickOn* clickOn = nullptr;  // the parent tile (found at start)
  // Height = h + 300 (150 below the tile, 150 above); width the lane width.
  void SetSelfTriggerHeight(float h);
  void on_pointer_down(const engine::PointerEvent& e) override;
  void on_pointer_up(const engine::PointerEvent& e) override;

 protected:
  void start() override;
};

// A bonus coin: a tap collects it once; its child "fly" flies to the coin counter.
class CoinClickOn : public engine::Component, public engine::PointerDownHandler {
 public:
  bool collected = false;
  void on_pointer_down(const engine::PointerEvent& e) override;
};

// The revive panel's tile: a tap is handed to the controller's revive step.
class MissClickOn : public engine::Component, public engine::PointerDownHandler {
 public:
  void on_pointer_down(const engine::PointerEvent& e) override;
};

// No behaviour (a marker on the start control).
class PlayClick : public engine::Component {};

// Tile layouts with every part ClickOn looks for; sizes follow the lane width.
engine::Node& BuildLightSlider(engine::Node& parent, float sliderWidth);
engine::Node& BuildLongSlider(engine::Node& parent, float sliderWidth, float length);

}  // namespace cadenza
