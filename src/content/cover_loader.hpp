#pragma once
// Song covers by song id, from the web (cached under "/Download/fm/"). One download per song; a
// cached file that is not an image is deleted and fetched again. Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/image_info.hpp"
#include "engine/core/task.hpp"
#include "engine/ui/sprite.hpp"
#include "src/content/content_infos.hpp"
#include "src/platform_access/addressable_helper.hpp"

namespace cadenza {

// A loaded cover: the encoded bytes (the renderer decodes) and a sprite over the cached file.
struct CoverTexture {
  std::string name;   // the song id
  std::string bytes;  // PNG or JPEG
  engine::ImageInfo info{};
  engine::Sprite sprite;  // texture key "file:<cache path>"
  bool empty() const { return bytes.empty(); }
};

class CoverLoader {
 public:
  using Success = std::function<void(const CoverTexture&)>;
  using Fail = std::function<void()>;

  explicit CoverLoader(std::filesystem::path dataDir = {});
  ~CoverLoader();
  CoverLoader(const CoverLoader&) = delete;
  CoverLoader& operator=(const CoverLoader&) = delete;

  std::map<std::string, CoverTexture> Textures;
  std::map<std::string, engine::Task<engine::Unit>> httpLoaderState;
  std::map<std::string, AssetLoad<engine::Sprite>> localLoaderState;

  engine::Task<engine::Unit> LoadTextureAsync(const CoverInfo& info, Success success, Fail fail = {});
  bool HasTextures(const std::string& id) const;
  // The held cover; when not held, starts a load without callbacks and returns nothing.
  const CoverTexture* GetTexture(const CoverInfo& info);

 private:
  engine::Task<engine::Unit> Load(CoverInfo info, Success success, Fail fail);
  engine::Task<engine::Unit> Download(CoverInfo info, Fail fail);

  std::filesystem::path dataDir_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cadenza
