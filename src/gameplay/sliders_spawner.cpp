// The spawner of the play screen: chart entries to tiles (one entry per frame), the bonus coin
// rows, and the skin on the templates and on tiles already in the field.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/change_color.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/main_game_scene.hpp"
#include "src/gameplay/music_particle_manager.hpp"
#include "src/gameplay/point_count.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/tile_dress.hpp"
#include "src/core/object_pool.hpp"
#include "src/core/static_utlis.hpp"

namespace cadenza {

namespace {

constexpr const char* kLight = "LightSlider";
constexpr const char* kLong = "LongSlider";

// The first entry of `list` of kind `kind`, or end.
std::deque<Rhythm>::iterator find_kind(std::deque<Rhythm>& list, RhythmKind kind) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->is(kind)) return it;
  return list.end();
}

}  // namespace

// Takes at most one chart entry per call. A long start also removes its matching end entry from
// further down the list, so one call can shorten the list by two.
void Sliders::CreatingSliders(std::deque<Rhythm>& list) {
  if (list.empty()) return;
  // nowRhythm keeps its own copy of the entry; CreatingLight and CreatingLong read its time after
  // the pop has removed the original.
  nowRhythm = list.front();
  const Rhythm& r = *nowRhythm;
  if (r.is(rhythm_kind::light)) {
    list.pop_front();
    CreatingLight(false, false);
  } else if (r.is(rhythm_kind::heavy)) {
    list.pop_front();
    // One entry gives two tiles at the same height, since both use the same nowRhythm time. The
    // second argument goes to CalculatePos, which picks each tile's lane.
    CreatingLight(false, true);
    CreatingLight(false, false);
  } else if (r.is(rhythm_kind::SPheavy)) {
    list.pop_front();
    CreatingLight(true, true);
    CreatingLight(false, false);
  } else if (r.is(rhythm_kind::startHigh)) {
    list.pop_front();
    if_high = true;
  } else if (r.is(rhythm_kind::endHigh)) {
    list.pop_front();
    if_high = false;
  } else if (r.is(rhythm_kind::tag01) || r.is(rhythm_kind::tag03)) {
    const bool pair = r.is(rhythm_kind::tag03);
    list.pop_front();
    // A long start that was the last entry spawns nothing: no end can be read.
    if (list.empty()) return;
    float end = 0.0f;
    auto it = find_kind(list, pair ? rhythm_kind::tag04 : rhythm_kind::tag02);
    if (it != list.end()) {
      end = it->time;
      // The end entry must leave the list here: no branch above handles an end kind, so it would
      // stick at the head and block everything behind it.
      list.erase(it);
    } else {
      // With no matching end, the tile runs up to the next entry, which stays in the list and is
      // still spawned by a later call.
      end = list.front().time;
    }
    if (pair) {
      CreatingLong(end, true);
      CreatingLong(end, false);
    } else {
      CreatingLong(end, false);
    }
  }
  // Any other kind stays at the head (see the header of the chart model): charts have none.
}

// Prefers a parked tile and builds one only when the pool has none or does not exist. `length`
// shapes a newly built tile only; a pooled one comes back as the pool holds it.
engine::Node& Sliders::TakeTile(const char* name, engine::Node* prefab, bool long_tile, float length) {
  ObjectPool* pool = ObjectPool::Instance();
  if (pool)
    if (engine::Node* n = pool->GetInPool(name)) return *n;
  return NewTile(prefab, long_tile, length);
}

// Builds the tile under the field, or under this node when there is no field, then copies the
// template's looks. It is left inactive, so the caller can place or park it before switching it
// on.
engine::Node& Sliders::NewTile(engine::Node* prefab, bool long_tile, float length) {
  engine::Node& parent = top ? top->node() : node();
  engine::Node& n = long_tile ? BuildLongSlider(parent, sliderWidth, length) : BuildLightSlider(parent, sliderWidth);
  if (prefab) CopyDress(*prefab, n);
  n.set_active(false);
  return n;
}

