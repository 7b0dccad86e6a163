/*
 * Passes release and scene requests on to the engine's asset system; releases do nothing once that
 * system is gone.
 */
#include "src/platform_access/addressable_helper.hpp"

namespace cadenza {

void AddressableHelper::Release(const engine::AssetHandle& handle) {
  if (engine::Assets::exists() && handle.valid()) packages().release(handle);
}

void AddressableHelper::ReleaseIfLive(const engine::AssetHandle& handle) {
  // Auto-release also runs after failed loads, so the handle must still be live.
  if (engine::Assets::exists() && packages().is_live(handle)) packages().release(handle);
}

void AddressableHelper::Release(const engine::PackageAssetPtr& asset) {
  if (engine::Assets::exists()) packages().release(asset);
}

engine::Task<engine::Unit> AddressableHelper::LoadSceneAsync(const std::string& name) {
  return engine::Assets::get().load_scene(name);
}

}  // namespace cadenza
