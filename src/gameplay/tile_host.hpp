#pragma once
// What the tiles (ClickOn, CoinClickOn, MissClickOn) need from the play session controller.
// The controller (Sliders) derives from TileHost and registers itself in TileHost::host when its
// screen starts (and clears it when it goes), so tiles and tests need no full play screen.
//
// Geometry: layout units of the play area. The tile field (`top`) must be anchored at the bottom
// of the play area, so its anchored y is the height of its origin above the bottom edge; a
// tile's judgement height is its local y in the field plus that.
// Main thread only.
#include <functional>
#include <string>

#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"

namespace engine {
class RectTransform;
}

namespace cadenza {

class ClickOn;
class ChangeColor;
class MusicParticleManager;

class TileHost {
 public:
  virtual ~TileHost() = default;
  static inline TileHost* host = nullptr;

  // Geometry.
  float width = 0.0f;
  float height = 0.0f;
  float sliderWidth = 0.0f;
  float sliderHeight = 0.0f;
  float decisionLineHeight = 0.0f;

  // Play state.
  int life = 3;
  bool if_miss = false;            // play stopped: taps on tiles are ignored
  bool if_continue = false;        // a resume is armed on the marked tile
  bool IfStopByNewplayer = false;  // the current stop is a teaching stop
  // Tile field motion, so a tap is judged at its own moment rather than the frame's: while
  // `fieldMoving`, the field goes down at `fieldSpeed` units per second and stands where it was at
  // frame time `fieldTime_sec` (the controller sets these after each frame's animation).
  bool fieldMoving = false;
  float fieldSpeed = 0.0f;
  double fieldTime_sec = 0.0;
  // Seconds from the field's drawn moment to an event at frame time `event_sec` (positive: the
  // event came after it, the field was lower then). Zero while the field stands, and for an event
  // whose time is more than a quarter second off (one that carries no real time).
  double FieldLag(double event_sec) const {
    const double lag = event_sec - fieldTime_sec;
    return fieldMoving && lag > -0.25 && lag < 0.25 ? lag : 0.0;
  }

  // The player's visual offset: the field is drawn this far ahead of the play's time, so a tap is
  // judged this much later along the field than where it was drawn.
  float visualLead_sec = 0.0f;
  // Units the tile had still to travel, at the tap, past where it was drawn: the field's travel
  // between its drawn moment and the tap, less the visual lead.
  float JudgedTravel(double event_sec) const {
    return fieldMoving ? fieldSpeed * static_cast<float>(FieldLag(event_sec) - visualLead_sec) : 0.0f;
  }

  // Switches read from the configuration centre when the screen starts.
  bool isNewPlayer = false;
  bool isVibration = true;

  // Elements (null when the screen has none).
  engine::RectTransform* top = nullptr;            // the tile field
  engine::RectTransform* FingerTransform = nullptr;  // first-run finger pointer
  engine::NodeRef newPlayerLeading;                // shown after a teaching slide
  engine::RectTransform* coinIconPosition = nullptr;  // where collected coins fly
  ChangeColor* changeColor = nullptr;
  MusicParticleManager* musicParticleManager = nullptr;

  // Operations of the controller.
  // Stops play and slides the field so the tile at field height −posy stands on the decision
  // line; `action` runs when a teaching slide arrives.
  virtual void Miss(float posy, const std::string& unused, std::function<void()> action) = 0;
  virtual void LoseLife() = 0;
  virtual void OnPlaying(float continueTime) = 0;
  // The revive-or-game-over step after the blink of a fatal miss (`tile` is the marked tile;
  // call tile.RestoreSprite() before offering the revive).
  virtual void AfterMissBlink(ClickOn& tile) = 0;
  // A tap on the revive panel's tile.
  virtual void ReviveTileTapped() = 0;

  // Animations of the play screen.
  virtual void FingerAnimTrigger(const std::string& trigger) = 0;  // "LongSlider", "LightSlider", "Reset"
  virtual void PlayCountDown() = 0;            // both resume countdowns (CountDownObj 0 and 1)
  virtual bool CountDownPlaying() const = 0;   // the first countdown animation is running
};

}  // namespace cadenza
