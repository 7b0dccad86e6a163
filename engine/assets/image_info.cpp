/*
 * Recognises PNG and JPEG by their leading bytes and reads a PNG's size from fixed offsets,
 * without decoding pixels. The file variant feeds the first 24 bytes to the in-memory one, so both
 * follow the same rules.
 */
#include "engine/assets/image_info.hpp"

#include <fstream>

namespace engine {

namespace {
// The caller must have checked that four bytes exist from `at`; bytes 00 00 01 00 give 256.
int be32(std::string_view b, std::size_t at) {
  auto u = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[at + i])); };
  return static_cast<int>((u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3));
}
}  // namespace

std::optional<ImageInfo> image_info(std::string_view b) {
  static constexpr std::string_view png_sig("\x89PNG\r\n\x1a\n", 8);
  if (b.size() >= 24 && b.substr(0, 8) == png_sig && b.substr(12, 4) == "IHDR") {
    int w = be32(b, 16), h = be32(b, 20);
    // A size with its top bit set comes out negative and is refused along with zero.
    if (w <= 0 || h <= 0) return std::nullopt;
    return ImageInfo{ImageInfo::Format::Png, w, h};
  }
  if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xff\xd8\xff", 3))
    return ImageInfo{ImageInfo::Format::Jpeg, 0, 0};
  return std::nullopt;
}

std::optional<ImageInfo> image_info_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[24] = {};
  in.read(head, sizeof head);
  // A missing or short file gives fewer bytes, down to none, and then matches only what those
  // bytes prove.
  return image_info(std::string_view(head, static_cast<std::size_t>(in.gcount())));
}

}  // namespace engine
