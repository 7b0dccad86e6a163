/*
 * Plays the game by sending pointer events to the UI input. Each update() handles the overlay and
 * the start control first, then releases finished holds, then deals with revive and resume, and
 * only then presses tiles and coins; several of these steps end the frame. decided_ remembers the
 * tiles already pressed or skipped, and holds_ the pointers still down.
 */
#include "src/gameplay/auto_play.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"
#include "src/gameplay/click_on.hpp"
#include "src/gameplay/sliders.hpp"
#include "src/gameplay/tile_touch.hpp"

namespace cadenza {

namespace {

constexpr int kTapPointer = 1;
// Holds count up from here, so a tap on pointer 1 can happen while long tiles are held.
constexpr int kFirstHoldPointer = 2;

bool contains(const std::vector<engine::NodeRef>& v, const engine::Node* n) {
  return std::any_of(v.begin(), v.end(), [n](const engine::NodeRef& r) { return r.get() == n; });
}

void prune(std::vector<engine::NodeRef>& v) {
  // Inactive nodes are forgotten too, so a node that is shown again later counts as a new tile.
  v.erase(std::remove_if(v.begin(), v.end(), [](const engine::NodeRef& r) { return !r || !r->active_self(); }),
          v.end());
}

engine::Vec2 center_of(const engine::Node& n) {
  auto* rt = n.get_component<engine::RectTransform>();
  return rt ? rt->world_rect().center() : engine::Vec2{};
}

}  // namespace

engine::UiInput* AutoPlay::Input() const { return engine::UiInput::current(); }

// The bot acts on the field as it was drawn: its taps carry that moment, so they are judged
// where it saw the tiles whatever the frame rate.
double AutoPlay::Seen() const {
  return Sliders::sliders ? Sliders::sliders->fieldTime_sec : engine::InputEvent::kNow;
}

void AutoPlay::Tap(engine::Vec2 p) {
  engine::UiInput* in = Input();
  if (!in) return;
  const engine::Vec2 px = ToWindowPx(p);
  in->events().pointer_down(kTapPointer, px.x, px.y, Seen());
  in->events().pointer_up(kTapPointer, px.x, px.y, Seen());
}

int AutoPlay::Down(engine::Vec2 p) {
  engine::UiInput* in = Input();
  if (!in) return 0;
  // Takes the lowest free id: with 2 and 4 held it gives 3. The caller must store it in holds_
  // before the next Down(), or the same id is handed out again.
  int id = kFirstHoldPointer;
  while (std::any_of(holds_.begin(), holds_.end(), [id](const Hold& h) { return h.pointer == id; })) ++id;
  const engine::Vec2 px = ToWindowPx(p);
  in->events().pointer_down(id, px.x, px.y, Seen());
  return id;
}

void AutoPlay::update(float dt) {
  Sliders* s = Sliders::sliders;
  engine::UiInput* in = Input();
  if (!s || !in) return;

  if (dismissOverlay && s->newPlayerPrefab && s->newPlayerPrefab->active_self()) {
    Tap(center_of(*s->newPlayerPrefab));
    return;
  }
  if (pressStart && !startTapped_ && s->loaded && !s->StartPlay && s->startControl) {
    Tap(center_of(*s->startControl));
    startTapped_ = true;
    return;
  }

  // Releases: a hold ends when the tile has filled, is gone, or never took the press.
  for (auto it = holds_.begin(); it != holds_.end();) {
    ClickOn* c = it->tile && it->tile->active_self() ? it->tile->get_component<ClickOn>() : nullptr;
    if (c && c->press) it->seenPress = true;
    ++it->frames;
    // A tile that never reports a press is let go on the third update after the pointer went down,
    // so its pointer does not stay down for good.
    const bool over = !c || (it->seenPress && !c->press) || (!it->seenPress && it->frames > 2);
    if (over) {
      in->events().pointer_up(it->pointer, 0, 0, Seen());
      it = holds_.erase(it);
    } else {
      ++it;
    }
  }

  // Placed after the releases, so holds can still end while the panel is up, but no tile is
  // pressed.
  if (s->revivePanelShowing) {
    if (takeRevive && s->revivePanelTile && s->revivePanelTile->active_in_hierarchy()) {
      Tap(center_of(*s->revivePanelTile));
      ++revivesTapped;
    }
    return;
  }

  static thread_local std::vector<FieldTile> tiles;
  // A field never holds more tiles than this: the bot's lists never grow during play.
  if (tiles.capacity() < 256) tiles.reserve(256);
  if (decided_.capacity() < 256) decided_.reserve(256), holds_.reserve(16);
  UntappedTiles(*s, tiles);

  // A resume is armed: tap the marked tile.
  if (s->if_continue) {
    // One tap per resume; the flag is cleared further down once if_continue is off.
    if (!resumeTapped_)
      for (const FieldTile& t : tiles)
        if (t.click->is_miss_prefab) {
          Tap(PressPoint(*t.node, t.isLong));
          resumeTapped_ = true;
          // The field slid back: tiles passed over before the stop come round again.
          decided_.clear();
          break;
        }
    return;
  }
  resumeTapped_ = false;
  if (s->if_miss) return;

  prune(decided_);
  const float line = s->decisionLineHeight;
  // The distance min_speed covers in one frame. The floor on dt keeps the trigger from shrinking
  // to nothing on very short frames.
  const float step = s->min_speed * std::max(dt, 1.0f / 240.0f);
  // With min_speed 1200 at 60 frames per second, step is 20: Perfect presses from 10 units before
  // the line, while the other mode with a sliderWidth of 100 presses from 140.
  const float trigger = mode == Mode::Perfect ? 0.5f * step : 1.0f * s->sliderWidth + 2.0f * step;
  for (const FieldTile& t : tiles) {
    if (contains(decided_, t.node)) continue;
    // Tiles still too far off are not marked as decided, so they are looked at again next frame.
    if (t.judgement - line > trigger || t.judgement > s->height) continue;
    decided_.push_back(t.node->ref());
    ++seen_;
    const float len = s->ClipLength();
    // missFrom is a fraction of the clip: 0.5 allows misses from halfway on. If it is set and the
    // clip length is not positive, nothing is skipped.
    const bool missing = missEvery > 0 && (missFrom <= 0.0f || (len > 0.0f && s->SongClock() / len >= missFrom));
    // seen_ also counts tiles before missFrom, so with missEvery = 5 the skipped ones are those
    // whose overall count is a multiple of 5.
    if (missing && seen_ % missEvery == 0) {
      ++skipped;
      continue;
    }
    ++pressed;
    const engine::Vec2 p = PressPoint(*t.node, t.isLong);
    if (t.isLong) {
      // Down() runs before the new entry is added, so its search for a free id sees just the
      // earlier holds.
      holds_.push_back({t.node->ref(), Down(p), false, 0});
    } else {
      Tap(p);
    }
  }

  if (tapCoins && s->coinBonusRunning && s->coin) {
    prune(coinsDone_);
    engine::Node& field = s->coin->node();
    for (std::size_t i = 0; i < field.child_count(); ++i) {
      engine::Node* c = field.child(i);
      auto* coin = c->get_component<CoinClickOn>();
      if (!coin || coin->collected || contains(coinsDone_, c)) continue;
      const engine::Vec2 p = center_of(*c);
      // Coins are tapped only in the middle band, from 200 to 800 for a height of 1000. One
      // outside it is left unmarked and can be taken later.
      if (p.y < s->height * 0.2f || p.y > s->height * 0.8f) continue;
      coinsDone_.push_back(c->ref());
      ++coinsTapped;
      Tap(p);
    }
  }
}

}  // namespace cadenza