engine::Node& Sliders::MakeLongTile(float length) {
  engine::Node& tile = NewTile(longPrefab, true, length);
  // A new long tile keeps only the press effect of the variant in use.
  if (engine::Node* holder = tile.find_path("effect")) {
    const std::string want = "Effect" + std::to_string(CurrentSkin::skinIndex);
    bool found = false;
    for (std::size_t i = 0; i < holder->child_count(); ++i) {
      engine::Node& c = *holder->child(i);
      const bool match = c.name() == want;
      c.set_active(match);
      found = found || match;
    }
    // When no child carries the wanted name, one is made from the skin's press effect at the
    // sprite's own size, without taking part in raycasts.
    if (!found && skin.PressEffectPrefab) {
      engine::Node& e = holder->add_child(want);
      auto& ert = e.add_component<engine::RectTransform>();
      ert.set_size(skin.PressEffectPrefab->native_size);
      e.add_component<engine::Image>(*skin.PressEffectPrefab).raycast_target = false;
    }
  }
  return tile;
}

// Fills the pool before play with as many tiles as the chart can need at once, so the spawner
// seldom has to build one. Does nothing without a pool, or when min_speed is not positive, as it
// is a divisor below.
void Sliders::PrewarmTiles() {
  ObjectPool* pool = ObjectPool::Instance();
  if (!pool || min_speed <= 0.0f) return;
  // Walk the chart as the spawner will, noting when each tile can be in play (song clock, s):
  // spawned at most initMinTime early, recycled once it is a decision-line height plus its own
  // length below the line; one second of slack either side for stops and rewinds.
  struct Span {
    float from, to;
    int light, longs;
  };
  std::vector<Span> spans;
  // A working copy: the walk consumes entries just as CreatingSliders does, and the real chart
  // must stay whole for play.
  std::deque<Rhythm> list = rhythms;
  const float below = (decisionLineHeight + sliderHeight) / min_speed;
  auto add = [&](float t_ms, float len_sec, int light, int longs) {
    // For a short tile at 10000 ms with initMinTime 2 and `below` 0.5, the span runs from 7.0 to
    // 11.5 s.
    spans.push_back({t_ms / 1000.0f - initMinTime - 1.0f, t_ms / 1000.0f + len_sec + below + 1.0f, light, longs});
  };
  while (!list.empty()) {
    const Rhythm r = list.front();
    list.pop_front();
    if (r.is(rhythm_kind::light)) {
      add(r.time, 0.0f, 1, 0);
    } else if (r.is(rhythm_kind::heavy) || r.is(rhythm_kind::SPheavy)) {
      add(r.time, 0.0f, 2, 0);
    } else if (r.is(rhythm_kind::tag01) || r.is(rhythm_kind::tag03)) {
      if (list.empty()) break;
      const bool pair = r.is(rhythm_kind::tag03);
      float end = list.front().time;
      if (auto it = find_kind(list, pair ? rhythm_kind::tag04 : rhythm_kind::tag02); it != list.end()) {
        end = it->time;
        list.erase(it);
      }
      const float d = (end - r.time) / 1000.0f;
      const int n = pair ? 2 : 1;
      // The same threshold as in CreatingLong, which turns such a tile into a short one. The two
      // must change together, or the wrong kind gets prewarmed. With sliderHeight 200 the limit is
      // 300 units: at speed 1000, a hold of 0.25 s counts as short and 0.4 s as long.
      if (min_speed * d <= 1.5f * sliderHeight)
        add(r.time, 0.0f, n, 0);
      else
        add(r.time, d, 0, n);
    } else if (!r.is(rhythm_kind::startHigh) && !r.is(rhythm_kind::endHigh)) {
      break;  // the spawner stops at an unknown kind too
    }
  }
  // Largest number of each kind in play at once: sweep the span ends in time order.
  std::vector<std::pair<float, std::pair<int, int>>> edges;
  edges.reserve(spans.size() * 2);
  for (const Span& sp : spans) {
    edges.push_back({sp.from, {sp.light, sp.longs}});
    edges.push_back({sp.to, {-sp.light, -sp.longs}});
  }
  std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) {
    // At equal times starts come before ends, so tiles that merely touch count as overlapping: one
    // ending at 5.0 as another starts gives a peak of 2, not 1.
    return a.first != b.first ? a.first < b.first : a.second.first + a.second.second > b.second.first + b.second.second;
  });
  int light = 0, longs = 0, maxLight = 0, maxLong = 0;
  for (const auto& e : edges) {
    light += e.second.first;
    longs += e.second.second;
    maxLight = std::max(maxLight, light);
    maxLong = std::max(maxLong, longs);
  }
  const auto fill = [&](const char* name, int want, bool long_tile) {
    std::vector<engine::Node*> made;
    // Counts up from what is already parked: with 3 parked and 9 wanted, six are built. The long
    // tiles' length is provisional, since CreatingLong resizes each one it uses.
    for (int i = static_cast<int>(pool->ParkedCount(name)); i < want; ++i)
      made.push_back(long_tile ? &MakeLongTile(3.0f * sliderHeight) : &NewTile(lightPrefab, false, 0.0f));
    for (engine::Node* n : made) {
      // PutInPool receives only the node, so the tile first gets the name under which the spawner
      // asks for it.
      n->set_name(name);
      pool->PutInPool(*n);
    }
  };
  fill(kLight, maxLight + 2, false);
  fill(kLong, maxLong + 2, true);
}

