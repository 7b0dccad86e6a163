/*
 * Turns a directory tree of resource files into typed lists and answers lookups on them by partial
 * path. FromPack walks the pack once and sorts files into lists by extension; sprites, fonts,
 * shaders and templates are recorded ready to return, while text is read at lookup. Matching is by
 * substring on paths with "/" separators, so a query containing "\" finds nothing and an empty
 * query matches every entry.
 */
#include "src/platform_access/game_assets_manager.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/assets/image_info.hpp"

namespace cadenza {

GameAssetsManager* GameAssetsManager::Instance = nullptr;

std::string NormalisePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string SpriteName(const engine::Sprite& sprite) {
  std::string_view key = sprite.texture;
  // A colon counts as a prefix mark only when it comes before the first slash. This matters for
  // keys without a slash: "res:CN" becomes "CN", while "a/b:c" gives "b:c".
  if (auto colon = key.find(':'); colon != std::string_view::npos && key.find('/') > colon) key.remove_prefix(colon + 1);
  if (auto slash = key.find_last_of('/'); slash != std::string_view::npos) key.remove_prefix(slash + 1);
  return std::string(key);
}

GameAssets GameAssets::FromPack(const engine::ContentPack& pack) {
  namespace fs = std::filesystem;
  GameAssets out;
  fs::path base = pack.resources_dir();
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code overloads don't throw: a missing directory gives an empty catalogue, and an
  // error midway ends the walk with the files found so far.
  for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory order is unspecified, and lookups return the first match, so sorting keeps the
  // winner the same between runs.
  std::sort(files.begin(), files.end());
  for (auto& file : files) {
    std::string path = file.lexically_relative(base).generic_string();
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    fs::path no_ext = fs::path(path).replace_extension();
    std::string name = file.stem().string();
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
      // An image whose header can't be read is still listed, with size 0 x 0.
      auto info = engine::image_info_file(file);
      float w = info ? static_cast<float>(info->width) : 0.0f, h = info ? static_cast<float>(info->height) : 0.0f;
      out.AllSpriteAssets.push_back({path, engine::Sprite::whole("res:" + no_ext.generic_string(), w, h)});
    } else if (ext == ".txt" || ext == ".json" || ext == ".bytes" || ext == ".csv") {
      out.AllTextAssets.push_back({path, file});
    } else if (ext == ".ttf" || ext == ".otf") {
      out.AllFontAssets.push_back({path, FontAsset{name, file}});
    } else if (ext == ".shader") {
      out.AllShaderAssets.push_back({path, ShaderAsset{name, file}});
    } else if (ext == ".prefab") {
      out.AllGameAssets.push_back({path, GameObjectAsset{name, file}});
    }
  }
  return out;
}

GameAssetsManager::~GameAssetsManager() {
  // A later, ignored instance must not clear the pointer to the first one.
  if (Instance == this) Instance = nullptr;
}

void GameAssetsManager::awake() {
  if (!Instance) Instance = this;
}

std::vector<engine::Sprite> GameAssetsManager::LoadAllSprites(std::string_view path) const {
  std::vector<engine::Sprite> out;
  for (auto& entry : AllAssets.AllSpriteAssets)
    if (NormalisePath(entry.path).find(path) != std::string::npos) out.push_back(entry.asset);
  return out;
}

std::optional<TextAsset> GameAssetsManager::LoadText(std::string_view path) const {
  for (auto& entry : AllAssets.AllTextAssets) {
    if (NormalisePath(entry.path).find(path) == std::string::npos) continue;
    std::ifstream in(entry.file, std::ios::binary);
    // The first matching entry decides; if its file can't be opened, later matches are not tried.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return TextAsset{entry.file.stem().string(), text.str()};
  }
  return std::nullopt;
}

}  // namespace cadenza
