/*
 * Two matching counters for the coin and star totals. Both register a callback with the manager on
 * awake, and the same GetValue serves the first display and later changes.
 */
#include "src/results/coin_star_counters.hpp"

#include <string>

#include "engine/core/node.hpp"
#include "engine/ui/text.hpp"
#include "src/player/coin_star_manager.hpp"

namespace cadenza {

namespace {
void write(engine::Text* a, engine::Text* b, int value) {
  const std::string s = std::to_string(value);
  if (a) a->text = s;
  if (b) b->text = s;
}

}  // namespace

void SetCoinNum::awake() {
  if (!m_Content) m_Content = node().get_component<engine::Text>();
  if (auto* m = CoinStarManager::Instance()) m->AddCoinCB(this, [this] { GetValue(); }, &node());
  // Shows the total at once instead of waiting for a change; without a manager the text stays as
  // it is.
  GetValue();
}

void SetCoinNum::GetValue() {
  if (auto* m = CoinStarManager::Instance()) write(m_Content, m_Content_3D, m->CoinNum());
}

void SetStarNum::awake() {
  if (!m_Content) m_Content = node().get_component<engine::Text>();
  if (auto* m = CoinStarManager::Instance()) m->AddStarCB(this, [this] { GetValue(); }, &node());
  GetValue();
}

void SetStarNum::GetValue() {
  if (auto* m = CoinStarManager::Instance()) write(m_Content, m_Content_3D, m->StarNum());
}

}  // namespace cadenza
