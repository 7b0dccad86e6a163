#include "src/platform_access/asset_types.hpp"

#include <span>

#include "engine/assets/image_info.hpp"
#include "engine/audio/mp3_decoder.hpp"

namespace cadenza {

std::variant<TextAsset, std::string> AssetConverter<TextAsset>::from(const engine::PackageAssetPtr& a) {
  return TextAsset{a->name, a->bytes};
}

std::variant<engine::Sprite, std::string> AssetConverter<engine::Sprite>::from(const engine::PackageAssetPtr& a) {
  auto info = engine::image_info(a->bytes);
  if (!info || info->width <= 0) return std::string("\"" + a->address + "\" is not a PNG image");
  return engine::Sprite::whole("pkg:" + a->address, static_cast<float>(info->width),
                               static_cast<float>(info->height));
}

std::variant<engine::ClipPtr, std::string> AssetConverter<engine::ClipPtr>::from(const engine::PackageAssetPtr& a) {
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(a->bytes.data()), a->bytes.size());
  auto clip = engine::decode_mp3(bytes, a->name);
  if (!clip.ok()) return "\"" + a->address + "\": " + clip.error().message;
  return clip.value();
}

}  // namespace cadenza
