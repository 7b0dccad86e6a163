/*
 * Keeps preferences in a PrefStore under hashed names, with values encrypted and tagged. One
 * 32-byte secret yields three keys: for row names, for the cipher and for the tag. A write turns
 * the key into a row name and stores the prefix and the base64 of IV, ciphertext and tag; a read
 * finds the row by the same name, checks the tag, and only then decrypts. A value that fails any
 * check reads as the caller's default. The keyed OpenSSL contexts are restarted for each use, so
 * calls that share them must not overlap, even const ones.
 */
#include "engine/storage/secure_pref_store.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/storage/atomic_file.hpp"

namespace engine {

namespace {

constexpr std::string_view kPrefix = "c1:";
// One AES block, which CTR mode takes as its starting counter.
constexpr std::size_t kIvSize = 16;
// The full HMAC-SHA256 output, not shortened.
constexpr std::size_t kTagSize = 32;

using Bytes = std::string;  // raw bytes

// One-shot HMAC that derives the separate keys from the secret: a different label as data gives an
// unrelated key.
std::array<std::uint8_t, 32> hmac(const std::uint8_t* key, std::size_t key_len,
                                  std::string_view data) {
  std::array<std::uint8_t, 32> out{};
  unsigned int len = 0;
  HMAC(EVP_sha256(), key, static_cast<int>(key_len), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out.data(), &len);
  return out;
}

std::shared_ptr<void> keyed_mac(const std::array<std::uint8_t, 32>& key) {
  // Fetched once and kept for the life of the process, since looking up an algorithm is slow
  // compared with using it.
  static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
  if (!ctx || EVP_MAC_init(ctx, key.data(), key.size(), params) != 1) {
    spdlog::critical("secure prefs: HMAC-SHA256 is not available");
    EVP_MAC_CTX_free(ctx);
    return nullptr;
  }
  // The deleter remembers the real type, so the owner can hold a plain void pointer without
  // knowing OpenSSL's types.
  return std::shared_ptr<void>(ctx, [](void* p) { EVP_MAC_CTX_free(static_cast<EVP_MAC_CTX*>(p)); });
}

// The MAC of the pieces one after another. Restarting a keyed HMAC context without a key keeps
// its key (and the hashed key pads): no copy, no allocation per use.
std::array<std::uint8_t, 32> mac_of(const std::shared_ptr<void>& keyed, std::initializer_list<std::string_view> pieces) {
  std::array<std::uint8_t, 32> out{};
  if (!keyed) return out;
  auto* c = static_cast<EVP_MAC_CTX*>(keyed.get());
  bool ok = EVP_MAC_init(c, nullptr, 0, nullptr) == 1;
  // The pieces are joined without separators: {"ab", "c"} and {"a", "bc"} give the same MAC. A
  // caller for whom the boundary matters must include a length, as tag_of does.
  for (std::string_view p : pieces)
    ok = ok && EVP_MAC_update(c, reinterpret_cast<const unsigned char*>(p.data()), p.size()) == 1;
  std::size_t len = 0;
  if (!ok || EVP_MAC_final(c, out.data(), &len, out.size()) != 1) spdlog::error("secure prefs: HMAC failed");
  return out;
}

std::string hex(const std::uint8_t* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}

std::optional<PrefSecret> parse_hex_secret(std::string_view text) {
  // The key file ends in a newline, so trailing line ends and spaces are dropped before the length
  // check.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  if (text.size() != 64) return std::nullopt;
  PrefSecret out{};
  for (std::size_t i = 0; i < 32; ++i) {
    unsigned v = 0;
    auto r = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, v, 16);
    // Both digits must be consumed. For "4g" from_chars succeeds with 4 but stops after one
    // character, and the pointer check rejects it.
    if (r.ec != std::errc() || r.ptr != text.data() + 2 * i + 2) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(v);
  }
  return out;
}

std::string base64_encode(std::string_view in) {
  // Four characters for every three bytes, rounded up: 49 bytes need 4 * 17 = 68. EVP_EncodeBlock
  // also writes a closing zero, which lands on the string's own terminator.
  std::string out(4 * ((in.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<Bytes> base64_decode(std::string_view in) {
  if (in.empty() || in.size() % 4 != 0) return std::nullopt;
  // EVP_DecodeBlock tolerates white space around the text, so other characters are refused first.
  for (char c : in)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
      return std::nullopt;
  Bytes out(in.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0) return std::nullopt;
  std::size_t len = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding as zero bytes.
  if (in.size() >= 1 && in[in.size() - 1] == '=') --len;
  // For "QQ==" the decoder reports 3 bytes, and the two padding marks bring that down to 1, the
  // letter A. "QR==" gives the same byte but encodes back to "QQ==", so the comparison below
  // refuses it.
  if (in.size() >= 2 && in[in.size() - 2] == '=') --len;
  out.resize(len);
  // Only the canonical form: otherwise spare bits of the last character could change unseen.
  if (base64_encode(out) != in) return std::nullopt;
  return out;
}

// An AES-256-CTR context with the key set once (its key schedule is the costly part).
std::shared_ptr<void> keyed_cipher(const std::array<std::uint8_t, 32>& key) {
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
  EVP_CIPHER_CTX* ctx = cipher ? EVP_CIPHER_CTX_new() : nullptr;
  const bool ok = ctx && EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), nullptr) == 1;
  // The context holds its own reference to the cipher, so this one can go whether or not the setup
  // worked.
  EVP_CIPHER_free(cipher);
  if (!ok) {
    spdlog::critical("secure prefs: AES-256-CTR is not available");
    EVP_CIPHER_CTX_free(ctx);
    return nullptr;
  }
  return std::shared_ptr<void>(ctx, [](void* p) { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(p)); });
}

// Setting only the IV restarts the counter with the key kept.
bool aes_ctr(const std::shared_ptr<void>& keyed, const std::uint8_t* iv, std::string_view in, Bytes& out) {
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(keyed.get());
  if (!ctx) return false;
  // CTR output is as long as its input, with no padding. Encrypting and decrypting are the same
  // operation, so encode and decode both use this function.
  out.assign(in.size(), '\0');
  int len = 0;
  const bool ok = EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, iv) == 1 &&
                  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                    reinterpret_cast<const unsigned char*>(in.data()),
                                    static_cast<int>(in.size())) == 1;
  return ok && static_cast<std::size_t>(len) == in.size();
}

