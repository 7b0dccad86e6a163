#pragma once
// SizeFitter: sizes a horizontal row to the width of its items. Each time the row is enabled it
// waits for the end of the frame (so the items have their sizes), then sets the row's size to
// (sum of the widths of its first n descendant rectangles, 100), n = its direct child count.
#include "engine/core/component.hpp"

namespace cadenza {

class SizeFitter : public engine::Component {
 public:
  static constexpr float kRowHeight = 100.0f;
  // The measuring step on its own (what the end-of-frame wait leads to).
  void Fit();

 protected:
  void on_enable() override;
};

}  // namespace cadenza
