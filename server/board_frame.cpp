/*
 * Builds and reads the four-byte little-endian number that starts each request and reply.
 */
#include "server/board_frame.hpp"

namespace cadenza::board {
namespace {

void AppendInt32(std::string& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  // Lowest byte first, whatever the host's byte order: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

}  // namespace

std::string FrameReply(int32_t state, std::string_view payload) {
  std::string out;
  out.reserve(4 + payload.size());
  AppendInt32(out, state);
  out.append(payload);
  return out;
}

std::string FrameRequest(int32_t code, std::string_view message) { return FrameReply(code, message); }

std::optional<int32_t> ReadInt32(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  uint32_t u = 0;
  // Starts at the highest byte. The unsigned char cast keeps bytes from 0x80 up from being
  // sign-extended over the others.
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return static_cast<int32_t>(u);
}

}  // namespace cadenza::board