// The tag covers be32(len(key)) || key || iv || ciphertext.
std::array<std::uint8_t, 32> tag_of(const std::shared_ptr<void>& tag_mac, std::string_view key, std::string_view iv_and_ct) {
  // The length fixes where the key ends: "ab" is preceded by the bytes 0, 0, 0, 2. Without it,
  // bytes could shift between the key and the body under the same tag.
  const auto n = static_cast<std::uint32_t>(key.size());
  const char length[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                          static_cast<char>(n)};
  return mac_of(tag_mac, {std::string_view(length, 4), key, iv_and_ct});
}

}  // namespace

// Each label gives its own key, so names, encryption and tags do not share one. Changing a label
// has the effect of a new secret: existing rows are no longer found or no longer pass their check.
PrefCodec::PrefCodec(const PrefSecret& secret) {
  name_mac_ = keyed_mac(hmac(secret.data(), secret.size(), "cadenza prefs: key names"));
  auto enc_key = hmac(secret.data(), secret.size(), "cadenza prefs: value cipher");
  cipher_ = keyed_cipher(enc_key);
  // The cipher context has its own expanded form of the key by now, so this copy is wiped.
  OPENSSL_cleanse(enc_key.data(), enc_key.size());
  tag_mac_ = keyed_mac(hmac(secret.data(), secret.size(), "cadenza prefs: value tag"));
}

