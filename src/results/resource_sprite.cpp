/*
 * Builds a sprite for a resource path, with its size read from the image file, and remembers it by
 * path.
 */
#include <map>

#include "engine/assets/assets.hpp"
#include "engine/assets/image_info.hpp"
#include "src/results/results_services.hpp"

namespace cadenza {

engine::Sprite ResourceSprite(const std::string& path) {
  static std::map<std::string, engine::Sprite> cache;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  const std::string key = "res:" + path;
  engine::Sprite s = engine::Sprite::whole(key, 0, 0);
  if (auto file = engine::resolve_texture_key(key))
    if (auto info = engine::image_info_file(*file)) {
      s = engine::Sprite::whole(key, static_cast<float>(info->width), static_cast<float>(info->height));
      // Cached only after a successful read, so a file that could not be read is tried again next
      // time.
      cache.emplace(path, s);
    }
  return s;
}

}  // namespace cadenza
