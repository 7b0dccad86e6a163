/*
 * Runs a tile from spawn to pool: InitSlider resets it, update follows its height over the screen
 * bottom, PointerDown judges the press, and Recycle hands it back. The node tag carries the state:
 * kTagLongUnSelected or kTagUnSelected while it waits, kTagFinish once pressed or missed, and a
 * finished tile is neither judged nor missed again. Long tiles then fill in update until the
 * release or the top ends the hold in EndLong. An untouched tile goes to SliderMiss, which stops
 * play through TileHost on the last life. The touch, coin and revive handlers and the two tile
 * layouts follow.
 */
#include "src/gameplay/click_on.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/assets/image_info.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/audio/sound_manager.hpp"
#include "src/gameplay/change_color.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/particle_effect.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/tile_host.hpp"
#include "src/core/object_pool.hpp"

namespace cadenza {

namespace {

// Without a tween manager the callers set the end state directly or skip the effect.
bool Tweening() { return engine::TweenManager::current() != nullptr; }

// Effects play only through a sound manager that exists; a tile never creates one.
void PlayOneShot(EnumSoundName sound, float volume) {
  if (!engine::Engine::exists()) return;
  if (auto* sm = engine::Engine::get().find_component<SoundManager>()) sm->PlayOneShot(sound, volume, 0.0f);
}

engine::Sprite MissSprite() {
  const char* address = "03失误效果";
  engine::Sprite s;
  s.texture = std::string("pkg:") + address;
  if (engine::Assets::exists()) {
    if (const auto* entry = engine::Assets::get().pack().find_package(address)) {
      if (auto info = engine::image_info_file(entry->file))
        return engine::Sprite::whole(s.texture, static_cast<float>(info->width), static_cast<float>(info->height));
    }
    spdlog::warn("找不到失误图片 {}", address);
  }
  return s;
}

engine::Node* Child(engine::Node& n, std::string_view name) {
  for (std::size_t i = 0; i < n.child_count(); ++i)
    if (n.child(i)->name() == name) return n.child(i);
  return nullptr;
}

int CurrentCombo() { return PointCount::pointCount ? PointCount::pointCount->combo : 1; }

}  // namespace

// --- parts and set-up ------------------------------------------------------------------------

void ClickOn::BindParts() {
  // start, InitSlider and PointerDown all come through here, so whichever runs first does the
  // lookup; children added afterwards are not picked up.
  if (bound_) return;
  bound_ = true;
  engine::Node& n = node();
  selfRt = &engine::rect_transform_of(n);
  selfImage = n.get_component<engine::Image>();
  selfCanvasGroup = n.get_component<engine::CanvasGroup>();
  if (!selfCanvasGroup) selfCanvasGroup = &n.add_component<engine::CanvasGroup>();
  mask = n.get_component<engine::RectMask>();
  if (type.empty()) type = n.tag();
  if (auto* c = Child(n, "lighteffect")) lighteffect = c->get_component<engine::Image>();
  if (auto* c = Child(n, "img")) img = c->get_component<engine::Image>();
  if (auto* c = Child(n, "line")) linert = &engine::rect_transform_of(*c);
  if (auto* c = Child(n, "point")) pointrt = &engine::rect_transform_of(*c);
  effect = Child(n, "effect");
  ClickImage = Child(n, "ClickImage");
  if (!ClickImage && type == kTagLongUnSelected && n.child_count() >= 5) ClickImage = n.child(4);
  if (auto* c = Child(n, "text")) text = c->get_component<engine::Text>();
  if (auto* c = Child(n, "TriggerClick")) triggerClick = c->get_component<TriggerClick>();
  if (rectHeight == 0.0f) rectHeight = selfRt->size().y;
}

void ClickOn::start() {
  BindParts();
  if (TileHost* host = TileHost::host) ifVibration = host->isVibration;
}

void ClickOn::SetDecision() {
  if (sliderWidth == 0.0f && TileHost::host) sliderWidth = TileHost::host->sliderWidth;
}

void ClickOn::InitSlider(float time_ms) {
  BindParts();
  TileHost* host = TileHost::host;
  // Two seconds before the chart time, in seconds: 5000 ms gives 3.0. The resume tap passes this
  // value to OnPlaying.
  startTime = (time_ms - 2000.0f) / 1000.0f;
  // A pooled tile still carries its last run, such as the dimmed alpha, finished tag, filled image
  // and miss flags. They are put back here before the tile is used again.
  selfCanvasGroup->alpha = 1.0f;
  is_miss_prefab = false;
  ifmiss = false;
  parentRT = host && host->top ? host->top : selfRt->parent_rect_transform();
  if (host) ifVibration = host->isVibration;

  if (type == kTagLongUnSelected) {
    node().set_tag(kTagLongUnSelected);
    addlength = 0.0f;
    press = false;
    holdAwarded_ = 0;
    touch = false;
    if (effect) {
      effect->set_active(false);
      engine::rect_transform_of(*effect).set_anchored_position({0.0f, 0.0f});
    }
    if (img) {
      auto& rt = img->rect_transform();
      rt.set_size_delta({rt.size_delta().x, 0.0f});
      img->node().set_active(false);
    }
    if (ClickImage) ClickImage->set_active(false);
    if (linert) {
      // The line runs from one lane width above the bottom to one below the top, as
      // BuildLongSlider lays it out; the point starts at its lower end.
      linert->set_offset_min({linert->offset_min().x, sliderWidth});
      linert->set_offset_max({linert->offset_max().x, -sliderWidth});
    }
    if (pointrt) pointrt->set_anchored_position_y(sliderWidth);
    if (mask) mask->set_enabled(false);
    timepassed = 0.0f;
    if (triggerClick) triggerClick->SetSelfTriggerHeight(rectHeight);
    if (text) {
      text->text.clear();
      text->color = engine::Color::white().with_alpha(0.0f);
    }
    point = 0;
  } else {
    hitAnimation = false;
    // Killed before the alpha is cleared, or a glow still running would write over it.
    glowTween_.kill();
    if (lighteffect) lighteffect->color.a = 0.0f;
    node().set_tag(kTagUnSelected);
    changecolor = false;
  }
}

// --- taps ------------------------------------------------------------------------------------

void ClickOn::PointerDown(const engine::PointerEvent& e) {
  BindParts();
  TileHost* host = TileHost::host;
  // 1. The resume tap on the marked tile; it is then judged like any tap.
  if (host && host->if_continue && is_miss_prefab) {
    // Both flags are cleared so that this same tap passes the stop check below and is judged. A
    // tap on a tile without the mark does not resume play.
    host->if_continue = false;
    host->if_miss = false;
    if (host->IfStopByNewplayer) {
      host->FingerAnimTrigger("Reset");
      if (host->newPlayerLeading) host->newPlayerLeading->set_active(false);
    } else {
      host->PlayCountDown();
    }
    host->OnPlaying(startTime);
  }
  // 2. Play stopped.
  if (host && host->if_miss) return;

  // Judged where the tile was when the finger or key went down, not where this frame finds it.
  const double lag = host ? host->FieldLag(e.time_sec) : 0.0;
  const float travel = host ? host->fieldSpeed * static_cast<float>(lag) : 0.0f;
  const float line = host ? host->decisionLineHeight : 0.0f;
  if (parentRT)
    calculatePos = selfRt->local_position().y + parentRT->anchored_position().y - (host ? host->JudgedTravel(e.time_sec) : 0.0f);
  const std::string& tag = node().tag();
  if (tag == kTagLongUnSelected || tag == kTagUnSelected) RecordHitError(calculatePos - line);
  if (tag == kTagLongUnSelected) {
    posy = calculatePos - line;
    distance = std::fabs(posy);
    if (mask) mask->set_enabled(true);
    // Perfect reaches one lane width either side of the line: with a width of 270, a tile 200
    // above it scores 5 and one 300 above scores 1.
    if (distance <= sliderWidth) {
      if (PointCount::pointCount) PointCount::pointCount->addPoint(5, "perfect");
      point += 5;
    } else {
      if (PointCount::pointCount) PointCount::pointCount->addPoint(1, "great");
      point += 1;
    }
    const float a = selfRt->world_to_local(e.position).y + travel;
    // The fill starts two lane widths beyond the finger's local height, or at 1.8 widths for a
    // touch below local zero: with a width of 270, a = 100 gives 640 and a = -50 gives 486.
    addlength = a < 0.0f ? 1.8f * sliderWidth : a + 2.0f * sliderWidth;
    if (ifVibration) engine::Device::get().vibrate();
    press = true;
    if (effect) {
      effect->set_active(true);
      if (pointrt) engine::rect_transform_of(*effect).set_anchored_position(pointrt->anchored_position());
    }
    if (ClickImage) {
      auto* im = ClickImage->get_component<engine::Image>();
      // DressLong leaves an empty sprite for a variant without a press image, and the node then
      // stays hidden.
      if (!im || !im->sprite.empty()) ClickImage->set_active(true);
    }
    if (img) img->node().set_active(true);
    // From here update no longer counts the tile as missed, and another press falls through to the
    // return below.
    node().set_tag(kTagFinish);
    // The frame's update adds its step, measured from the field's drawn moment.
    timepassed = static_cast<float>(-lag);
    StartHoldPoints();
  } else if (tag == kTagUnSelected) {
    posy = calculatePos - line;
    distance = std::fabs(posy);
    node().set_tag(kTagFinish);
    if (ifVibration) engine::Device::get().vibrate();
    hitAnimation = true;
    if (lighteffect && Tweening()) {
      glowTween_.kill();
      lighteffect->color.a = 0.0f;
      glowTween_ = engine::tween_alpha(*lighteffect, 1.0f, 0.1f).set_loops(2, engine::LoopType::Yoyo);
    }
    if (PointCount::pointCount) {
      if (distance <= sliderWidth)
        PointCount::pointCount->addPoint(10, "perfect");
      else
        PointCount::pointCount->addPoint(5, "great");
    }
    selfCanvasGroup->alpha = 0.4f;
    if (changecolor && host && host->changeColor) host->changeColor->ChangeBG();
    if (CurrentCombo() > 30) PlayParticles();
  } else {
    // A finished tile gives no points and no climax effect.
    return;
  }
  if (host && host->musicParticleManager) host->musicParticleManager->ActivateClimax(highlighteffect);
}

// A tile above the line was tapped early: its height over the line, at the field's speed, is the
// error in time.
void ClickOn::RecordHitError(float above_line) {
  TileHost* host = TileHost::host;
  if (!host || host->fieldSpeed <= 0.0f || !PointCount::pointCount) return;
  // Early is negative: 54 units above the line at 1080 units/s is -50 ms.
  PointCount::pointCount->hitErrors.Add(-above_line / host->fieldSpeed * 1000.0f);
}

void ClickOn::PointerUp(const engine::PointerEvent& e) {
  // press is already false once the fill has reached the top, so the release after a full hold
  // awards nothing more.
  if (type != kTagLongUnSelected || !press) return;
  // Held until the release's own moment, never past the fill's top.
  const double lag = TileHost::host ? TileHost::host->FieldLag(e.time_sec) : 0.0;
  AwardHoldPoints(std::min(static_cast<double>(timepassed) + lag, static_cast<double>(FullHold_sec())));
  EndLong();
}

// One point per 0.1 s held, the first 0.1 s after the press. The hold's time runs from the
// press's own moment to the release's (or to the moment the fill reaches the top), so the points
// do not depend on the frame rate. Stepped from update rather than a routine: a routine per press
// would allocate its frame.
void ClickOn::StartHoldPoints() { holdAwarded_ = 0; }

void ClickOn::AwardHoldPoints(double held_sec) {
  // The small addend guards the truncation: 0.3 / 0.1 comes out just under 3 in floating point and
  // would lose a point.
  const int due = static_cast<int>(held_sec / 0.1 + 1e-6);
  // holdAwarded_ counts what has been paid, so repeated calls with a growing time add only the
  // difference, and a negative or smaller time adds nothing.
  for (; holdAwarded_ < due; ++holdAwarded_) {
    if (PointCount::pointCount) PointCount::pointCount->addLongPoint(1);
    point += 1;
  }
}

float ClickOn::FullHold_sec() const {
  if (longtimeuse <= 0.0f || rectHeight <= 0.0f) return 0.0f;
  // The growth formula in update, solved for the moment height equals rectHeight: a 1080 tile
  // lasting 2 s with addlength 540 is full after 1 s. An addlength beyond the tile gives 0.
  return std::max(0.0f, (rectHeight - addlength) / rectHeight * longtimeuse);
}

void ClickOn::EndLong() {
  press = false;
  if (CurrentCombo() > 30) {
    if (comboCenter && pointrt) comboCenter->set_position(pointrt->position());
    PlayParticles();
  }
  if (PointCount::pointCount) PointCount::pointCount->endLongPoint();
  if (effect) effect->set_active(false);
  distance = std::fabs(posy);
  if (text) {
    text->text = "+" + std::to_string(point);
    labelTween_.kill();
    engine::Color to = engine::Color::white().with_alpha(0.8f);
    if (Tweening())
      labelTween_ = engine::tween_color(*text, to, 0.1f);
    else
      text->color = to;
  }
  if (selfCanvasGroup) selfCanvasGroup->alpha = 0.4f;
}

void ClickOn::PlayParticles() {
  const int combo = CurrentCombo();
  // A combo of 61 to 90 uses particle60 and 91 upward particle90; the callers have already checked
  // for more than 30.
  const auto& list = combo > 90 ? particle90 : combo > 60 ? particle60 : particle30;
  for (ParticleEffect* p : list)
    if (p) p->Play();
}

// --- every frame -----------------------------------------------------------------------------

bool ClickOn::TestVisible() {
  TileHost* host = TileHost::host;
  if (!parentRT) return false;
  const float pos = selfRt->local_position().y + parentRT->anchored_position().y;
  const engine::Rect r = selfRt->rect();
  const float bottom = pos + r.y, top = bottom + r.height;
  const float screenTop = host && host->height > 0 ? host->height : INFINITY;
  return top > 0.0f && bottom < screenTop;
}

void ClickOn::update(float dt) {
  TileHost* host = TileHost::host;
  const bool stopped = host && host->if_miss;
  // 1. Hold growth.
  if (press && !stopped) {
    timepassed += dt;
    // At 0.5 s into a 2 s tile of height 1080 with addlength 540, height is 270 + 540 = 810. A
    // tile without a duration is full at once.
    height = longtimeuse > 0.0f ? timepassed / longtimeuse * rectHeight + addlength : rectHeight;
    if (height >= rectHeight) {
      // Pays for the full hold, not for timepassed, which can overshoot by part of a frame.
      // EndLong then clears press, so the award after this block is skipped.
      AwardHoldPoints(FullHold_sec());
      EndLong();
      height = rectHeight + 60.0f;
      if (effect) effect->set_active(false);
    }
    if (img) {
      auto& rt = img->rect_transform();
      rt.set_size_delta({rt.size_delta().x, height});
    }
    height = std::max(sliderWidth, height);
    if (linert) linert->set_offset_min({linert->offset_min().x, height});
    if (pointrt) pointrt->set_anchored_position_y(height);
    if (effect) engine::rect_transform_of(*effect).set_anchored_position_y(height);
    if (!touch) {
      touch = true;
      if (CurrentCombo() > 30) {
        if (comboCenter && pointrt) comboCenter->set_position(pointrt->position());
        PlayParticles();
      }
    }
  }
  if (press && !stopped) AwardHoldPoints(timepassed);
  // 2. Judgement starts once the tile has come into view.
  if (!parentRT) parentRT = host && host->top ? host->top : selfRt->parent_rect_transform();
  // Until the tile has been seen nothing below runs, so one that has not come into view can be
  // neither missed nor recycled. The flag stays set until Recycle.
  if (!isVisible) {
    isVisible = TestVisible();
    return;
  }
  // 3.
  calculatePos = selfRt->local_position().y + parentRT->anchored_position().y;
  const float line = host ? host->decisionLineHeight : 0.0f;
  const bool newPlayer = host && host->isNewPlayer;
  // 4.
  if (node().tag() != kTagFinish) {
    if (newPlayer) {
      // In teaching mode play halts once the tile reaches the lower edge of the perfect range, one
      // lane width under the line; is_miss_prefab keeps this to one halt per tile. No life is lost
      // on this path.
      if (calculatePos <= line - sliderWidth && !is_miss_prefab && !stopped) NewPlayerTeaching();
      if (calculatePos <= -rectHeight) Recycle();
      return;
    }
    // The judgement point has reached the screen bottom untouched. While play is stopped or
    // counting down, the tile is closed without costing a life.
    if (calculatePos <= 0.0f) {
      const bool countdown = host && host->CountDownPlaying();
      if (stopped || ifmiss || countdown)
        node().set_tag(kTagFinish);
      else
        SliderMiss();
    }
  }
  // 5.
  if (calculatePos <= -rectHeight) Recycle();
}

void ClickOn::Recycle() {
  isVisible = false;
  if (press) press = false;
  if (auto* pool = ObjectPool::Instance()) pool->PutInPool(node());
}

// --- misses and stops ------------------------------------------------------------------------

void ClickOn::SliderMiss() {
  TileHost* host = TileHost::host;
  // The tag is still unfinished after this call; on the next frame update sees ifmiss and closes
  // the tile instead of taking another life.
  ifmiss = true;
  if (ifVibration) engine::Device::get().vibrate_failure();
  if (PointCount::pointCount) PointCount::pointCount->EffectChange("miss");
  if (!host) return;
  host->LoseLife();
  // With lives left play goes on; only a miss that leaves none marks the tile and calls Miss on
  // the host.
  if (host->life > 0) return;

  is_miss_prefab = true;
  // The negated local y is the field's anchored y at which this tile's judgement point is at
  // height 0.
  host->Miss(-selfRt->local_position().y, "", nullptr);
  if (selfImage) {
    if (miss.empty()) miss = MissSprite();
    sprite = selfImage->sprite;
    selfImage->sprite = miss;
  }
  PlayOneShot(EnumSoundName::失败红色琴键, 1.5f);
  if (selfImage && Tweening()) {
    blink_.kill();
    engine::NodeRef self = node().ref();
    // Four Yoyo loops of 0.2 s last 0.8 s, and the even count ends on the alpha it began with. The
    // node reference guards against the tile being destroyed meanwhile.
    blink_ = engine::tween_alpha(*selfImage, 0.0f, 0.2f)
                 .set_loops(4, engine::LoopType::Yoyo)
                 .on_complete([this, self] {
                   if (self && TileHost::host) TileHost::host->AfterMissBlink(*this);
                 });
  } else {
    host->AfterMissBlink(*this);
  }
}

void ClickOn::RestoreSprite() {
  if (selfImage && !sprite.empty()) selfImage->sprite = sprite;
}

void ClickOn::NewPlayerTeaching() {
  TileHost* host = TileHost::host;
  const std::string& tag = node().tag();
  std::string trigger;
  if (tag == kTagLongUnSelected)
    trigger = "LongSlider";
  else if (tag == kTagUnSelected)
    trigger = "LightSlider";
  else
    return;
  if (!host) return;
  host->IfStopByNewplayer = true;
  is_miss_prefab = true;
  host->Miss(-selfRt->local_position().y, "", [trigger] {
    if (TileHost::host) TileHost::host->FingerAnimTrigger(trigger);
  });
  if (host->FingerTransform) {
    host->FingerTransform->set_position(selfRt->position());
    engine::Vec2 p = host->FingerTransform->local_position();
    // decisionLineHeight counts from the screen bottom while this local position counts from the
    // middle, so half the height comes off: a line at 600 on a 2340 screen gives -570. The tile's
    // x is kept.
    host->FingerTransform->set_local_position({p.x, host->decisionLineHeight - 0.5f * host->height});
  }
}

// --- touch area, coins, revive tile ----------------------------------------------------------

void TriggerClick::start() {
  if (!clickOn && node().parent()) clickOn = node().parent()->get_component<ClickOn>();
  if (clickOn && clickOn->sliderWidth > 0) {
    auto& rt = engine::rect_transform_of(node());
    rt.set_size_delta({clickOn->sliderWidth, rt.size_delta().y});
  }
}

void TriggerClick::SetSelfTriggerHeight(float h) {
  auto& rt = engine::rect_transform_of(node());
  // The same 300 of extra reach as in BuildLongSlider, so a tile reused at another length keeps
  // its touch margin.
  rt.set_size_delta({rt.size_delta().x, h + 300.0f});
}

void TriggerClick::on_pointer_down(const engine::PointerEvent& e) {
  // A press can arrive before start has linked the tile; calling it here looks the ClickOn up on
  // the parent.
  if (!clickOn) start();
  if (clickOn) clickOn->PointerDown(e);
}

void TriggerClick::on_pointer_up(const engine::PointerEvent& e) {
  if (clickOn) clickOn->PointerUp(e);
}

void CoinClickOn::on_pointer_down(const engine::PointerEvent&) {
  if (collected) return;  // one coin, one count, however fast the taps come
  collected = true;
  PlayOneShot(EnumSoundName::金币获得, 0.5f);
  PlayOneShot(EnumSoundName::金币收集, 0.5f);
  if (auto* im = node().get_component<engine::Image>()) {
    im->raycast_target = false;
    im->set_enabled(false);
  }
  if (PointCount::pointCount) PointCount::pointCount->addCoin(1);
  engine::Node* fly = node().find("fly");
  if (!fly) return;
  fly->set_active(true);
  TileHost* host = TileHost::host;
  if (host && host->coinIconPosition && Tweening()) {
    // The flying coin may be gone before the 0.5 s are over, hence a reference that is checked on
    // completion.
    engine::NodeRef f = fly->ref();
    engine::tween_position(engine::rect_transform_of(*fly), host->coinIconPosition->position(), 0.5f)
        .on_complete([f] {
          if (f) f->set_active(false);
        });
  } else {
    fly->set_active(false);
  }
}

void MissClickOn::on_pointer_down(const engine::PointerEvent&) {
  if (TileHost::host) TileHost::host->ReviveTileTapped();
}

// --- layouts ---------------------------------------------------------------------------------

namespace {

// Skin sprites are handed out by asset key; room for the longest key up front means restyling a
// tile during play (colour variants, skins) copies keys without allocating.
constexpr std::size_t kSpriteKeyRoom = 128;

void ReserveSpriteKeys(engine::Node& n) {
  if (auto* img = n.get_component<engine::Image>()) img->sprite.texture.reserve(kSpriteKeyRoom);
  for (std::size_t i = 0; i < n.child_count(); ++i) ReserveSpriteKeys(*n.child(i));
}

}  // namespace

engine::Node& BuildLightSlider(engine::Node& parent, float sliderWidth) {
  engine::Node& n = parent.add_child("LightSlider");
  n.set_tag(kTagUnSelected);
  auto& rt = engine::rect_transform_of(n);
  rt.set_size_delta({sliderWidth, 2.0f * sliderWidth});
  rt.set_pivot({0.5f, 0.5f});  // judgement point: the middle, one lane width above the bottom
  n.add_component<engine::Image>();
  n.add_component<engine::CanvasGroup>();
  // ChangeColor::DressLight tints child 0, so color has to be added before the glow. BindParts
  // finds the glow by its name, lighteffect.
  engine::Node& color = n.add_child("color");
  auto& crt = engine::rect_transform_of(color);
  crt.set_anchors({0.5f, 0.0f}, {0.5f, 0.0f});
  crt.set_pivot({0.5f, 0.0f});
  crt.set_size_delta({sliderWidth, 2.0f * sliderWidth});
  color.add_component<engine::Image>().raycast_target = false;
  engine::Node& glow = n.add_child("lighteffect");
  auto& grt = engine::rect_transform_of(glow);
  grt.set_anchors({0, 0}, {1, 1});
  grt.set_size_delta({0, 0});
  auto& gim = glow.add_component<engine::Image>();
  gim.raycast_target = false;
  gim.color.a = 0.0f;
  auto& c = n.add_component<ClickOn>();
  c.type = kTagUnSelected;
  c.sliderWidth = sliderWidth;
  c.rectHeight = 2.0f * sliderWidth;
  ReserveSpriteKeys(n);
  return n;
}

// The child names are the link to BindParts and ChangeColor::DressLong; a renamed child is no
// longer found by them.
engine::Node& BuildLongSlider(engine::Node& parent, float sliderWidth, float length) {
  engine::Node& n = parent.add_child("LongSlider");
  n.set_tag(kTagLongUnSelected);
  auto& rt = engine::rect_transform_of(n);
  rt.set_size_delta({sliderWidth, length});
  // Puts the judgement point one lane width above the bottom: 270 / 1080 gives 0.25. A zero length
  // takes 0 instead of dividing by zero.
  rt.set_pivot({0.5f, length > 0 ? sliderWidth / length : 0.0f});
  n.add_component<engine::Image>();
  n.add_component<engine::CanvasGroup>();
  // Off until PointerDown turns it on; InitSlider turns it off again for the next run.
  n.add_component<engine::RectMask>().set_enabled(false);
  auto bottom = [](engine::Node& c, engine::Vec2 size) -> engine::RectTransform& {
    auto& r = engine::rect_transform_of(c);
    r.set_anchors({0.5f, 0.0f}, {0.5f, 0.0f});
    r.set_pivot({0.5f, 0.0f});
    r.set_size_delta(size);
    return r;
  };
  engine::Node& line = n.add_child("line");
  auto& lrt = engine::rect_transform_of(line);
  lrt.set_anchors({0.5f, 0.0f}, {0.5f, 1.0f});
  lrt.set_pivot({0.5f, 1.0f});
  lrt.set_offset_min({-8.0f, sliderWidth});
  lrt.set_offset_max({8.0f, -sliderWidth});
  line.add_component<engine::Image>().raycast_target = false;
  engine::Node& head = n.add_child("point");
  auto& hrt = bottom(head, {sliderWidth, sliderWidth});
  hrt.set_pivot({0.5f, 0.5f});
  hrt.set_anchored_position({0.0f, sliderWidth});
  auto& him = head.add_component<engine::Image>();
  him.raycast_target = false;
  him.type = engine::Image::Type::Sliced;
  engine::Node& fill = n.add_child("img");
  auto& frt = engine::rect_transform_of(fill);
  frt.set_anchors({0.0f, 0.0f}, {1.0f, 0.0f});
  frt.set_pivot({0.5f, 0.0f});
  frt.set_size_delta({0.0f, 0.0f});
  fill.add_component<engine::Image>().raycast_target = false;
  engine::Node& fx = n.add_child("effect");
  bottom(fx, {sliderWidth, sliderWidth});
  // A hidden spare, named after no colour variant, that the first variant with a press effect
  // takes over (ChangeColor::DressLong): a colour change during play then builds no node.
  engine::Node& spare = fx.add_child("Effect-");
  engine::rect_transform_of(spare);
  spare.add_component<engine::Image>().raycast_target = false;
  spare.set_active(false);
  engine::Node& pressed = n.add_child("ClickImage");
  auto& prt = engine::rect_transform_of(pressed);
  prt.set_anchors({0, 0}, {1, 1});
  prt.set_size_delta({0, 0});
  pressed.add_component<engine::Image>().raycast_target = false;
  engine::Node& label = n.add_child("text");
  auto& trt = engine::rect_transform_of(label);
  trt.set_anchors({0.5f, 1.0f}, {0.5f, 1.0f});
  trt.set_pivot({0.5f, 0.0f});
  trt.set_size_delta({sliderWidth, 100.0f});
  auto& txt = label.add_component<engine::Text>();
  txt.raycast_target = false;
  txt.alignment = engine::TextAnchor::MiddleCenter;
  txt.font_size = 60;
  txt.color = engine::Color::white().with_alpha(0.0f);
  engine::Node& touch = n.add_child("TriggerClick");
  auto& touchRt = bottom(touch, {sliderWidth, length + 300.0f});
  // Moved down by half of the extra 300, so the touch area reaches 150 beyond each end of the
  // tile.
  touchRt.set_anchored_position({0.0f, -150.0f});
  // Invisible, but raycast_target is left alone here, unlike on the decorative images, so that
  // this node takes the touches.
  touch.add_component<engine::Image>().color = engine::Color::clear();
  auto& c = n.add_component<ClickOn>();
  c.type = kTagLongUnSelected;
  c.sliderWidth = sliderWidth;
  c.rectHeight = length;
  auto& trigger = touch.add_component<TriggerClick>();
  trigger.clickOn = &c;
  ReserveSpriteKeys(n);
  return n;
}

}  // namespace cadenza
