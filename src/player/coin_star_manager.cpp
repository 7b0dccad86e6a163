/*
 * Keeps two totals in memory, mirrors them to a preference store and tells listeners about each
 * set. StartInit picks the store and loads the values without notifying; the setters then update
 * memory, write the store and run that total's callbacks, so a callback reads the new value from
 * either place.
 */
#include "src/player/coin_star_manager.hpp"

#include "engine/storage/storage.hpp"

namespace cadenza {

engine::SecurePrefStore& CoinStarManager::store() const {
  return store_ ? *store_ : engine::Storage::secure();
}

void CoinStarManager::StartInit(engine::SecurePrefStore* s) {
  store_ = s;
  coinNum = store().get_int("coinNum", kDefaultCoins);
  starNum = store().get_int("starNum", 0);
}

void CoinStarManager::Notify(const std::vector<Callback>& list) {
  // A callback may register another; index so the walk survives the growth.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].has_bound && !list[i].bound.get()) continue;
    // Copied because a callback that registers another can reallocate the list and destroy the
    // function while it runs.
    auto fn = list[i].fn;
    if (fn) fn();
  }
}

void CoinStarManager::SetCoinNum(std::int32_t value) {
  coinNum = value;
  store().set_int("coinNum", value);
  Notify(CallBackCoinNum);
}

void CoinStarManager::SetStarNum(std::int32_t value) {
  starNum = value;
  store().set_int("starNum", value);
  Notify(CallBackStarNum);
}

namespace {
void add_unique(std::vector<CoinStarManager::Callback>& list, const void* owner, std::function<void()> fn,
                const engine::Node* bound) {
  std::erase_if(list, [](const CoinStarManager::Callback& c) { return c.has_bound && !c.bound.get(); });
  // A repeated owner keeps its first function; the new one is dropped.
  for (const auto& c : list)
    if (c.owner == owner) return;
  list.push_back({owner, std::move(fn), engine::NodeRef(bound), bound != nullptr});
}
}  // namespace

void CoinStarManager::AddCoinCB(const void* owner, std::function<void()> fn, const engine::Node* bound) {
  add_unique(CallBackCoinNum, owner, std::move(fn), bound);
}
void CoinStarManager::AddStarCB(const void* owner, std::function<void()> fn, const engine::Node* bound) {
  add_unique(CallBackStarNum, owner, std::move(fn), bound);
}

}  // namespace cadenza
