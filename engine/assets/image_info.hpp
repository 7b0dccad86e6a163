#pragma once
// Image headers, read without decoding (decoding to textures belongs to the renderer).
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

struct ImageInfo {
  enum class Format { Png, Jpeg } format;
  int width = 0;   // pixels; 0 when the header does not say (JPEG is not scanned)
  int height = 0;
};

// PNG (with its IHDR size) or JPEG by signature; nothing for anything else.
std::optional<ImageInfo> image_info(std::string_view bytes);
std::optional<ImageInfo> image_info_file(const std::filesystem::path& file);

}  // namespace engine