// Builds "#" and the first 16 bytes of the name's MAC as 32 hex digits; a first byte of 0x3f fills
// out[1] with '3' and out[2] with 'f'. The result must be the same every time, as it is how the
// row is found again.
std::string PrefCodec::stored_key(std::string_view key) const {
  auto h = mac_of(name_mac_, {key});
  static const char* digits = "0123456789abcdef";
  std::string out(33, '#');
  for (std::size_t i = 0; i < 16; ++i) {
    out[1 + 2 * i] = digits[h[i] >> 4];
    out[2 + 2 * i] = digits[h[i] & 15];
  }
  return out;
}

// The kind goes in front of the payload as one byte and is encrypted with it. The integer 42 makes
// 3 plain bytes, a body of 16 + 3 + 32 = 51, and 68 base64 characters, 71 with the prefix. A fresh
// IV makes equal values look different, and CTR needs one because a repeated IV repeats the key
// stream.
std::string PrefCodec::encode(std::string_view key, Kind kind, std::string_view payload) const {
  std::uint8_t iv[kIvSize];
  if (RAND_bytes(iv, sizeof iv) != 1) spdlog::warn("secure prefs: no random bytes for the IV");
  std::string plain;
  plain.push_back(static_cast<char>(kind));
  plain.append(payload);
  Bytes body(reinterpret_cast<const char*>(iv), kIvSize);
  Bytes ct;
  aes_ctr(cipher_, iv, plain, ct);
  body += ct;
  // Made over the IV and the ciphertext, so decode can check it before decrypting anything.
  auto tag = tag_of(tag_mac_, key, body);
  body.append(reinterpret_cast<const char*>(tag.data()), tag.size());
  return std::string(kPrefix) + base64_encode(body);
}

