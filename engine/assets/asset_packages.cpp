/*
 * Turns addresses or keys into a handle at once and does the file reading later, from the
 * main-thread queue. start() records the handle and posts complete(), which takes one reference
 * per address through acquire() and settles the task. The cache holds one copy of an asset for the
 * handles that share it, and release() gives the references back through unref(). A handle can be
 * released before its load runs, so queued work finds its state again by id.
 */
#include "engine/assets/asset_packages.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <spdlog/spdlog.h>

#include "engine/core/engine.hpp"

namespace engine {

// Returns a reference, so a load that is pending or failed needs a lasting empty list to refer to.
const PackageAssets& AssetHandle::assets() const {
  static const PackageAssets none;
  return succeeded() ? task_.result().value() : none;
}

PackageAssetPtr AssetHandle::first() const {
  const PackageAssets& a = assets();
  return a.empty() ? nullptr : a.front();
}

AssetPackages::AssetPackages(const ContentPack& pack) : AssetPackages(pack, Engine::get().queue()) {}

AssetPackages::AssetPackages(const ContentPack& pack, MainThreadQueue& queue) : pack_(pack), queue_(queue) {}

// Queued loads share this flag and may outlive the object; false makes them return without
// touching it.
AssetPackages::~AssetPackages() { *alive_ = false; }

// Collects the matches of each key in sorted sets, so an asset matched by both address and label
// appears once. If key A selects {x, y} and key B selects {y, z}, Union gives x, y, z,
// Intersection gives y, and UseFirst gives x, y.
std::vector<std::string> AssetPackages::select(const std::vector<std::string>& keys, MergeMode mode) const {
  auto matches = [&](const std::string& key) {
    std::set<std::string> out;
    for (auto& e : pack_.packages())
      if (e.address == key || std::find(e.labels.begin(), e.labels.end(), key) != e.labels.end())
        out.insert(e.address);
    return out;
  };
  std::set<std::string> result;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::set<std::string> m = matches(keys[i]);
    // The first key fills the result in each mode; an intersection that started from the empty set
    // would stay empty.
    if (i == 0 || mode == MergeMode::Union) {
      result.insert(m.begin(), m.end());
      if (mode == MergeMode::UseFirst && !result.empty()) break;
    } else if (mode == MergeMode::Intersection) {
      std::set<std::string> both;
      std::set_intersection(result.begin(), result.end(), m.begin(), m.end(), std::inserter(both, both.end()));
      result.swap(both);
    } else if (result.empty()) {  // UseFirst: the first key that selects anything
      result = std::move(m);
    }
  }
  return {result.begin(), result.end()};
}

// An unknown address goes on as an empty list, so the failure arrives through the task, as it does
// for keys that select nothing.
AssetHandle AssetPackages::load(std::string address) {
  std::vector<std::string> addresses;
  if (pack_.find_package(address)) addresses.push_back(address);
  return start(std::move(addresses), "address \"" + address + "\"", {});
}

AssetHandle AssetPackages::load_keys(std::vector<std::string> keys, MergeMode mode,
                                     std::function<void(const PackageAssetPtr&)> each) {
  std::string what = "keys [";
  for (std::size_t i = 0; i < keys.size(); ++i) what += (i ? ", " : "") + keys[i];
  what += "] (mode " + std::to_string(static_cast<int>(mode)) + ")";
  return start(select(keys, mode), std::move(what), std::move(each));
}

AssetHandle AssetPackages::start(std::vector<std::string> addresses, std::string what,
                                 std::function<void(const PackageAssetPtr&)> each) {
  AssetHandle h;
  h.id_ = next_id_++;
  HandleState& state = handles_[h.id_];
  state.addresses = std::move(addresses);
  h.task_ = state.promise.task();
  // The callback carries the id, not a reference to the state, because release() may erase that
  // entry first.
  queue_.post([this, alive = alive_, id = h.id_, what = std::move(what), each = std::move(each)] {
    if (*alive) complete(id, what, each);
  });
  return h;
}

