/*
 * Applies one skin's row of colours and limits to the play screen, then picks one of three
 * background variants from it. SetParticleColor copies the row into the per-variant arrays, and
 * SetSideColor and ActivateClimax read those arrays, so the skin has to be set first and the
 * variant after it. Both setters also push line settings into the point counter. Objects that are
 * absent are skipped, so a partly built screen still works.
 */
#include "src/gameplay/music_particle_manager.hpp"

#include <spdlog/spdlog.h>

#include <cctype>

#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/audio_visualization_2d.hpp"
#include "src/gameplay/particle_effect.hpp"
#include "src/gameplay/point_count.hpp"

namespace cadenza {

// Each pair of hex digits becomes one channel as value / 255, so "C8" gives 200 / 255, about 0.78.
// A wrong length, a missing '#' or a non-hex digit yields nothing.
std::optional<engine::Color> ParseHtmlColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Alpha stays at 1 when the text has only six digits, because the loop then fills three
  // channels.
  float v[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = hex(text[1 + 2 * i]), lo = hex(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return engine::Color{v[0], v[1], v[2], v[3]};
}

const std::array<SkinParticleRow, 4> SkinParticleTable{{
    {SkinNameEnum::默认皮肤, 4, "#FFF100C8", "#FF2D00C8", {"#FF56EE", "#FFFBCD", "#FFEB3D"}, {188, 101, 103},
     4, 4, false, {0.4f, 0.4f, 0.4f}, {"#FFFFFF", "#FFFFFF", "#FFFFFF"}, "Font/cangeryumo", false},
    {SkinNameEnum::电玩城, 4, "#D500FFC8", "#FFDB00C8", {"#FF00AF", "#00BC82", "#A700FF"}, {114, 120, 125},
     36, 4, false, {0.5f, 0.4f, 0.74f}, {"#FF36B6", "#00FF38", "#9736ff"}, "Font/EleSkinText", true},
    {SkinNameEnum::青蛙王子, 4, "#FFFFFFC8", "#FFF600", {"#6DFFCC", "#FFBA75", "#00F3FF"}, {83, 188, 138},
     36, 4, false, {0.4f, 0.4f, 0.4f}, {"#02d8c1", "#e3c39c", "#11c9e0"}, "Font/cangeryumo", false},
    {SkinNameEnum::羽音, 15, "#FFFFFFC8", "#FF5D00C8", {"#FF7600", "#FFDA09", "#FF5800"}, {120, 96, 134},
     35, 15, true, {0.4f, 0.4f, 0.4f}, {"#cb901f", "#cb901f", "#cb901f"}, "Font/cangeryumo", false},
}};

// A skin without a row gets the first row, so callers always have valid values.
const SkinParticleRow& SkinParticleRowFor(SkinNameEnum skin) {
  for (auto& row : SkinParticleTable)
    if (row.skin == skin) return row;
  return SkinParticleTable[0];
}

namespace {
// A malformed colour is logged and shown as white rather than stopping the skin change.
engine::Color Html(std::string_view s) {
  auto c = ParseHtmlColor(s);
  if (!c) spdlog::error("颜色格式错误: {}", s);
  return c.value_or(engine::Color::white());
}
bool Tweening() { return engine::TweenManager::current() != nullptr; }
}  // namespace

PointCount* MusicParticleManager::Counter() const { return pointCount ? pointCount : PointCount::pointCount; }

void MusicParticleManager::SetParticleColor(SkinNameEnum skin) {
  const SkinParticleRow& row = SkinParticleRowFor(skin);
  // Taken from the row, not the argument, so a skin that fell back to the first row is remembered
  // as that row's skin.
  nowSkinName = row.skin;
  if (decisionLineImage) {
    auto& rt = decisionLineImage->rect_transform();
    rt.set_size_delta({rt.size_delta().x, row.lineHeight});
  }
  for (ParticleEffect* p : {leftParticle, rightParticle})
    if (p) p->SetStartColor(Html(row.particleA), Html(row.particleB));
  for (int i = 0; i < 3; ++i) {
    colorValue[i] = Html(row.sideColors[i]);
    maxAlphaValue[i] = row.sideAlphas[i];
    SkinLineAlphaMaxValue[i] = row.perfectLineAlpha[i];
    SkinLineColor[i] = Html(row.perfectLineColors[i]);
  }
  if (PointCount* pc = Counter()) {
    pc->LineMaxValue = row.LineMaxValue;
    pc->LineMinValue = row.LineMinValue;
    pc->lineEffect1 = row.spLineEffect ? spParticle : normalParticle;
  }
  if (comboText) {
    comboText->font = std::string(row.comboFont);
    comboText->outline_width = row.comboOutline ? 2.0f : 0.0f;
  }
}

void MusicParticleManager::SetSideColor(int v) {
  if (v < 1 || v > 3) {
    spdlog::error("背景序号 {} 超出 1-3", v);
    return;
  }
  index = v - 1;
  // Table alphas run from 0 to 255 while Color wants 0 to 1; 188 becomes about 0.74.
  const engine::Color c = colorValue[index].with_alpha(static_cast<float>(maxAlphaValue[index]) / 255.0f);
  if (audioVisualization) {
    for (engine::Image* bar : audioVisualization->_uiList) {
      if (!bar) continue;
      // Under the default skin the bars turn white for variant 1 and keep their present colour for
      // variants 2 and 3.
      if (nowSkinName != SkinNameEnum::默认皮肤)
        bar->color = c;
      else if (index == 0)
        bar->color = engine::Color::white();
    }
  }
  // Only the hue is set here; the lights stay invisible until ActivateClimax raises their alpha.
  for (engine::Image* side : {Left, Right})
    if (side) side->color = c.with_alpha(0.0f);
  if (PointCount* pc = Counter()) {
    pc->AlphaMaxValue = SkinLineAlphaMaxValue[index];
    if (pc->perfectLine) pc->perfectLine->color = SkinLineColor[index].with_alpha(0.0f);
  }
  if (perfectLine) perfectLine->color = SkinLineColor[index].with_alpha(0.0f);
}

// The bounds are exclusive: a combo of 60 still has the lowest colours, 61 to 90 the middle ones,
// and 91 upwards the highest.
void MusicParticleManager::SetComboParticleColor(int combo) {
  std::string_view a, b, side;
  if (combo > 90)
    a = "#FFA100", b = "#FF3400", side = "#FF9C12";
  else if (combo > 60)
    a = "#FFFF50", b = "#FF00F4", side = "#FF40D9";
  else
    a = "#00F0FF", b = "#0064FF", side = "#FFF164";
  for (ParticleEffect* p : {upParticle, downParticle})
    if (p) p->SetStartColor(Html(a), Html(b));
  for (ParticleEffect* p : {side1Particle, side2Particle})
    if (p) p->SetStartColor(Html(side));
}

void MusicParticleManager::ActivateClimax(bool active) {
  // The climax group fades only when the state changes, whereas the side flash further down runs
  // on every call with active true.
  if (activeStatus != active) {
    activeStatus = active;
    if (climaxEffect) {
      engine::CanvasGroup* group = climaxEffect;
      engine::Node* obj = &group->node();
      // The node is switched on before fading in so the fade can be seen; when fading out it is
      // switched off only once the tween completes.
      if (active) obj->set_active(true);
      if (Tweening()) {
        // The tween is bound to the group's node, so it never completes after the node is gone;
        // a raw pointer keeps the callback small enough to be stored without allocating.
        engine::tween_alpha(*group, active ? 1.0f : 0.0f, 0.5f).on_complete([obj, active] { obj->set_active(active); });
      } else {
        group->alpha = active ? 1.0f : 0.0f;
        group->node().set_active(active);
      }
    }
  }
  if (!activeStatus) return;
  if (audioVisualization) audioVisualization->GetNow();
  const float peak = static_cast<float>(maxAlphaValue[index]) / 255.0f;
  for (engine::Image* side : {Left, Right}) {
    if (!side || !Tweening()) continue;
    // A flash still running from an earlier call would compete for the same alpha. Starting again
    // from 0 also makes 0 the value the there-and-back tween returns to.
    engine::TweenManager::current()->kill_bound_to(side->node());
    side->color.a = 0.0f;
    // Up and back down as one there-and-back tween: a sequence would allocate its item list.
    engine::tween_alpha(*side, peak, 0.25f).set_ease(engine::Ease::Linear).set_loops(2, engine::LoopType::Yoyo);
  }
}

}  // namespace cadenza
