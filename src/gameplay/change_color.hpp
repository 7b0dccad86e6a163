#pragma once
// The background colour variants of the play screen. A tap on a colour-change tile switches to
// the next variant (1 -> 2 -> 3 -> 1): the new background grows over the screen in 1 s, the old
// one is pooled, and every tile in the field is re-dressed with the variant's skin record. A tap
// while a change runs is ignored. Backgrounds are pooled as "bg1", "bg2", "bg3".
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "src/skins/skin_info.hpp"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace cadenza {

class ChangeColor : public engine::Component {
 public:
  engine::NodeRef nowactive;  // current background
  engine::NodeRef bg;         // next background
  std::array<engine::Image*, 3> originalImgs{};  // the three variant backgrounds ("bg1".."bg3")
  std::vector<SkinInfo> images;                  // one record per variant
  int32_t index = 1;     // next variant to switch to, 0-based
  int32_t nowindex = 0;  // variant in use, 0-based
  bool ifchange = true;  // no change in progress
  SkinNameEnum skinName = SkinNameEnum::默认皮肤;
  // The tile field whose children Change() re-dresses (null: the tile host's field).
  engine::RectTransform* field = nullptr;
  // The templates made later tiles are copied from; re-dressed too (null when absent).
  engine::Node* lightTemplate = nullptr;
  engine::Node* longTemplate = nullptr;
  // Sets both templates with the skin at a variant when the field held no tile of a kind.
  std::function<void(SkinNameEnum, int32_t, bool)> setSkin;
  // The decision line image; a variant with its own line shows it (null when absent).
  engine::Image* decisionLineImage = nullptr;
  // Screen size for the grow step (0: the tile host's play area).
  float screenWidth = 0.0f, screenHeight = 0.0f;

  void ChangeBG();
  void Change();
  void SetBg(SkinNameEnum skin);

 protected:
  void start() override;

 private:
  void DressLong(engine::Node& tile, const SkinInfo& rec) const;
  void DressLight(engine::Node& tile, const SkinInfo& rec) const;
  std::uint32_t seed_ = 2463534242u;
};

}  // namespace cadenza
