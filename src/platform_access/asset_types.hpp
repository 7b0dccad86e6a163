#pragma once
// The asset kinds game code loads, and how each is made from an asset file's bytes.
// AssetConverter<T>::from settles with an error when the bytes are not a T. Clips decode on the
// audio engine's loader thread when there is an audio engine, so a long song never stalls a frame.
#include <filesystem>
#include <string>
#include <variant>

#include "engine/core/task.hpp"

#include "engine/assets/asset_packages.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/ui/sprite.hpp"

namespace cadenza {

struct TextAsset {
  std::string name;  // file name without extension
  std::string text;  // UTF-8
};

// Fonts and scene-object templates are used through their files.
struct FontAsset {
  std::string name;
  std::filesystem::path file;
};
struct ShaderAsset {
  std::string name;
  std::filesystem::path file;
};
struct GameObjectAsset {
  std::string name;
  std::filesystem::path file;
};

template <class T>
struct AssetConverter;

// A package asset as it is.
template <>
struct AssetConverter<engine::PackageAssetPtr> {
  static engine::Task<engine::PackageAssetPtr> from(const engine::PackageAssetPtr& a) {
    return engine::Task<engine::PackageAssetPtr>::ready(a);
  }
};
template <>
struct AssetConverter<TextAsset> {
  static engine::Task<TextAsset> from(const engine::PackageAssetPtr& a);
};
// A sprite covering the whole image; its texture key is "pkg:<address>".
template <>
struct AssetConverter<engine::Sprite> {
  static engine::Task<engine::Sprite> from(const engine::PackageAssetPtr& a);
};
// MP3 bytes decoded to a clip named after the file.
template <>
struct AssetConverter<engine::ClipPtr> {
  static engine::Task<engine::ClipPtr> from(const engine::PackageAssetPtr& a);
};

}  // namespace cadenza
