/*
 * Maps each switch to a key in one of two stores, reading through on every get and writing through
 * on every set, so the fields are only copies of the last value seen. The stores are looked up on
 * each call: the ones given to the constructor if there are any, else the process-wide ones.
 */
#include "src/core/config_center.hpp"

#include "engine/storage/storage.hpp"

namespace cadenza {

engine::PrefStore& ConfigCenter::prefs() { return prefs_ ? *prefs_ : engine::Storage::prefs(); }
engine::SecurePrefStore& ConfigCenter::secure() { return secure_ ? *secure_ : engine::Storage::secure(); }

// The other fields keep their defaults until their getter or setter is called.
void ConfigCenter::Init() {
  isVibration = prefs().get_bool("isVibration", true);
  isNewPlayer = prefs().get_bool("isNewPlayer", true);
}

bool ConfigCenter::IsVibration() { return isVibration = prefs().get_bool("isVibration", true); }
void ConfigCenter::SetIsVibration(bool value) {
  isVibration = value;
  prefs().set_bool("isVibration", value);
}

bool ConfigCenter::IsScreenVibration() { return isScreenVibration = prefs().get_bool("isScreenVibration", true); }
void ConfigCenter::SetIsScreenVibration(bool value) {
  isScreenVibration = value;
  prefs().set_bool("isScreenVibration", value);
}

bool ConfigCenter::IsEffect() { return isEffict = prefs().get_bool("isEffect", true); }
void ConfigCenter::SetIsEffect(bool value) {
  isEffict = value;
  prefs().set_bool("isEffect", value);
  // Called after the store is written, so a listener that reads the switch gets the new value. It
  // also fires when the value has not changed, and being static it serves all instances.
  if (effectSwitched) effectSwitched(value);
}

bool ConfigCenter::IsHitEffict() { return isHitEffict = prefs().get_bool("isHitEffict", true); }
void ConfigCenter::SetIsHitEffict(bool value) {
  isHitEffict = value;
  prefs().set_bool("isHitEffict", value);
}

bool ConfigCenter::IsNewPlayer() { return isNewPlayer = prefs().get_bool("isNewPlayer", true); }
void ConfigCenter::SetIsNewPlayer(bool value) {
  prefs().set_bool("isNewPlayer", value);
  isNewPlayer = value;
}

int ConfigCenter::PlayNum() { return playNum = secure().get_int("play_num", 0); }
void ConfigCenter::SetPlayNum(int value) {
  playNum = value;
  secure().set_int("play_num", value);
}

}  // namespace cadenza
