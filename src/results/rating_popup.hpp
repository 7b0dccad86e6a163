#pragma once
// The review prompt: five rating stars, a close button and a rate button. Nothing in the play
// flow opens it; closing it runs the results sequence.
#include <array>

#include "engine/core/component.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace cadenza {

class RatingPopup : public engine::Component {
 public:
  engine::Node* Popup = nullptr;
  engine::Sprite OnSprite, OffSprite;
  std::array<engine::Image*, 5> StarBtnList{};
  engine::Node* CloseBtn = nullptr;
  engine::Node* JumpToBtn = nullptr;
  bool showRate = false;

  // Stars 0..idx lit, the others unlit.
  void SetValue(int idx);
  void OpenPopUp();
  void JumpToBtnClick();
  void CloseBtnClick();
};

}  // namespace cadenza
