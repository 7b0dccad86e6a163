#pragma once
// The catalogue of built-in assets by path, as a scene component kept across scene changes.
//
// Each entry's path is its path in the project ("/" or "\" separated); Load<T>(path) returns the
// asset of the first entry of T's list whose path, with "\" turned into "/", contains `path`.
// The catalogue is normally made from the content pack's built-in resources (FromPack).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assets/content_pack.hpp"
#include "engine/core/component.hpp"
#include "src/platform_access/asset_types.hpp"

namespace cadenza {

struct DataSprite {
  std::string path;
  engine::Sprite asset;
};
struct DataShader {
  std::string path;
  ShaderAsset asset;
};
// Text assets are read from their file when loaded, so the catalogue stays small.
struct DataText {
  std::string path;
  std::filesystem::path file;
};
struct DataFont {
  std::string path;
  FontAsset asset;
};
struct DataGameObj {
  std::string path;
  GameObjectAsset asset;
};

struct GameAssets {
  std::vector<DataSprite> AllSpriteAssets;
  std::vector<DataShader> AllShaderAssets;
  std::vector<DataText> AllTextAssets;
  std::vector<DataFont> AllFontAssets;
  std::vector<DataGameObj> AllGameAssets;

  // Every built-in resource of the pack, by kind of file: .png/.jpg sprites (texture key
  // "res:<path>"), .txt/.json/.bytes/.csv text, .ttf/.otf fonts, .shader shaders, .prefab
  // templates. Entry paths are the resource paths with extension, in sorted order.
  static GameAssets FromPack(const engine::ContentPack& pack);
};

// "a\\b\\c" -> "a/b/c"
std::string NormalisePath(std::string_view path);
// A sprite's name: the last part of its texture key ("res:22排行-切图/国旗/CN" -> "CN").
std::string SpriteName(const engine::Sprite& sprite);

class GameAssetsManager : public engine::Component {
 public:
  GameAssetsManager() = default;
  explicit GameAssetsManager(GameAssets assets) : AllAssets(std::move(assets)) {}
  ~GameAssetsManager() override;

  // The first one made; later ones are ignored (their awake keeps the first).
  static GameAssetsManager* Instance;

  GameAssets AllAssets;

  // T is engine::Sprite, ShaderAsset, TextAsset, FontAsset or GameObjectAsset; any other kind
  // finds nothing.
  template <class T>
  std::optional<T> Load(std::string_view path) const {
    if constexpr (std::is_same_v<T, engine::Sprite>) {
      return first(AllSpriteAssets(), path, [](const DataSprite& d) { return d.asset; });
    } else if constexpr (std::is_same_v<T, ShaderAsset>) {
      return first(AllAssets.AllShaderAssets, path, [](const DataShader& d) { return d.asset; });
    } else if constexpr (std::is_same_v<T, FontAsset>) {
      return first(AllAssets.AllFontAssets, path, [](const DataFont& d) { return d.asset; });
    } else if constexpr (std::is_same_v<T, GameObjectAsset>) {
      return first(AllAssets.AllGameAssets, path, [](const DataGameObj& d) { return d.asset; });
    } else if constexpr (std::is_same_v<T, TextAsset>) {
      return LoadText(path);
    } else {
      return std::nullopt;
    }
  }

  // Every sprite whose normalised path contains `path`, in list order.
  std::vector<engine::Sprite> LoadAllSprites(std::string_view path) const;

  void awake() override;

 private:
  const std::vector<DataSprite>& AllSpriteAssets() const { return AllAssets.AllSpriteAssets; }
  std::optional<TextAsset> LoadText(std::string_view path) const;

  template <class List, class Get>
  static auto first(const List& list, std::string_view path, Get get) -> std::optional<decltype(get(list.front()))> {
    for (auto& entry : list)
      if (NormalisePath(entry.path).find(path) != std::string::npos) return get(entry);
    return std::nullopt;
  }
};

}  // namespace cadenza
