#pragma once
// MusicContentHall: a plain song board that shows every song of the catalogue without
// recycling. One row per song id is kept in the catalogue's row registry and reused when the
// board is built again; new rows are filled with an empty page label. Rows are laid out in
// catalogue order from the content's top-left corner: row i starts at x = litlen - 2 x row width,
// y = -itemGap - itemHeight x i, and slides to x = -1 over animTime after delayTime x i. The
// content becomes litlen wide and itemHeight x n + itemGap high and is scrolled to its top.
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "src/catalogue/music_center.hpp"
#include "src/hall/ui_list.hpp"

namespace engine {
class RectTransform;
}  // namespace engine

namespace cadenza {

class MusicUIItem;

class MusicContentHall : public engine::Component {
 public:
  // Scene data.
  ViewTemplate unitPrefab;                // builds one song row under the content
  engine::RectTransform* content = nullptr;  // null: this node's own rectangle
  engine::NodeRef fewcoin;
  float itemGap = 35;
  float litlen = 980;
  float itemHeight = 70;
  float animTime = 0.2f;   // seconds
  float delayTime = 0.05f;  // seconds per row

  // The songs in play order and the row registry; the game manager's catalogue unless set.
  const OrderedMap<MusicInfoPtr>* songs = nullptr;
  std::map<std::string, MusicUIItem*>* rows = nullptr;

  // (Re)builds the board.
  void Init();
  // The rows in the order shown by the last Init.
  const std::vector<MusicUIItem*>& Shown() const { return shown_; }

 protected:
  void start() override { Init(); }

 private:
  // The rows this class registered, by song id: the registry holds bare pointers that outlive
  // their scene, so an entry is only used while its row is still alive.
  static inline std::map<std::string, engine::NodeRef> liveRows_;
  std::vector<MusicUIItem*> shown_;
};

}  // namespace cadenza
