/*
 * Fills a content area with one row per catalogue song, reusing rows that are still alive, and
 * slides them in one after another. Init first settles the row for each song through the registry,
 * then places and animates them in a second pass, and last sizes the content and rewinds the
 * scroll.
 */
#include "src/hall/music_content_hall.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/node.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "src/hall/music_ui_item.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

void MusicContentHall::Init() {
  auto* gm = GameManager::Instance();
  MusicCenter* mc = gm ? gm->musicCenter.get() : nullptr;
  const OrderedMap<MusicInfoPtr>* list = songs ? songs : (mc ? &mc->MusicList_ : nullptr);
  std::map<std::string, MusicUIItem*>* registry = rows ? rows : (mc ? &mc->MusicUiItems : nullptr);
  shown_.clear();
  if (!list || !registry || !unitPrefab) {
    spdlog::warn("song board: no catalogue or row template");
    return;
  }
  engine::RectTransform& area = content ? *content : engine::rect_transform_of(node());
  for (const auto& [id, info] : *list) {
    if (!info) continue;
    MusicUIItem* row = nullptr;
    if (auto it = registry->find(id); it != registry->end()) {
      // The registry pointer is only compared by address, never followed, until the node reference
      // shows that the row still exists.
      engine::Node* alive = liveRows_.count(id) ? liveRows_[id].get() : nullptr;
      if (alive && alive->get_component<MusicUIItem>() == it->second)
        row = it->second;
      else
        registry->erase(it);  // a row that went with its scene
    }
    if (!row) {
      row = dynamic_cast<MusicUIItem*>(&unitPrefab(area.node()));
      if (!row) {
        spdlog::error("song board: the row template does not make a song row");
        return;
      }
      (*registry)[id] = row;
      liveRows_[id] = row->node().ref();
      row->Init(info, "", fewcoin.get());
    }
    // A reused row may hang under another parent, so it is moved here before being placed.
    if (row->node().parent() != &area.node()) row->node().set_parent(area.node());
    row->node().set_active(true);
    shown_.push_back(row);
  }

  auto* tweens = engine::TweenManager::current();
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    auto& rt = engine::rect_transform_of(shown_[i]->node());
    const float fi = static_cast<float>(i);
    rt.set_anchors({0, 1}, {0, 1});
    rt.set_scale({1, 1});
    // With the default values and a row 980 wide, row 2 starts at x = -980, y = -175 and waits 0.1
    // s.
    rt.set_anchored_position({litlen - 2.0f * rt.size().x, -itemGap - itemHeight * fi});
    if (tweens) {
      // Ends a slide left from an earlier Init, which would otherwise fight the new one over x.
      tweens->kill_bound_to(rt.node());
      engine::tween_anchored_position_x(rt, -1.0f, animTime).set_delay(delayTime * fi);
    } else {
      rt.set_anchored_position_x(-1.0f);
    }
  }
  area.set_size({litlen, itemHeight * static_cast<float>(shown_.size()) + itemGap});
  area.set_anchored_position_y(0);
  // Leftover scroll speed would carry the content away from its top again.
  if (engine::Node* parent = area.node().parent())
    if (auto* scroll = parent->get_component<engine::ScrollView>()) scroll->stop_movement();
}

}  // namespace cadenza
