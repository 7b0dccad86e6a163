#pragma once
// The asset kinds game code loads, and how each is made from an asset file's bytes.
// AssetConverter<T>::from returns an error text when the bytes are not a T.
#include <filesystem>
#include <string>
#include <variant>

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
  static std::variant<engine::PackageAssetPtr, std::string> from(const engine::PackageAssetPtr& a) { return a; }
};
template <>
struct AssetConverter<TextAsset> {
  static std::variant<TextAsset, std::string> from(const engine::PackageAssetPtr& a);
};
// A sprite covering the whole image; its texture key is "pkg:<address>".
template <>
struct AssetConverter<engine::Sprite> {
  static std::variant<engine::Sprite, std::string> from(const engine::PackageAssetPtr& a);
};
// MP3 bytes decoded to a clip named after the file.
template <>
struct AssetConverter<engine::ClipPtr> {
  static std::variant<engine::ClipPtr, std::string> from(const engine::PackageAssetPtr& a);
};

}  // namespace cadenza
