#pragma once
// Particles, side lights and the climax effect of the play screen, coloured per skin and per
// background variant. The per-skin values live in one table (SkinParticleTable).
// Main thread only.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"
#include "src/skins/skin_info.hpp"

namespace engine {
class Image;
class CanvasGroup;
class Text;
}  // namespace engine

namespace cadenza {

class ParticleEffect;
class AudioVisualization2D;
class PointCount;

// "#RRGGBB" or "#RRGGBBAA" to a colour; nothing for anything else.
std::optional<engine::Color> ParseHtmlColor(std::string_view text);

struct SkinParticleRow {
  SkinNameEnum skin;
  float lineHeight;                       // decision line at rest
  std::string_view particleA, particleB;  // left/right particles, random between
  std::array<std::string_view, 3> sideColors;
  std::array<int, 3> sideAlphas;          // 0 to 255
  float LineMaxValue, LineMinValue;
  bool spLineEffect;                      // lineEffect1 = spParticle (else normalParticle)
  std::array<float, 3> perfectLineAlpha;
  std::array<std::string_view, 3> perfectLineColors;
  std::string_view comboFont;
  bool comboOutline;
};

// One row per skin, in SkinNameEnum order.
extern const std::array<SkinParticleRow, 4> SkinParticleTable;
const SkinParticleRow& SkinParticleRowFor(SkinNameEnum skin);

class MusicParticleManager : public engine::Component {
 public:
  ParticleEffect *leftParticle = nullptr, *rightParticle = nullptr, *upParticle = nullptr,
                 *downParticle = nullptr, *side1Particle = nullptr, *side2Particle = nullptr,
                 *normalParticle = nullptr, *spParticle = nullptr, *Ray = nullptr;
  engine::Image* Left = nullptr;   // side lights
  engine::Image* Right = nullptr;
  AudioVisualization2D* audioVisualization = nullptr;
  engine::CanvasGroup* climaxEffect = nullptr;
  // Parts of the play screen that the skin colours (null when absent).
  engine::Image* decisionLineImage = nullptr;
  engine::Image* perfectLine = nullptr;
  engine::Text* comboText = nullptr;
  PointCount* pointCount = nullptr;  // null: PointCount::pointCount

  std::array<int, 3> maxAlphaValue{};          // 0 to 255
  std::array<engine::Color, 3> colorValue{};
  std::array<float, 3> SkinLineAlphaMaxValue{};
  std::array<engine::Color, 3> SkinLineColor{};
  bool activeStatus = false;
  int index = 0;  // variant, 0-based
  SkinNameEnum nowSkinName = SkinNameEnum::默认皮肤;

  void SetParticleColor(SkinNameEnum skin);
  void SetSideColor(int v);  // 1 to 3
  void SetComboParticleColor(int combo);
  void ActivateClimax(bool active);

 private:
  PointCount* Counter() const;
};

}  // namespace cadenza
