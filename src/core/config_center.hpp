#pragma once
// The player's persisted switches. Every get reads the store (refreshing the field) and every set
// writes through, so the store is the truth and a second ConfigCenter sees a change at once.
// Bools live in the plain store as 1/0 ("isVibration", "isScreenVibration", "isEffect",
// "isHitEffict", "isNewPlayer", default true); "play_num" in the obfuscating store (default 0).
// Main thread only.
#include <functional>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"

namespace cadenza {

class ConfigCenter {
 public:
  // No store access here; the process-wide stores are reached on first use.
  ConfigCenter() = default;
  // For tools and tests: explicit stores.
  ConfigCenter(engine::PrefStore& prefs, engine::SecurePrefStore& secure) : prefs_(&prefs), secure_(&secure) {}

  // Reads IsVibration and IsNewPlayer into their fields.
  void Init();

  bool IsVibration();
  void SetIsVibration(bool value);
  bool IsScreenVibration();
  void SetIsScreenVibration(bool value);
  bool IsEffect();
  void SetIsEffect(bool value);
  bool IsHitEffict();
  void SetIsHitEffict(bool value);
  bool IsNewPlayer();
  void SetIsNewPlayer(bool value);
  int PlayNum();
  void SetPlayNum(int value);

  // Told of every SetIsEffect (the sound manager keeps a copy of the switch for its effects).
  static inline std::function<void(bool)> effectSwitched;

  // The in-memory copies, as last read or written.
  bool isVibration = true;
  bool isScreenVibration = true;
  bool isEffict = true;
  bool isHitEffict = true;
  bool isNewPlayer = true;
  int playNum = 0;

 private:
  engine::PrefStore& prefs();
  engine::SecurePrefStore& secure();
  engine::PrefStore* prefs_ = nullptr;
  engine::SecurePrefStore* secure_ = nullptr;
};

}  // namespace cadenza
