#pragma once
// xorshift32 for the play screen's effects: small, repeatable and free of allocation; no effect
// needs better randomness.
#include <cstdint>

namespace cadenza {

inline std::uint32_t EffectRandom(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// In [0, 1).
inline float EffectRandom01(std::uint32_t& s) {
  return static_cast<float>(EffectRandom(s) & 0xFFFFFF) / static_cast<float>(0x1000000);
}

}  // namespace cadenza
