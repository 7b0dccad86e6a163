#pragma once
// The autoplay bot, for demos, tests and benchmarks. It plays through the UI input queue like a
// player's fingers: it taps the start control, presses each tile when its judgement point
// reaches the decision line ("perfect") or a little over one lane width above it ("great"),
// holds long tiles until they fill, taps the bonus coins, and can leave every n-th tile alone so
// that lives, the revive and the game over can be driven. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"

namespace engine {
class UiInput;
}

namespace cadenza {

class AutoPlay : public engine::Component {
 public:
  enum class Mode { Perfect, Great };
  Mode mode = Mode::Perfect;
  int missEvery = 0;        // > 0: every n-th tile is left to fall
  float missFrom = 0.0f;    // misses only once song clock / clip length reaches this
  bool takeRevive = true;   // tap the revive panel's tile when it shows
  bool tapCoins = true;
  bool pressStart = true;   // tap the start control once the song has loaded
  bool dismissOverlay = true;  // tap the first-run overlay away

  // What the bot did (for tests and the play command).
  int pressed = 0;
  int skipped = 0;
  int coinsTapped = 0;
  int revivesTapped = 0;

 protected:
  void update(float delta_sec) override;

 private:
  struct Hold {
    engine::NodeRef tile;
    int pointer = 0;
    bool seenPress = false;
    int frames = 0;
  };
  void Tap(engine::Vec2 canvas_point);
  int Down(engine::Vec2 canvas_point);
  double Seen() const;  // frame time of the field the bot looks at
  engine::UiInput* Input() const;
  std::vector<Hold> holds_;
  std::vector<engine::NodeRef> decided_;  // tiles pressed or left alone already
  std::vector<engine::NodeRef> coinsDone_;
  int seen_ = 0;
  bool startTapped_ = false;
  bool resumeTapped_ = false;
};

}  // namespace cadenza
