#pragma once
// The play screen's score counter: points, perfect/great/miss counts, the perfect streak (combo),
// the coins of the song, the rating display, and the hand-over of a finished song's totals to the
// results screen through the class-wide Last… fields (written when the counter goes).
//
// The arithmetic needs no display: every display part may be null. When the play screen starts
// the counter registers itself in `pointCount`, looks up "PerfectEffect" (child "perfect特效"),
// zeroes its totals and the Last… fields and hides the rating display until the first rating.
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/sprite.hpp"
#include "src/gameplay/hit_errors.hpp"
#include "src/skins/skin_info.hpp"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace cadenza {

class StarLine;
class ParticleEffect;
class MusicParticleManager;

class PointCount : public engine::Component {
 public:
  static inline PointCount* pointCount = nullptr;

  // Totals of the song just finished, for the results screen.
  static inline int32_t LastPoint = 0;
  static inline int32_t LastCoin = 0;
  static inline int32_t LastPerfectCount = 0;
  static inline int32_t LastGreatCount = 0;
  static inline int32_t LastMissCount = 0;
  static inline int32_t LastMaxCombo = 0;
  static inline HitErrors LastHitErrors;
  // The scene object "PerfectEffect" and the rating sprites of the current skin.
  static inline engine::NodeRef perfectEffect;
  static inline engine::Sprite perfect, great, miss;

  // Score state.
  int32_t point = 0;
  int32_t coin = 0;
  int32_t combo = 1;  // shown as "X" + combo on a perfect, then incremented
  int32_t perfectCount = 0, greatCount = 0, missCount = 0;
  int32_t maxCombo = 0;  // the longest run of perfects
  HitErrors hitErrors;   // every tap's timing error (the tiles add them)
  int32_t Combo() const { return combo; }

  // Display settings.
  bool ifPerfectLine = false;
  int32_t fontSize = 90, extraFontSize = 20;
  int32_t coinFontSize = 0, coinTextMaxSize = 0;
  float LineMaxValue = 4.0f, LineMinValue = 4.0f;  // decision line height flashed / at rest
  float AlphaMaxValue = 0.4f;                      // perfect line opacity when flashed
  ParticleEffect* lineEffect1 = nullptr;

  // Display parts (null when absent).
  engine::Text* text = nullptr;          // score label
  engine::Node* evaluation = nullptr;    // rating display
  engine::Image* evaluationImg = nullptr;
  engine::Text* ComboText = nullptr;
  engine::Text* coinText = nullptr;
  engine::Node* perfectSpEffect = nullptr;  // holder of the skin's perfect effect
  engine::Image* perfectLine = nullptr;
  engine::Image* decisionLineImage = nullptr;
  StarLine* starLine = nullptr;
  MusicParticleManager* particles = nullptr;  // up/down and combo particles
  bool if_open_animator = false;             // the rating display has been switched on

  // Scoring (Part of the tap rules: short 10/5, long 5/1 + 1 per 0.1 s held).
  void addPoint(int32_t points, std::string_view rating);
  void addLongPoint(int32_t points);
  void endLongPoint();
  // "perfect", "great" or "miss"; any other text only shows the display.
  void EffectChange(std::string_view rating);
  void addCoin(int32_t count);
  void SetPoint(int32_t p);
  int32_t getPoint() const { return point; }
  int32_t getCoin() const { return coin; }

  // Takes the rating sprites and perfect effect of `record` (null: the current skin record).
  void SetImage(const SkinInfo* record = nullptr);

  // Copies the totals into the Last… fields (also done when the counter goes).
  void HandOver() const;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  void ResetLine();
  void Pulse(engine::Node* n);
  engine::Tween tw, tw2, coinTweener, lineTween, lineSizeTween;
};

}  // namespace cadenza
