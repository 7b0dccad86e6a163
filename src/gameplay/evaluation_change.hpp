#pragma once
// The skin's "perfect" hit effect: colours its two images for the skin ("#F8F4DE" for 电玩城,
// white for the others). The live instance registers itself as Instance. Main thread only.
#include "engine/core/component.hpp"
#include "src/skins/skin_info.hpp"

namespace engine {
class Image;
}

namespace cadenza {

class EvaluationChange : public engine::Component {
 public:
  static inline EvaluationChange* Instance = nullptr;
  engine::Image* image1 = nullptr;  // null: the first two images of this node's subtree
  engine::Image* image2 = nullptr;

  void EffectChange(SkinNameEnum skin);

 protected:
  void awake() override;
  void on_destroy() override;
};

}  // namespace cadenza