std::optional<PrefCodec::Value> PrefCodec::decode(std::string_view key, std::string_view stored) const {
  if (stored.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  auto body = base64_decode(stored.substr(kPrefix.size()));
  // The smallest body is 16 + 1 + 32 = 49 bytes: an empty payload still has its kind byte, which
  // is why plain[0] exists further down.
  if (!body || body->size() < kIvSize + 1 + kTagSize) return std::nullopt;
  std::string_view all(*body);
  std::string_view signed_part = all.substr(0, all.size() - kTagSize);
  // The plain key is part of the tag, so a value copied into another key's row fails here.
  auto want = tag_of(tag_mac_, key, signed_part);
  // The comparison takes the same time wherever the bytes differ, unlike memcmp.
  if (CRYPTO_memcmp(want.data(), all.data() + signed_part.size(), kTagSize) != 0) return std::nullopt;
  Bytes plain;
  // The body starts with the IV, so its first 16 bytes are passed as such and the cipher input
  // begins after them.
  if (!aes_ctr(cipher_, reinterpret_cast<const std::uint8_t*>(all.data()), signed_part.substr(kIvSize),
               plain))
    return std::nullopt;
  Kind kind = static_cast<Kind>(plain[0]);
  if (kind != Kind::Integer && kind != Kind::Text) return std::nullopt;
  return Value{kind, plain.substr(1)};
}

// The base store is used by reference and must outlive this object.
SecurePrefStore::SecurePrefStore(PrefStore& base, const PrefSecret& secret) : base_(base), codec_(secret) {}

std::optional<PrefCodec::Value> SecurePrefStore::read(std::string_view key) const {
  auto stored = base_.find_string(codec_.stored_key(key));
  // An absent key is normal and returns without a warning; only a row that exists but does not
  // decode is logged.
  if (!stored) return std::nullopt;
  return decode_checked(key, *stored);
}

std::optional<PrefCodec::Value> SecurePrefStore::decode_checked(std::string_view key, std::string_view stored) const {
  auto v = codec_.decode(key, stored);
  if (!v) spdlog::warn("secure prefs: stored value of '{}' failed its integrity check; reading the default", key);
  return v;
}

std::vector<std::optional<PrefCodec::Value>> SecurePrefStore::get_many(const std::vector<std::string>& keys) const {
  std::vector<std::string> stored_keys;
  stored_keys.reserve(keys.size());
  for (const std::string& key : keys) stored_keys.push_back(codec_.stored_key(key));
  auto stored = base_.get_many(stored_keys);
  std::vector<std::optional<PrefCodec::Value>> out(keys.size());
  // An integer row was not written by this class. It is passed on as empty text, which lacks the
  // prefix and so fails with the same warning as in a single read.
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (stored[i]) out[i] = decode_checked(keys[i], stored[i]->is_integer ? std::string_view() : stored[i]->text);
  return out;
}

namespace {
// The payload must be a whole decimal number: "12x" is refused because parsing stops early.
// Reading it as long long lets "2147483648" parse and then fail the range check, so the caller's
// default is used.
std::optional<int> int_payload(const std::optional<PrefCodec::Value>& v) {
  if (!v || v->kind != PrefCodec::Kind::Integer) return std::nullopt;
  long long n = 0;
  const std::string& p = v->payload;
  auto r = std::from_chars(p.data(), p.data() + p.size(), n);
  if (r.ec != std::errc() || r.ptr != p.data() + p.size() || n < std::numeric_limits<int>::min() ||
      n > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(n);
}
}  // namespace

std::vector<int> SecurePrefStore::get_ints(const std::vector<std::string>& keys, int def) const {
  auto values = get_many(keys);
  std::vector<int> out(keys.size(), def);
  for (std::size_t i = 0; i < keys.size(); ++i) out[i] = int_payload(values[i]).value_or(def);
  return out;
}

std::string SecurePrefStore::get_string(std::string_view key, std::string_view def) const {
  auto v = read(key);
  if (!v || v->kind != PrefCodec::Kind::Text) return std::string(def);
  return v->payload;
}

int SecurePrefStore::get_int(std::string_view key, int def) const { return int_payload(read(key)).value_or(def); }

bool SecurePrefStore::set_string(std::string_view key, std::string_view value) {
  return base_.set_string(codec_.stored_key(key), codec_.encode(key, PrefCodec::Kind::Text, value));
}

// The base row is a text even for a number, as the real kind is inside the encrypted value. The
// base store's own get_int would therefore return its default for such a row.
bool SecurePrefStore::set_int(std::string_view key, int value) {
  return base_.set_string(codec_.stored_key(key),
                          codec_.encode(key, PrefCodec::Kind::Integer, std::to_string(value)));
}

// Looks only for the row, without decoding it, so a key can be present while its value still reads
// as the default.
bool SecurePrefStore::has_key(std::string_view key) const { return base_.has_key(codec_.stored_key(key)); }

void SecurePrefStore::delete_key(std::string_view key) { base_.delete_key(codec_.stored_key(key)); }

// Tries the setting, then the key file, and otherwise makes a new secret and saves it. Stored
// values can be read only with the secret that wrote them, so a different one turns them all into
// defaults.
PrefSecret load_pref_secret(const std::filesystem::path& data_dir, std::string_view from_setting) {
  if (!from_setting.empty()) {
    if (auto s = parse_hex_secret(from_setting)) return *s;
    spdlog::error("setting prefs_secret is not 64 hex digits; using the data folder's key file");
  }
  std::filesystem::path file = data_dir / "prefs.key";
  std::string text;
  if (read_file(file, text)) {
    if (auto s = parse_hex_secret(text)) return *s;
    std::error_code ec;
    // Renamed before a new key takes its place, so that the old contents can still be repaired by
    // hand.
    std::filesystem::path aside = file;
    aside += ".unreadable";
    std::filesystem::rename(file, aside, ec);
    spdlog::error("prefs key file {} is unreadable; kept as {} and made a new one (earlier "
                  "obfuscated values will read as defaults)",
                  file.string(), aside.string());
  }
  PrefSecret s{};
  if (RAND_bytes(s.data(), static_cast<int>(s.size())) != 1) {
    spdlog::critical("no random bytes for the prefs key");
  }
  std::string body = hex(s.data(), s.size()) + "\n";
  // 0600 limits the file to its owner from the moment it is created.
  write_file_atomic(file, body, nullptr, 0600);
  OPENSSL_cleanse(body.data(), body.size());
  return s;
}

}  // namespace engine
