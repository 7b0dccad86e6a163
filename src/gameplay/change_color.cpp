/*
 * Switches the play screen between three background variants and re-dresses the tiles to match.
 * SetBg fills images with one skin record per variant; ChangeBG takes the record at index, brings
 * that background out of the object pool, calls Change to restyle the field and the templates,
 * then grows the background and retires the old one. index is 0-based and moves on only in the
 * finish step, so Change and DressLong have to run before it to see the variant being shown. Pool
 * names and skin lookups use index + 1.
 */
#include "src/gameplay/change_color.hpp"

#include <spdlog/spdlog.h>

#include <string>

#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/effect_random.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/tile_host.hpp"
#include "src/core/object_pool.hpp"

namespace cadenza {

namespace {
std::string BgName(int variant) { return "bg" + std::to_string(variant); }
}  // namespace

void ChangeColor::start() {
  ObjectPool* pool = ObjectPool::Instance();
  for (int v = 1; v <= 3; ++v) {
    engine::Node* child = nullptr;
    for (std::size_t i = 0; i < node().child_count(); ++i)
      if (node().child(i)->name() == BgName(v)) child = node().child(i);
    if (!child) continue;
    if (!originalImgs[v - 1]) originalImgs[v - 1] = child->get_component<engine::Image>();
    pool->DeleteInPool(child->name());
    pool->PutInPool(*child);
  }
  if (engine::Node* first = pool->GetInPool("bg1")) {
    first->set_active(true);
    nowactive = first->ref();
  }
  SetBg(CurrentSkin::SkinName);
}

void ChangeColor::SetBg(SkinNameEnum skin) {
  skinName = skin;
  // Three records are pushed in order, so images[i] belongs to variant i + 1 and to
  // originalImgs[i].
  images.clear();
  for (int v = 1; v <= 3; ++v) {
    SkinInfo rec;
    rec.GetSkin(skin, v);
    if (engine::Image* im = originalImgs[v - 1]) {
      im->sprite = rec.Bg;
      engine::Node& n = im->node();
      if (n.child_count() > 0) n.child(n.child_count() - 1)->destroy();
      if (rec.BgEffectPrefab) {
        engine::Node& fx = n.add_child("bgEffect");
        auto& frt = engine::rect_transform_of(fx);
        frt.set_anchors({0, 0}, {1, 1});
        frt.set_size_delta({0, 0});
        fx.add_component<engine::Image>(*rec.BgEffectPrefab).raycast_target = false;
      }
    }
    images.push_back(std::move(rec));
  }
}

void ChangeColor::ChangeBG() {
  // 1. One change at a time.
  if (!ifchange) return;
  ifchange = false;
  // finish leaves index one past the variant shown: after bg3 (index 2) it is 3, which wraps to 0
  // here and brings bg1 back.
  if (index > 2) index = 0;
  nowindex = index;
  // 2. The variant's record becomes the player's current one.
  if (static_cast<std::size_t>(index) < images.size())
    CurrentSkin::Skin = images[static_cast<std::size_t>(index)];
  else
    CurrentSkin::Skin.GetSkin(skinName, index + 1);
  if (TileHost::host && TileHost::host->musicParticleManager)
    TileHost::host->musicParticleManager->SetSideColor(index + 1);
  // 3. The next background, on top.
  engine::Node* next = ObjectPool::Instance()->GetInPool(BgName(index + 1));
  if (next) {
    next->set_parent(node());
    next->set_active(true);
    bg = next->ref();
  } else {
    spdlog::warn("背景 {} 不在对象池中", BgName(index + 1));
  }
  Change();
  // 4. Grow it over the screen, then retire the old one.
  auto finish = [this] {
    // When the shown background is also bg there is nothing to retire; pooling it would take away
    // the one on screen.
    if (engine::Node* old = nowactive.get(); old && old != bg.get()) {
      // Back to zero size before pooling, so that its next turn grows from nothing.
      engine::rect_transform_of(*old).set_size_delta({0, 0});
      ObjectPool::Instance()->PutInPool(*old);
    }
    if (bg) nowactive = bg;
    ifchange = true;
    index += 1;
  };
  float w = screenWidth > 0 ? screenWidth : TileHost::host ? TileHost::host->width : 1080.0f;
  float h = screenHeight > 0 ? screenHeight : TileHost::host ? TileHost::host->height : 2340.0f;
  // Without a tween manager the end size is set at once and finish is called directly; otherwise
  // ifchange would stay false and no later change could start.
  if (next && engine::TweenManager::current()) {
    engine::tween_size(engine::rect_transform_of(*next), {3 * w, 3 * h}, 1.0f).on_complete(finish);
  } else {
    if (next) engine::rect_transform_of(*next).set_size_delta({3 * w, 3 * h});
    finish();
  }
}

void ChangeColor::DressLong(engine::Node& tile, const SkinInfo& rec) const {
  // The four sprites are, in order, the tile body, line, point and img; a shorter list leaves the
  // tile as it is.
  if (rec.longPrefab.size() < 4) return;
  if (auto* im = tile.get_component<engine::Image>()) im->sprite = rec.longPrefab[0];
  auto childImage = [&](std::string_view name) -> engine::Image* {
    for (std::size_t i = 0; i < tile.child_count(); ++i)
      if (tile.child(i)->name() == name) return tile.child(i)->get_component<engine::Image>();
    return nullptr;
  };
  if (auto* im = childImage("line")) im->sprite = rec.longPrefab[1];
  if (auto* im = childImage("point")) im->sprite = rec.longPrefab[2];
  if (auto* im = childImage("img")) im->sprite = rec.longPrefab[3];
  // Assigned in place (a conditional expression would copy the sprite into a temporary first).
  if (auto* im = childImage("ClickImage")) {
    if (rec.ifPressImg)
      im->sprite = rec.longPrefabPress;
    else
      im->sprite = engine::Sprite{};
  }
  engine::Node* holder = nullptr;
  for (std::size_t i = 0; i < tile.child_count(); ++i)
    if (tile.child(i)->name() == "effect") holder = tile.child(i);
  if (!holder) return;
  // Effects are named by the 0-based index, Effect0 to Effect2, so the loop below leaves only the
  // current variant's child active.
  const std::string keep = "Effect" + std::to_string(index);
  bool found = false;
  for (std::size_t i = 0; i < holder->child_count(); ++i) {
    engine::Node* c = holder->child(i);
    const bool mine = c->name() == keep;
    c->set_active(mine);
    found = found || mine;
  }
  if (!found && rec.PressEffectPrefab) {
    // Reuse another variant's effect when the tile has one: a colour change during play then
    // builds nothing.
    engine::Image* reused = nullptr;
    if (holder->child_count() > 0) {
      engine::Node& fx = *holder->child(0);
      if ((reused = fx.get_component<engine::Image>())) {
        // The new name makes this node the current variant's effect; a later variant that finds no
        // child of its own name takes it over in the same way.
        fx.set_name(keep);
        fx.set_active(true);
        reused->sprite = *rec.PressEffectPrefab;
        reused->raycast_target = false;
        auto& frt = engine::rect_transform_of(fx);
        frt.set_anchors({0, 0}, {1, 1});
        frt.set_size_delta({0, 0});
      }
    }
    if (!reused) {
      engine::Node& fx = holder->add_child(keep);
      auto& frt = engine::rect_transform_of(fx);
      frt.set_anchors({0, 0}, {1, 1});
      frt.set_size_delta({0, 0});
      fx.add_component<engine::Image>(*rec.PressEffectPrefab).raycast_target = false;
    }
  }
}

void ChangeColor::DressLight(engine::Node& tile, const SkinInfo& rec) const {
  if (!rec.lightPrefab.empty()) {
    // The cast gives EffectRandom a writable seed inside a const method; the modulo below keeps
    // the draw within the list.
    auto& s = const_cast<std::uint32_t&>(seed_);
    if (auto* im = tile.get_component<engine::Image>())
      im->sprite = rec.lightPrefab[EffectRandom(s) % rec.lightPrefab.size()];
  }
  // In a tile from BuildLightSlider the first child is the color node, so the record's tint lands
  // there.
  if (tile.child_count() > 0)
    if (auto* im = tile.child(0)->get_component<engine::Image>()) im->color = rec.color;
}

void ChangeColor::Change() {
  CurrentSkin::skinIndex = index;
  // Calling Change directly before SetBg, or while index rests at 3 after a full round, ends here;
  // ChangeBG wraps index first.
  if (static_cast<std::size_t>(index) >= images.size()) {
    spdlog::error("背景序号 {} 没有皮肤记录", index);
    return;
  }
  const SkinInfo& rec = images[static_cast<std::size_t>(index)];
  engine::RectTransform* f = field ? field : TileHost::host ? TileHost::host->top : nullptr;
  bool anyLong = false, anyLight = false;
  if (f) {
    engine::Node& fn = f->node();
    for (std::size_t i = 0; i < fn.child_count(); ++i) {
      engine::Node& tile = *fn.child(i);
      auto* c = tile.get_component<ClickOn>();
      if (!c) continue;
      // type is preferred to the tag because a press changes the tag to kTagFinish: going by the
      // tag, a held long tile would be dressed as a light one.
      const std::string& kind = c->type.empty() ? tile.tag() : c->type;
      if (kind == kTagLongUnSelected) {
        DressLong(tile, rec);
        anyLong = true;
      } else {
        DressLight(tile, rec);
        anyLight = true;
      }
    }
  }
  // Tiles made later are copies of the templates, so they follow the variant too.
  if (longTemplate) DressLong(*longTemplate, rec);
  if (lightTemplate) DressLight(*lightTemplate, rec);
  if ((!anyLong || !anyLight) && setSkin) setSkin(skinName, index + 1, false);
  if (rec.ifDecisionLine && decisionLineImage) {
    decisionLineImage->sprite = rec.decisionLine;
    // The native size lasts only where a source below is missing: width comes from the screen and
    // height from LineMinValue when they are known.
    decisionLineImage->set_native_size();
    auto& rt = decisionLineImage->rect_transform();
    float w = screenWidth > 0 ? screenWidth : TileHost::host ? TileHost::host->width : rt.size_delta().x;
    float lineMin = PointCount::pointCount ? PointCount::pointCount->LineMinValue : rt.size_delta().y;
    rt.set_size_delta({w, lineMin});
  }
}

}  // namespace cadenza
