/*
 * Checks the form of a board key and turns it into the hex digest that writes carry.
 */
#include "server/board_key.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include <fmt/format.h>

namespace cadenza::board {

std::optional<std::string> HashBoardKey(std::string_view key) {
  if (key.size() < 16 || key.size() > 256) return std::nullopt;
  if (!std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7F; })) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::string hex;
  hex.reserve(length * 2);
  // Two digits per byte, zeros included, so the 32-byte digest always gives 64 characters.
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

}  // namespace cadenza::board
