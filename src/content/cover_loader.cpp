/*
 * Serves covers from memory and otherwise fetches them, with concurrent requests for one id
 * sharing a single download. LoadTextureAsync and GetTexture both go through Load, which starts or
 * joins a Download and, once that ends, looks in Textures to learn whether it worked. Textures is
 * thus the channel for the result, and alive_ tells a resumed coroutine whether the loader still
 * exists.
 */
#include "src/content/cover_loader.hpp"

#include <spdlog/spdlog.h>


#include "engine/assets/assets.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/data_dir.hpp"
#include "src/content/cached_fetch.hpp"
#include "src/content/clip_loader.hpp"
#include "src/platform_access/web_loader.hpp"

namespace cadenza {

CoverLoader::CoverLoader(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
  if (dataDir_.empty()) dataDir_ = engine::DataDir::current();
}

// alive_ goes first, so that a coroutine resuming later finds it expired and keeps off the
// members.
CoverLoader::~CoverLoader() {
  alive_.reset();
  if (engine::Assets::exists())
    for (auto& [id, load] : localLoaderState) AddressableHelper::Release(load);
}

bool CoverLoader::HasTextures(const std::string& id) const {
  auto it = Textures.find(id);
  return it != Textures.end() && !it->second.empty();
}

// The pointer refers into the map, so it holds until that entry is erased; other covers arriving
// do not move it.
const CoverTexture* CoverLoader::GetTexture(const CoverInfo& info) {
  auto it = Textures.find(info.MusicId);
  if (it != Textures.end()) return &it->second;
  LoadTextureAsync(info, nullptr, nullptr);
  return nullptr;
}

engine::Task<engine::Unit> CoverLoader::LoadTextureAsync(const CoverInfo& info, Success success, Fail fail) {
  DetachFromRoutine detached;
  return Load(info, std::move(success), std::move(fail));
}

engine::Task<engine::Unit> CoverLoader::Load(CoverInfo info, Success success, Fail fail) {
  const std::string id = info.MusicId;
  if (auto it = Textures.find(id); it != Textures.end()) {
    if (success) success(it->second);
    co_return engine::Unit{};
  }
  // Only the request that starts the download hands over its fail callback; one that joins it gets
  // no call on failure, just the log line.
  if (!httpLoaderState.count(id)) httpLoaderState[id] = Download(info, std::move(fail));
  // A copy of the task, because Download erases the map entry before it finishes.
  engine::Task<engine::Unit> pending = httpLoaderState[id];
  std::weak_ptr<bool> alive = alive_;
  co_await pending;
  // The loader may be destroyed during the wait, so no member is touched before this test.
  if (alive.expired()) co_return engine::Unit{};
  if (auto it = Textures.find(id); it != Textures.end()) {
    spdlog::info("加载成功：{}", id);
    if (success) success(it->second);
  } else {
    spdlog::info("加载失败：{}", id);
  }
  co_return engine::Unit{};
}

engine::Task<engine::Unit> CoverLoader::Download(CoverInfo info, Fail fail) {
  const std::string id = info.MusicId;
  // Started outside co_await: GCC 12 mishandles temporaries of a co_await expression.
  engine::Task<CachedFetch<TextureHandler>> fetching = FetchCachedThenWeb<TextureHandler>(
      alive_, "cover of " + id, "unusable", info.CachePath, info.HttpPath,
      [](const std::string& url) { return WebLoader::LoadAsyncTexture(url, nullptr, nullptr); },
      [](const TextureHandler& h) -> engine::Result<TextureHandler> { return h; });
  CachedFetch<TextureHandler> got = (co_await fetching).value();
  if (got.abandoned) co_return engine::Unit{};
  if (got.value.ok()) {
    CoverTexture cover{id, got.value.value().bytes, got.value.value().info, {}};
    spdlog::info("从远端下载图片:{}", id);
    bool onDisk = got.fromCache;
    if (!onDisk) {
      std::string error;
      onDisk = engine::write_file_atomic(info.CachePath, cover.bytes, &error);
      if (!onDisk) spdlog::warn("cover of {} not cached: {}", id, error);
    }
    // The sprite refers to the cache file, so it is set only when that file is there; after a
    // failed write the cover still has its bytes but keeps a default sprite.
    if (onDisk)
      cover.sprite = engine::Sprite::whole("file:" + std::filesystem::absolute(info.CachePath).string(),
                                           static_cast<float>(cover.info.width), static_cast<float>(cover.info.height));
    Textures[id] = std::move(cover);
  } else {
    spdlog::error("从远端下载图片失败:{}", id);
    if (fail) fail();
  }
  httpLoaderState.erase(id);
  co_return engine::Unit{};
}

}  // namespace cadenza
