/*
 * Turns ratings and points into totals, and mirrors them on whichever display parts are present.
 * `addPoint` passes the rating to `EffectChange`, which updates the counts and combo and runs the
 * flashes, then adds the points; long tiles use `addLongPoint` and `endLongPoint`, which give no
 * rating. Without a tween manager, size and colour changes land on their end values at once and
 * pulses are left out. On destruction the totals are copied into the static fields, where they
 * outlive the counter.
 */
#include "src/gameplay/point_count.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/gameplay/evaluation_change.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/particle_effect.hpp"
#include "src/gameplay/star_line.hpp"
#include "src/gameplay/tile_host.hpp"

namespace cadenza {

namespace {
bool Tweening() { return engine::TweenManager::current() != nullptr; }

// An int-valued tween of a text's size (font size or best-fit maximum), from its value when the
// tween starts (so it can follow another in a sequence).
engine::Tween TweenInt(engine::Text& t, int engine::Text::*field, int to, float sec) {
  // The getter and setter keep a raw pointer to the text, so the tween is bound to the text's
  // node. The tween works in floats and the setter rounds to the nearest integer, so 94.7 is
  // stored as 95.
  engine::Text* p = &t;
  engine::TweenValue target;
  target.v[0] = static_cast<float>(to);
  return engine::TweenManager::current()
      ->to([p, field] {
             engine::TweenValue v;
             v.v[0] = static_cast<float>(p->*field);
             return v;
           },
           [p, field](const engine::TweenValue& v) { p->*field = static_cast<int>(std::lround(v.v[0])); },
           target, 1, sec)
      .set_bound(t.node());
}
}  // namespace

void PointCount::awake() {
  pointCount = this;
  point = 0;
  coin = 0;
  coinFontSize = 0;
  // Clears the previous song's totals; this song's are written by `HandOver`.
  LastPoint = LastCoin = LastPerfectCount = LastGreatCount = LastMissCount = LastMaxCombo = 0;
  LastHitErrors.Clear();
}

void PointCount::start() {
  if (engine::Engine::exists()) {
    if (engine::Node* pe = engine::Engine::get().scene().find("PerfectEffect")) {
      perfectEffect = pe->ref();
      // A holder already set by the builder is kept; the lookup by name only fills a gap.
      if (!perfectSpEffect) perfectSpEffect = pe->find("perfect特效");
    }
  }
  if (evaluation) evaluation->set_active(false);
  if (perfectEffect) perfectEffect->set_active(false);
  if_open_animator = false;
}

void PointCount::on_destroy() {
  // The totals are copied while the counter's fields are still alive, and the registration is
  // dropped only if no other counter has replaced it.
  HandOver();
  if (pointCount == this) pointCount = nullptr;
}

void PointCount::HandOver() const {
  LastPoint = point;
  LastCoin = coin;
  LastPerfectCount = perfectCount;
  LastGreatCount = greatCount;
  LastMissCount = missCount;
  LastMaxCombo = maxCombo;
  LastHitErrors = hitErrors;
}

// Overwrites the total and label only; no rating is counted and the star line is not moved.
void PointCount::SetPoint(int32_t p) {
  point = p;
  if (text) text->text = std::to_string(point);
}

void PointCount::addPoint(int32_t points, std::string_view rating) {
  EffectChange(rating);
  point += points;
  if (starLine) starLine->moveLine(point);
  if (text) text->text = std::to_string(point);
}

// Each call of a hold aims at the same size, 90 + 20 = 110 by default, so repeated calls do not
// make the label grow further. The earlier tween is killed first, because two tweens would fight
// over the font size.
void PointCount::addLongPoint(int32_t points) {
  point += points;
  if (starLine) starLine->moveLine(point);
  if (!text) return;
  text->text = std::to_string(point);
  if (Tweening()) {
    tw2.kill();
    tw2 = TweenInt(*text, &engine::Text::font_size, fontSize + extraFontSize, 0.1f);
  } else {
    text->font_size = fontSize + extraFontSize;
  }
}

void PointCount::endLongPoint() {
  if (!text) return;
  if (Tweening()) {
    tw2.kill();
    tw2 = TweenInt(*text, &engine::Text::font_size, 90, 0.1f);
  } else {
    text->font_size = 90;
  }
}

// Stands in for restarting an animation clip: a short scale pulse.
void PointCount::Pulse(engine::Node* n) {
  if (!n || !Tweening()) return;
  // Finishing the running pulse puts the scale back at rest before it is read as `base`. Otherwise
  // quick hits would build on each other: 1.2, then 1.44, and so on. Reading the base from the
  // node also keeps the fitting scale set by `SetImage`: 0.8 jumps to 0.96 and settles at 0.8.
  engine::TweenManager::current()->kill_bound_to(*n, true);
  auto& rt = engine::rect_transform_of(*n);
  engine::Vec2 base = rt.scale();
  if (base.x == 0 || base.y == 0) base = {1, 1};
  rt.set_scale(base * 1.2f);
  engine::tween_scale(rt, base, 0.15f);
}

// Kills the flashes without finishing them, so the line fades and shrinks from wherever it had got
// to. The decision line keeps its width; only the height goes to `LineMinValue`.
void PointCount::ResetLine() {
  lineTween.kill();
  lineSizeTween.kill();
  if (perfectLine) {
    if (Tweening())
      lineTween = engine::tween_alpha(*perfectLine, 0.0f, 0.1f);
    else
      perfectLine->color.a = 0.0f;
  }
  if (decisionLineImage) {
    auto& rt = decisionLineImage->rect_transform();
    engine::Vec2 to{rt.size_delta().x, LineMinValue};
    if (Tweening())
      lineSizeTween = engine::tween_size(rt, to, 0.1f);
    else
      rt.set_size_delta(to);
  }
}

void PointCount::EffectChange(std::string_view rating) {
  // 1. The display comes on with the first rating.
  if (evaluation) evaluation->set_active(true);
  if_open_animator = true;

  if (rating == "perfect") {
    if (evaluationImg) {
      evaluationImg->sprite = perfect;
      evaluationImg->set_native_size();
    }
    if (perfectEffect) perfectEffect->set_active(true);
    if (ComboText) ComboText->text = fmt::format("X{}", combo);
    Pulse(evaluation);
    if (ComboText) Pulse(&ComboText->node());
    // `combo` is still the value before this hit, so these extra pulses begin with the second
    // perfect in a row and the combo particles with the 31st.
    if (combo > 1) {
      if (perfectEffect) Pulse(perfectEffect.get());
      if (perfectSpEffect && perfectSpEffect->child_count() > 0) Pulse(perfectSpEffect->child(0));
      if (combo > 30 && particles) {
        particles->SetComboParticleColor(combo);
        if (particles->upParticle) particles->upParticle->Play();
        if (particles->downParticle) particles->downParticle->Play();
      }
    }
    if (ifPerfectLine) {
      // Finishing a yoyo of two loops returns it to its starting value. Starting a new flash from
      // a half-lit line would make that brightness the one it comes back to.
      lineTween.kill(true);
      lineSizeTween.kill(true);
      if (perfectLine) {
        if (Tweening())
          lineTween = engine::tween_alpha(*perfectLine, AlphaMaxValue, 0.2f).set_loops(2, engine::LoopType::Yoyo);
      }
      if (decisionLineImage) {
        auto& rt = decisionLineImage->rect_transform();
        float w = TileHost::host && TileHost::host->width > 0 ? TileHost::host->width : rt.size_delta().x;
        if (Tweening()) {
          rt.set_size_delta({w, LineMinValue});
          lineSizeTween = engine::tween_size(rt, {w, LineMaxValue}, 0.2f).set_loops(2, engine::LoopType::Yoyo);
        }
      }
      if (lineEffect1) lineEffect1->Play();
    }
    // `combo` starts at 1 and is one ahead of the run. Three perfects show X1, X2, X3 and leave
    // `combo` at 4 and `maxCombo` at 3; a great or miss then sets `combo` back to 1 and `maxCombo`
    // stays.
    combo += 1;
    perfectCount += 1;
    maxCombo = std::max(maxCombo, combo - 1);
  } else if (rating == "great") {
    ResetLine();
    Pulse(evaluation);
    if (ComboText) Pulse(&ComboText->node());
    if (evaluationImg) {
      evaluationImg->sprite = great;
      evaluationImg->set_native_size();
    }
    if (perfectEffect) perfectEffect->set_active(false);
    greatCount += 1;
    combo = 1;
  } else if (rating == "miss") {
    ResetLine();
    Pulse(evaluation);
    if (evaluationImg) {
      evaluationImg->sprite = miss;
      evaluationImg->set_native_size();
    }
    if (perfectEffect) perfectEffect->set_active(false);
    missCount += 1;
    combo = 1;
  }
}

// The coins count even without a label. The old pulse must be finished before any size is read, or
// a swollen size could be taken for the resting one.
void PointCount::addCoin(int32_t count) {
  coin += count;
  coinTweener.kill(true);  // finish the previous pulse
  if (!coinText) return;
  if (coinFontSize == 0 && coinTextMaxSize == 0) coinTextMaxSize = coinText->best_fit_max;
  const std::string value = std::to_string(coin);
  engine::Text* label = coinText;
  auto pulse = [&](int engine::Text::*field, int rest) {
    // The product is truncated: a resting size of 40 swells to 50 (50.8 cut).
    int big = static_cast<int>(1.27 * rest);
    if (!Tweening()) {
      label->text = value;
      label->*field = rest;
      return;
    }
    engine::Sequence s = engine::TweenManager::current()->sequence();
    // Swells for 0.1 s, changes the number at the peak, then shrinks for 0.1 s. The callback holds
    // its own copy of `value`, since it runs after `addCoin` has returned.
    s.append(TweenInt(*label, field, big, 0.1f))
        .append_callback([label, value] { label->text = value; })
        .append(TweenInt(*label, field, rest, 0.1f));
    s.set_bound(label->node());
    coinTweener = s;
  };
  // Picks the field to animate: the best-fit maximum when best fit is on and that maximum is at
  // its remembered resting value, otherwise the font size, whose resting value is remembered on
  // first use.
  if (coinText->best_fit && coinText->best_fit_max == coinTextMaxSize) {
    pulse(&engine::Text::best_fit_max, coinTextMaxSize);
  } else {
    if (coinFontSize == 0) coinFontSize = coinText->font_size;
    pulse(&engine::Text::font_size, coinFontSize);
  }
}

// The sprites are static, so ratings shown from now on use the new skin. The old effect children
// are destroyed and one new effect is built from the record.
void PointCount::SetImage(const SkinInfo* record) {
  const SkinInfo& rec = record ? *record : CurrentSkin::Skin;
  perfect = rec.perfect;
  great = rec.great;
  miss = rec.miss;
  if (perfectSpEffect) {
    for (std::size_t i = 0; i < perfectSpEffect->child_count(); ++i) perfectSpEffect->child(i)->destroy();
    engine::Node& fx = perfectSpEffect->add_child("perfect特效");
    auto& im = fx.add_component<engine::Image>(rec.perfectEffect);
    im.raycast_target = false;
    im.set_native_size();
    fx.add_component<EvaluationChange>();
  }
  if (rec.SkinName != SkinNameEnum::羽音 && EvaluationChange::Instance)
    EvaluationChange::Instance->EffectChange(rec.SkinName);
  float w = TileHost::host && TileHost::host->width > 0 ? TileHost::host->width : 1080.0f;
  float h = TileHost::host && TileHost::host->height > 0 ? TileHost::host->height : 2340.0f;
  // One factor for both axes keeps the proportions, and the cap of 1 means the display shrinks on
  // small areas but is never enlarged. An area of 720 × 1600 gives min(0.667, 0.678, 1) = 0.667.
  float a = std::min({w / 1080.0f, h / 2359.0f, 1.0f});
  if (perfectEffect) engine::rect_transform_of(*perfectEffect.get()).set_scale({a, a});
  if (evaluation) engine::rect_transform_of(*evaluation).set_scale({a, a});
}

}  // namespace cadenza