// Places one short tile for nowRhythm and dresses it afresh on each use, so a pooled tile does not
// keep an earlier skin or earlier flags. InitSlider is called once the tile is active.
void Sliders::CreatingLight(bool changecolor, bool if_double) {
  if (!nowRhythm) return;
  const LanePoint p = CalculatePos(if_double);
  engine::Node& tile = TakeTile(kLight, lightPrefab, false, 0.0f);
  auto* click = tile.get_component<ClickOn>();
  if (click) click->SetDecision();
  tile.set_active(true);
  if (click) click->InitSlider(nowRhythm->time);
  tile.set_name(kLight);
  if (auto* rt = tile.get_component<engine::RectTransform>()) {
    // Anchored at the field's origin (its bottom centre), so the local height is the anchored one.
    rt->set_anchors({0.5f, 0.0f}, {0.5f, 0.0f});
    // Chart time is in milliseconds: at speed 800, an entry at 2500 ms stands 2000 units up the
    // field.
    rt->set_anchored_position({p.x, min_speed * nowRhythm->time / 1000.0f});
  }
  const SkinInfo* rec = &skin;
  if (changeColor && !changeColor->images.empty()) {
    // The index is clamped to the list: with 4 records, 7 picks the last and -1 the first. Without
    // records the current skin is used.
    const auto i = static_cast<std::size_t>(std::clamp<int32_t>(changeColor->nowindex, 0,
                                                                static_cast<int32_t>(changeColor->images.size()) - 1));
    rec = &changeColor->images[i];
  }
  DressLightTile(tile, *rec, rng_);
  if (click) {
    click->changecolor = changecolor;
    click->highlighteffect = if_high;
  }
  slider = &tile;
}

// Places one long tile from nowRhythm to `next`, both in milliseconds. No skin is applied here: a
// new tile takes its looks from longPrefab through NewTile, and a pooled one keeps those it has.
void Sliders::CreatingLong(float next, bool if_double) {
  if (!nowRhythm) return;
  const float d = (next - nowRhythm->time) / 1000.0f;
  const float a = min_speed * d;
  // Too short to hold, or ending before it starts: it becomes a short tile. This comes before
  // CalculatePos because CreatingLight makes that call itself, and each tile should draw one lane.
  if (a <= 1.5f * sliderHeight) {
    CreatingLight(false, if_double);
    return;
  }
  const LanePoint p = CalculatePos(if_double);
  ObjectPool* pool = ObjectPool::Instance();
  engine::Node* pooled = pool ? pool->GetInPool(kLong) : nullptr;
  engine::Node& tile = pooled ? *pooled : MakeLongTile(a);
  tile.set_active(true);
  tile.set_name(kLong);
  auto* click = tile.get_component<ClickOn>();
  auto* rt = tile.get_component<engine::RectTransform>();
  if (click) {
    click->SetDecision();
    click->highlighteffect = if_high;
    click->rectHeight = a;
  }
  if (rt) rt->set_size({rt->size().x, a});
  if (click) click->InitSlider(nowRhythm->time);
  if (rt) {
    // Puts the pivot sliderWidth units above the tile's bottom whatever its length, so that point
    // stands at the start time's height: width 250 and length 1000 give 0.25.
    rt->set_pivot({rt->pivot().x, sliderWidth / a});
    rt->set_anchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rt->set_anchored_position({p.x, min_speed * nowRhythm->time / 1000.0f});
  }
  if (click) click->longtimeuse = d;
  slider = &tile;
}

