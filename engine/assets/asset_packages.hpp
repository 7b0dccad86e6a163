#pragma once
// Reference-counted loading of asset-package assets by address, by label, or by several keys
// merged as a union or an intersection (a key matches the asset with that address and every
// asset carrying that label).
//
// Every load returns a handle. While a handle is held (not released), the assets it loaded stay
// counted: ref_count(address) is the number of live handles holding that address, and the bytes
// stay cached until it drops to zero. Releasing a handle twice is logged and ignored.
//
// Loads complete asynchronously: the files are read when the main-thread queue is next drained,
// and the handle's task settles there. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/content_pack.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/task.hpp"

namespace engine {

// The asset system's merge modes, with its numbering.
enum class MergeMode : int { UseFirst = 0, Union = 1, Intersection = 2 };

struct PackageAsset {
  std::string address;              // "Sound/click"
  std::string name;                 // the file name without folder and extension: "click"
  std::filesystem::path file;
  std::vector<std::string> labels;
  std::string bytes;

  std::string_view text() const { return bytes; }
};
using PackageAssetPtr = std::shared_ptr<const PackageAsset>;
using PackageAssets = std::vector<PackageAssetPtr>;

class AssetHandle {
 public:
  AssetHandle() = default;
  bool valid() const { return id_ != 0; }
  std::uint64_t id() const { return id_; }
  const Task<PackageAssets>& task() const { return task_; }
  bool done() const { return task_.valid() && task_.done(); }
  bool succeeded() const { return done() && task_.result().ok(); }
  // The loaded assets in address order; empty until the load succeeded.
  const PackageAssets& assets() const;
  PackageAssetPtr first() const;

 private:
  friend class AssetPackages;
  std::uint64_t id_ = 0;
  Task<PackageAssets> task_;
};

class AssetPackages {
 public:
  explicit AssetPackages(const ContentPack& pack);  // posts to the current Engine's queue
  AssetPackages(const ContentPack& pack, MainThreadQueue& queue);
  ~AssetPackages();
  AssetPackages(const AssetPackages&) = delete;
  AssetPackages& operator=(const AssetPackages&) = delete;

  // Loading. A missing address, or keys that select nothing, fail with Error (code 404).
  AssetHandle load(std::string address);
  // `each` runs for every asset, in address order, before the handle's task settles.
  AssetHandle load_keys(std::vector<std::string> keys, MergeMode mode,
                        std::function<void(const PackageAssetPtr&)> each = {});

  // Releasing. Returns false when the handle is unknown or already released. Releasing a load
  // still running drops its result: its task fails and nothing stays counted.
  bool release(const AssetHandle& handle);
  // Releases the newest live handle that loaded this asset.
  bool release(const PackageAssetPtr& asset);

  // Inspection.
  int ref_count(std::string_view address) const;
  bool is_live(const AssetHandle& handle) const { return handles_.count(handle.id()) != 0; }
  std::size_t live_handles() const { return handles_.size(); }
  // The addresses `keys` select under `mode`, sorted.
  std::vector<std::string> select(const std::vector<std::string>& keys, MergeMode mode) const;
  const ContentPack& pack() const { return pack_; }

 private:
  struct HandleState {
    Promise<PackageAssets> promise;
    std::vector<std::string> addresses;  // what it holds once loaded
    PackageAssets assets;
    bool loaded = false;
  };
  struct Cached {
    PackageAssetPtr asset;
    int refs = 0;
  };

  AssetHandle start(std::vector<std::string> addresses, std::string what,
                    std::function<void(const PackageAssetPtr&)> each);
  void complete(std::uint64_t id, const std::string& what, const std::function<void(const PackageAssetPtr&)>& each);
  PackageAssetPtr acquire(const PackageEntry& entry, std::string* error);
  void unref(const std::string& address);

  const ContentPack& pack_;
  MainThreadQueue& queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, HandleState> handles_;
  std::map<std::string, Cached, std::less<>> cache_;
};

}  // namespace engine
