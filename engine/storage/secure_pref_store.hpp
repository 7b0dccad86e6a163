#pragma once
// The obfuscating preference store, kept inside the plain store's database.
//
// Scheme (ours): from a 32-byte per-installation secret three keys are derived with HMAC-SHA256.
//   stored key   = "#" + hex(HMAC(name_key, key))[0..32]       (the key text never appears)
//   stored value = "c1:" + base64(iv[16] || AES-256-CTR(enc_key, iv, kind || payload) || tag[32])
//   tag          = HMAC(mac_key, be32(len(key)) || key || iv || ciphertext)
// The tag binds the value to its own key, so an edited, corrupted, truncated or swapped value is
// detected; such a read returns the caller's default and logs a warning (values are never logged).
// A read of the other type (text stored, integer asked) also returns the default.
//
// The secret comes from the setting "prefs_secret" (64 hex digits) when present, else from the
// file "prefs.key" in the data folder, created with random bytes on first run. Nothing in the code
// is a key. Losing the secret makes earlier values read as defaults; it never crashes.
// Main thread only.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/pref_store.hpp"

namespace engine {

using PrefSecret = std::array<std::uint8_t, 32>;

// Encoding and decoding of stored values; separate so the decoder can be fuzzed.
class PrefCodec {
 public:
  explicit PrefCodec(const PrefSecret& secret);
  enum class Kind : char { Integer = 'i', Text = 's' };
  struct Value {
    Kind kind;
    std::string payload;  // integer as decimal text, or the text itself
  };
  std::string stored_key(std::string_view key) const;
  std::string encode(std::string_view key, Kind kind, std::string_view payload) const;
  // nullopt for anything that is not a value this secret wrote under this key.
  std::optional<Value> decode(std::string_view key, std::string_view stored) const;

 private:
  // HMAC contexts keyed once and restarted per use (keying, copying and algorithm lookup are
  // the slow part).
  std::shared_ptr<void> name_mac_;
  std::shared_ptr<void> tag_mac_;
  std::shared_ptr<void> cipher_;  // AES-256-CTR, keyed once
};

class SecurePrefStore {
 public:
  SecurePrefStore(PrefStore& base, const PrefSecret& secret);

  std::string get_string(std::string_view key, std::string_view def = {}) const;
  int get_int(std::string_view key, int def = 0) const;
  bool set_string(std::string_view key, std::string_view value);
  bool set_int(std::string_view key, int value);

  // Reads of many keys at once (PrefStore::get_many): one pass over the store, each value's tag
  // checked once. Entry i answers keys[i]; failed checks are logged and read as absent.
  std::vector<std::optional<PrefCodec::Value>> get_many(const std::vector<std::string>& keys) const;
  // The integers under `keys`, `def` where absent or not an integer.
  std::vector<int> get_ints(const std::vector<std::string>& keys, int def) const;

  bool has_key(std::string_view key) const;
  void delete_key(std::string_view key);
  void save() { base_.save(); }

  PrefStore& base() { return base_; }
  const PrefCodec& codec() const { return codec_; }

 private:
  std::optional<PrefCodec::Value> read(std::string_view key) const;
  std::optional<PrefCodec::Value> decode_checked(std::string_view key, std::string_view stored) const;

  PrefStore& base_;
  PrefCodec codec_;
};

// The installation's secret: `from_setting` (64 hex digits) when not empty, else the file
// `data_dir`/prefs.key, created (atomically, mode 0600) when missing or unreadable.
PrefSecret load_pref_secret(const std::filesystem::path& data_dir, std::string_view from_setting = {});

}  // namespace engine