// Lays 18 rows of newly built coins, starting at the current `time` and leaving it 18 steps of
// mintime further on.
void Sliders::CreatingCoin() {
  lanes.posSwitch = true;
  for (int row = 0; row < 18; ++row) {
    // The cast drops the fraction: a draw of 2.9 gives two coins, 4.6 gives four.
    const int n = static_cast<int>(StaticUtlis::RandomRange(2.7f, 5.0f));
    for (int i = 0; i < n; ++i) {
      const LanePoint p = CalculatePos(false);
      engine::Node& c = BuildCoin(coin ? coin->node() : node(), sliderWidth, sliderHeight);
      if (coinPrefab) CopyDress(*coinPrefab, c);
      if (auto* rt = c.get_component<engine::RectTransform>()) {
        rt->set_anchors({0.5f, 0.0f}, {0.5f, 0.0f});
        // Unlike a chart entry's time, `time` is in seconds here, so there is no division by 1000.
        rt->set_anchored_position({p.x, min_speed * time});
      }
    }
    time += mintime;
  }
  lanes.ResetAfterCoins();
}

// Makes a skin current and dresses the templates, which later tiles copy when built. Tiles already
// in the field are left to ChangeSliders, which reads CurrentSkin::Skin and so must run after
// this.
void Sliders::SetSkin(SkinNameEnum skinName, int32_t index, bool setbg) {
  if (pointCount) pointCount->ifPerfectLine = true;
  SkinInfo rec;
  rec.GetSkin(skinName, index);
  skin = rec;
  CurrentSkin::SkinName = skinName;
  CurrentSkin::Skin = skin;
  for (auto* b : skinbtn)
    if (b) b->sprite = skin.StartSprite;
  if (startParentImage) startParentImage->sprite = skin.StartSprite;
  if (lightPrefab) DressLightTile(*lightPrefab, skin, rng_);
  if (longPrefab) DressLongTile(*longPrefab, skin, sliderWidth, sliderWidth);
  if (decisionLineImage && !skin.decisionLine.empty()) {
    decisionLineImage->sprite = skin.decisionLine;
    auto& rt = decisionLineImage->rect_transform();
    // The line spans the play area once its width is known, and until then keeps the sprite's own
    // width.
    rt.set_size({width > 0.0f ? width : skin.decisionLine.native_size.x, skin.decisionLine.native_size.y});
  }
  if (setbg && changeColor) changeColor->SetBg(skinName);
  if (pointCount) pointCount->SetImage(&skin);
  if (musicParticleManager) {
    if (index == 1) musicParticleManager->SetParticleColor(skinName);
    musicParticleManager->SetSideColor(index);
  }
}

// Redresses the field's direct children that carry an unselected tag; tiles with another tag keep
// their looks.
void Sliders::ChangeSliders() {
  if (!top) return;
  const SkinInfo& rec = CurrentSkin::Skin;
  engine::Node& field = top->node();
  for (std::size_t i = 0; i < field.child_count(); ++i) {
    engine::Node& t = *field.child(i);
    if (t.tag() == kTagLongUnSelected) {
      DressLongTile(t, rec, sliderWidth, sliderWidth - 15.0f);
      if (engine::Node* holder = t.find_path("effect")) {
        // The old effect goes even when the new skin has none to put in its place.
        if (holder->child_count() > 0) holder->child(0)->destroy();
        if (rec.PressEffectPrefab) {
          engine::Node& e = holder->add_child("Effect0");
          e.add_component<engine::RectTransform>().set_size(rec.PressEffectPrefab->native_size);
          e.add_component<engine::Image>(*rec.PressEffectPrefab).raycast_target = false;
        }
      }
    } else if (t.tag() == kTagUnSelected) {
      DressLightTile(t, rec, rng_);
    }
  }
}

}  // namespace cadenza
