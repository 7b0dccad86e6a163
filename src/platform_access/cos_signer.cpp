/*
 * Builds the authorization string for a COS request. The request is first written in a canonical
 * text form, whose SHA-1 goes into a second text together with the key time; that text is then
 * signed with a key derived from the secret.
 */
#include "src/platform_access/cos_signer.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace cadenza {

namespace {

std::string hex(const unsigned char* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string lower(std::string s) {
  // Taking unsigned char matters: std::tolower is undefined for negative values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// "a=1&b=2" and "a;b" for a set of name/value pairs.
std::pair<std::string, std::string> canonical(const std::map<std::string, std::string>& pairs) {
  std::vector<std::pair<std::string, std::string>> items;
  // Lower-casing after encoding also affects the escapes in names: "a/B" becomes "a%2fb", while
  // values keep upper-case escapes.
  for (auto& [k, v] : pairs) items.emplace_back(lower(CosUrlEncode(k)), CosUrlEncode(v));
  // The map's order is that of the raw names, so sorting is needed again: "B", "a" must become
  // "a;b".
  std::sort(items.begin(), items.end());
  std::string joined, names;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) {
      joined += '&';
      names += ';';
    }
    joined += items[i].first + "=" + items[i].second;
    names += items[i].first;
  }
  return {joined, names};
}

}  // namespace

std::string CosUrlEncode(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Works byte by byte: a space becomes %20, and a multi-byte UTF-8 character becomes several
      // escapes.
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string HmacSha1Hex(std::string_view key, std::string_view data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), mac, &size);
  return hex(mac, size);
}

std::string Sha1Hex(std::string_view data) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return hex(digest, sizeof digest);
}

std::string CosHttpString(const CosSignRequest& r) {
  // The path is used as given, neither encoded nor lower-cased. Empty parameters or headers still
  // leave their line break.
  return lower(r.method) + "\n" + r.path + "\n" + canonical(r.params).first + "\n" + canonical(r.headers).first + "\n";
}

std::string CosStringToSign(std::string_view keyTime, std::string_view httpString) {
  return "sha1\n" + std::string(keyTime) + "\n" + Sha1Hex(httpString) + "\n";
}

std::string CosAuthorization(std::string_view secretId, std::string_view secretKey, std::string_view keyTime,
                             const CosSignRequest& r) {
  // The derived key is the 40-character hex text, not the 20 raw bytes. The same keyTime must
  // appear here, in the signed text and in the result.
  std::string signKey = HmacSha1Hex(secretKey, keyTime);
  std::string signature = HmacSha1Hex(signKey, CosStringToSign(keyTime, CosHttpString(r)));
  return "q-sign-algorithm=sha1&q-ak=" + std::string(secretId) + "&q-sign-time=" + std::string(keyTime) +
         "&q-key-time=" + std::string(keyTime) + "&q-header-list=" + canonical(r.headers).second +
         "&q-url-param-list=" + canonical(r.params).second + "&q-signature=" + signature;
}

}  // namespace cadenza
