#pragma once
// On-screen counters of the coin and star totals. When created each registers with the
// CoinStarManager, finds its text (m_Content, else the text on its own object) and shows the
// current total. A counter whose object is gone stays registered and does nothing.
#include "engine/core/component.hpp"

namespace engine {
class Text;
}

namespace cadenza {

class SetCoinNum : public engine::Component {
 public:
  engine::Text* m_Content = nullptr;
  engine::Text* m_Content_3D = nullptr;  // no text meshes here; kept for layouts that set it
  void GetValue();

 protected:
  void awake() override;
};

class SetStarNum : public engine::Component {
 public:
  engine::Text* m_Content = nullptr;
  engine::Text* m_Content_3D = nullptr;
  void GetValue();

 protected:
  void awake() override;
};

}  // namespace cadenza
