/*
 * Turns the raw bytes of a package asset into text, a sprite or an audio clip. Results come back
 * as tasks, and bytes that cannot be read as an image or clip settle the task with an error naming
 * the address.
 */
#include "src/platform_access/asset_types.hpp"

#include <span>

#include "engine/assets/image_info.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/mp3_decoder.hpp"

namespace cadenza {

engine::Task<TextAsset> AssetConverter<TextAsset>::from(const engine::PackageAssetPtr& a) {
  return engine::Task<TextAsset>::ready(TextAsset{a->name, a->bytes});
}

engine::Task<engine::Sprite> AssetConverter<engine::Sprite>::from(const engine::PackageAssetPtr& a) {
  auto info = engine::image_info(a->bytes);
  if (!info || info->width <= 0)
    return engine::Task<engine::Sprite>::failed(engine::Error{"\"" + a->address + "\" is not a PNG image", 0});
  return engine::Task<engine::Sprite>::ready(engine::Sprite::whole(
      "pkg:" + a->address, static_cast<float>(info->width), static_cast<float>(info->height)));
}

engine::Task<engine::ClipPtr> AssetConverter<engine::ClipPtr>::from(const engine::PackageAssetPtr& a) {
  if (engine::AudioEngine::exists()) {
    // The loader receives its own copy of the bytes, so decoding does not depend on the asset
    // staying loaded.
    std::vector<std::uint8_t> bytes(a->bytes.begin(), a->bytes.end());
    return engine::AudioEngine::get().loader().load_bytes(std::move(bytes), a->name);
  }
  // Without an audio engine, decoding finishes before this function returns, so a view suffices.
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(a->bytes.data()), a->bytes.size());
  auto clip = engine::decode_mp3(bytes, a->name);
  if (!clip.ok()) return engine::Task<engine::ClipPtr>::failed(engine::Error{"\"" + a->address + "\": " + clip.error().message, 0});
  return engine::Task<engine::ClipPtr>::ready(clip.value());
}

}  // namespace cadenza
