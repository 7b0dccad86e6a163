#pragma once
// The content service of a run: the located content pack and its asset-package loader, reachable
// as Assets::get() while alive (the app creates one after the Engine; tests make their own).
//
// Scenes are loaded by name through here too: a scene address is the name of a scene registered
// with the Engine, and loading it replaces the current scene at the end of the frame.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset_packages.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/core/task.hpp"

namespace engine {

class Assets {
 public:
  explicit Assets(std::filesystem::path pack_root);
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  static Assets& get();
  static bool exists();

  const ContentPack& pack() const { return pack_; }
  AssetPackages& packages() { return packages_; }

  // Requests the scene; fails (and logs) when no scene of that name is registered.
  Task<Unit> load_scene(const std::string& name);

 private:
  ContentPack pack_;
  AssetPackages packages_;
  Assets* previous_ = nullptr;
};

// For the renderer: an engine::Sprite texture key ("res:歌曲列表/DefaultCover", "pkg:<address>",
// "file:<absolute path>", or a bare resource path / address) to the image file it names, using
// the current Assets. Nothing when there is no Assets or no such file.
std::optional<std::filesystem::path> resolve_texture_key(std::string_view key);

}  // namespace engine
