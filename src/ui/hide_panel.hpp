#pragma once
// HidePanel: lets a panel's own button hide it.
#include "engine/core/component.hpp"

namespace cadenza {

class HidePanel : public engine::Component {
 public:
  void DeActive();
};

}  // namespace cadenza
