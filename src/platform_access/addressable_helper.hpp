#pragma once
// The asset-package system for game code: one asset by address, every asset carrying a label,
// several keys merged as a union or an intersection, and release. Generic over the asset kind
// (TextAsset, engine::Sprite, engine::ClipPtr, engine::PackageAssetPtr; see asset_types.hpp).
//
// The plain forms return a handle that holds the assets until Release; the AutoRelease forms
// call `success` only when the load succeeded and release in every case. Callbacks run on the
// main thread between frames. Needs a live engine::Assets.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/task.hpp"
#include "src/platform_access/asset_types.hpp"

namespace cadenza {

template <class T>
struct AssetLoad {
  engine::AssetHandle handle;
  engine::Task<T> task;
};

template <class T>
struct AssetsLoad {
  engine::AssetHandle handle;
  engine::Task<std::vector<T>> task;
};

class AddressableHelper {
 public:
  // One asset.
  template <class T>
  static AssetLoad<T> LoadAssetAsync(const std::string& address) {
    engine::AssetHandle h = packages().load(address);
    engine::Promise<T> out;
    h.task().on_done([out](const engine::Result<engine::PackageAssets>& r) {
      if (!r.ok()) return out.reject(r.error());
      AssetConverter<T>::from(r.value().front()).on_done([out](const engine::Result<T>& t) { out.settle(t); });
    });
    return {h, out.task()};
  }

  template <class T>
  static engine::Task<T> LoadAssetAsyncAutoRelease(const std::string& address, std::function<void(const T&)> success) {
    AssetLoad<T> load = LoadAssetAsync<T>(address);
    engine::Promise<T> out;
    load.task.on_done([out, h = load.handle, success = std::move(success)](const engine::Result<T>& r) {
      if (r.ok() && success) success(r.value());
      ReleaseIfLive(h);
      out.settle(r);
    });
    return out.task();
  }

  // Several assets.
  template <class T>
  static AssetsLoad<T> LoadAssetsAsync(const std::string& label, std::function<void(const T&)> eachCallBack) {
    return LoadAssetsAsync<T>(std::vector<std::string>{label}, engine::MergeMode::Union, std::move(eachCallBack));
  }

  template <class T>
  static AssetsLoad<T> LoadAssetsAsync(std::vector<std::string> keys, engine::MergeMode mode,
                                       std::function<void(const T&)> eachSuccess) {
    engine::AssetHandle h = packages().load_keys(std::move(keys), mode);
    engine::Promise<std::vector<T>> out;
    h.task().on_done([out, each = std::move(eachSuccess)](const engine::Result<engine::PackageAssets>& r) {
      if (!r.ok()) return out.reject(r.error());
      ConvertEach<T>(std::make_shared<engine::PackageAssets>(r.value()), 0, std::make_shared<std::vector<T>>(),
                     each, out);
    });
    return {h, out.task()};
  }

  template <class T>
  static AssetsLoad<T> LoadAssetsAsyncUnion(std::vector<std::string> keys, std::function<void(const T&)> each) {
    return LoadAssetsAsync<T>(std::move(keys), engine::MergeMode::Union, std::move(each));
  }
  template <class T>
  static AssetsLoad<T> LoadAssetsAsyncIntersection(std::vector<std::string> keys, std::function<void(const T&)> each) {
    return LoadAssetsAsync<T>(std::move(keys), engine::MergeMode::Intersection, std::move(each));
  }

  template <class T>
  static engine::Task<std::vector<T>> LoadAssetsAsyncAutoRelease(
      std::vector<std::string> keys, engine::MergeMode mode, std::function<void(const std::vector<T>&)> success,
      std::function<void(const T&)> eachCallBack = {}) {
    AssetsLoad<T> load = LoadAssetsAsync<T>(std::move(keys), mode, std::move(eachCallBack));
    engine::Promise<std::vector<T>> out;
    load.task.on_done([out, h = load.handle, success = std::move(success)](const engine::Result<std::vector<T>>& r) {
      if (r.ok() && success) success(r.value());
      ReleaseIfLive(h);
      out.settle(r);
    });
    return out.task();
  }
  template <class T>
  static engine::Task<std::vector<T>> LoadAssetsAsyncAutoRelease(
      const std::string& label, std::function<void(const std::vector<T>&)> success,
      std::function<void(const T&)> eachCallBack = {}) {
    return LoadAssetsAsyncAutoRelease<T>(std::vector<std::string>{label}, engine::MergeMode::Union,
                                         std::move(success), std::move(eachCallBack));
  }
  template <class T>
  static engine::Task<std::vector<T>> LoadAssetsAsyncUnionAutoRelease(
      std::vector<std::string> keys, std::function<void(const std::vector<T>&)> success,
      std::function<void(const T&)> eachCallBack = {}) {
    return LoadAssetsAsyncAutoRelease<T>(std::move(keys), engine::MergeMode::Union, std::move(success),
                                         std::move(eachCallBack));
  }
  template <class T>
  static engine::Task<std::vector<T>> LoadAssetsAsyncIntersectionAutoRelease(
      std::vector<std::string> keys, std::function<void(const std::vector<T>&)> success,
      std::function<void(const T&)> eachCallBack = {}) {
    return LoadAssetsAsyncAutoRelease<T>(std::move(keys), engine::MergeMode::Intersection, std::move(success),
                                         std::move(eachCallBack));
  }

  // Giving assets back.
  static void Release(const engine::AssetHandle& handle);
  template <class T>
  static void Release(const AssetLoad<T>& load) { Release(load.handle); }
  template <class T>
  static void Release(const AssetsLoad<T>& load) { Release(load.handle); }
  static void Release(const engine::PackageAssetPtr& asset);

  // Scenes by address: replaces the current scene at the end of the frame.
  static engine::Task<engine::Unit> LoadSceneAsync(const std::string& name);

 private:
  // Converts assets[i..] one after another, calling `each` as each arrives, in address order;
  // the first asset that is not a T fails the whole load.
  template <class T>
  static void ConvertEach(std::shared_ptr<engine::PackageAssets> assets, std::size_t i,
                          std::shared_ptr<std::vector<T>> done, std::function<void(const T&)> each,
                          engine::Promise<std::vector<T>> out) {
    if (i == assets->size()) return out.resolve(std::move(*done));
    AssetConverter<T>::from((*assets)[i]).on_done([=](const engine::Result<T>& t) {
      if (!t.ok()) return out.reject(t.error());
      done->push_back(t.value());
      if (each) each(done->back());
      ConvertEach<T>(assets, i + 1, done, each, out);
    });
  }

  // Auto-release after a failed load: the handle already holds nothing.
  static void ReleaseIfLive(const engine::AssetHandle& handle);
  static engine::AssetPackages& packages() { return engine::Assets::get().packages(); }
};

}  // namespace cadenza
