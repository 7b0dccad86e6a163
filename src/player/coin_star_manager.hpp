#pragma once
// The player's coin and star totals. Both live in the obfuscating store ("coinNum", default 200;
// "starNum", default 0) and every change is announced to the registered counters. A scene
// singleton kept across scene changes; StartInit runs once at start-up. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/core/singletons.hpp"

namespace cadenza {

class CoinStarManager final : public SceneSingleton<CoinStarManager> {
 public:
  static constexpr std::int32_t kDefaultCoins = 200;

  // A change callback and the key that tells two registrations of the same callback apart.
  struct Callback {
    const void* owner = nullptr;  // who registered; one registration per owner
    std::function<void()> fn;
    engine::NodeRef bound;        // when set: the registration lapses once this node is gone
    bool has_bound = false;
  };

  std::int32_t coinNum = kDefaultCoins;
  std::int32_t starNum = 0;
  std::vector<Callback> CallBackCoinNum;
  std::vector<Callback> CallBackStarNum;

  // Reads both totals (the process-wide obfuscating store unless one is given).
  void StartInit(engine::SecurePrefStore* store = nullptr);

  std::int32_t CoinNum() const { return coinNum; }
  std::int32_t StarNum() const { return starNum; }
  // Store the value, write it through, then call every callback in registration order (also
  // when the value did not change).
  void SetCoinNum(std::int32_t value);
  void SetStarNum(std::int32_t value);

  // Appends unless the same owner already registered a callback of that kind. A callback bound
  // to a node lapses with it (then a new owner at the same address can register again).
  void AddCoinCB(const void* owner, std::function<void()> fn, const engine::Node* bound = nullptr);
  void AddStarCB(const void* owner, std::function<void()> fn, const engine::Node* bound = nullptr);

 private:
  engine::SecurePrefStore& store() const;
  static void Notify(const std::vector<Callback>& list);
  engine::SecurePrefStore* store_ = nullptr;
};

}  // namespace cadenza
