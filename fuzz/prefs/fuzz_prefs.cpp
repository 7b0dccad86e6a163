// Stored values of the obfuscating store come from a file anyone can edit: decoding any text
// must give either nothing or a value, never a crash. The first byte splits key from value.
// A valid value for the key is also re-encoded and decoded to check the round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/secure_pref_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const engine::PrefSecret secret = [] {
    engine::PrefSecret s{};
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return s;
  }();
  static const engine::PrefCodec codec(secret);
  if (size == 0) return 0;
  std::size_t key_len = data[0] % 24;
  if (key_len > size - 1) key_len = size - 1;
  std::string key(reinterpret_cast<const char*>(data + 1), key_len);
  std::string stored(reinterpret_cast<const char*>(data + 1 + key_len), size - 1 - key_len);
  (void)codec.decode(key, stored);
  // The same input as a payload: it must round-trip exactly.
  auto encoded = codec.encode(key, engine::PrefCodec::Kind::Text, stored);
  auto back = codec.decode(key, encoded);
  if (!back || back->payload != stored || back->kind != engine::PrefCodec::Kind::Text) std::abort();
  if (codec.decode(key + "x", encoded)) std::abort();  // bound to its key
  return 0;
}