void AssetPackages::complete(std::uint64_t id, const std::string& what,
                             const std::function<void(const PackageAssetPtr&)>& each) {
  auto it = handles_.find(id);
  if (it == handles_.end()) return;  // released while pending; its task was already failed
  HandleState& state = it->second;
  if (state.addresses.empty()) {
    // Erasing the entry destroys state, so the promise is copied out before it is rejected.
    Promise<PackageAssets> p = state.promise;
    handles_.erase(it);
    p.reject(Error{"no asset-package asset for " + what, 404});
    return;
  }
  PackageAssets assets;
  std::string error;
  for (auto& address : state.addresses) {
    const PackageEntry* entry = pack_.find_package(address);
    PackageAssetPtr a = entry ? acquire(*entry, &error) : nullptr;
    if (!a) {
      // A load succeeds as a whole or not at all: if the third of three addresses fails, the
      // references taken for the first two are given back.
      for (auto& done : assets) unref(done->address);
      Promise<PackageAssets> p = state.promise;
      handles_.erase(it);
      p.reject(Error{"cannot load " + address + (error.empty() ? "" : ": " + error), 404});
      return;
    }
    assets.push_back(std::move(a));
  }
  // The state is complete before the callbacks run, so one of them may release this handle. That
  // erases state, and from here on only the local promise and asset list are used.
  state.assets = assets;
  state.loaded = true;
  Promise<PackageAssets> p = state.promise;
  if (each)
    for (auto& a : assets) each(a);
  p.resolve(std::move(assets));
}

PackageAssetPtr AssetPackages::acquire(const PackageEntry& entry, std::string* error) {
  auto it = cache_.find(entry.address);
  if (it == cache_.end()) {
    std::ifstream in(entry.file, std::ios::binary);
    if (!in) {
      *error = "cannot read " + entry.file.string();
      return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();  // an empty file is a valid, empty asset
    auto asset = std::make_shared<PackageAsset>();
    asset->address = entry.address;
    asset->name = entry.file.stem().string();
    asset->file = entry.file;
    asset->labels = entry.labels;
    asset->bytes = bytes.str();
    // A new entry starts at 0 because the increment below counts this caller too: the first load
    // leaves 1, a second handle makes it 2.
    it = cache_.emplace(entry.address, Cached{std::move(asset), 0}).first;
  }
  ++it->second.refs;
  return it->second.asset;
}

void AssetPackages::unref(const std::string& address) {
  auto it = cache_.find(address);
  if (it == cache_.end()) return;
  // This drops only the cache's share; a caller still holding the pointer keeps the asset alive,
  // and the next load reads the file again.
  if (--it->second.refs <= 0) cache_.erase(it);
}

bool AssetPackages::release(const AssetHandle& handle) {
  auto it = handles_.find(handle.id());
  if (it == handles_.end()) {
    spdlog::warn("release of an asset handle that is not live (id {})", handle.id());
    return false;
  }
  // The state is moved out and its entry erased first, so the handle is no longer live when its
  // task fails.
  HandleState state = std::move(it->second);
  handles_.erase(it);
  if (state.loaded) {
    for (auto& address : state.addresses) unref(address);
  } else {
    // complete() is still queued for this id; it will find no entry and return.
    state.promise.reject(Error{"released before the load finished", 0});
  }
  return true;
}

bool AssetPackages::release(const PackageAssetPtr& asset) {
  if (!asset) return false;
  // Ids only grow, so walking the map backwards meets the newest handle first. Pending handles
  // have no assets yet and cannot match.
  for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
    auto& held = it->second.assets;
    if (std::find(held.begin(), held.end(), asset) != held.end()) {
      AssetHandle h;
      h.id_ = it->first;
      return release(h);
    }
  }
  spdlog::warn("release of asset \"{}\" that no live handle holds", asset->address);
  return false;
}

int AssetPackages::ref_count(std::string_view address) const {
  auto it = cache_.find(address);
  return it == cache_.end() ? 0 : it->second.refs;
}

}  // namespace engine
