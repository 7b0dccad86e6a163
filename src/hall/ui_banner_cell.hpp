#pragma once
// A banner cell of the hall's "All" list: a picture that slides in with the rows. No tap action.
#include "src/hall/ui_component.hpp"

namespace cadenza {

class UIBannerCell : public UIBanner {
 public:
  void Play(float delay, float duration);      // jump to the mirrored x, tween back
  void PlayBack(float delay, float duration);  // tween to the mirrored x over a third of the time

 private:
  float rememberedX_ = 0;
};

}  // namespace cadenza
