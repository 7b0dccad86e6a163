/*
 * Delivers chart text by song id from one of two sources, chosen by the address type. Load answers
 * from Jsons when it can, otherwise it awaits LoadLocal or a shared Download; both put the text
 * into Jsons, where GetJson and later requests find it. loadingState and localState hold the tasks
 * that concurrent requests join, and alive_ guards each resumption against a destroyed loader.
 */
#include "src/content/music_json_loader.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/data_dir.hpp"
#include "src/content/cached_fetch.hpp"
#include "src/content/clip_loader.hpp"
#include "src/platform_access/web_loader.hpp"

namespace cadenza {

// Checks syntax only, without building a document or throwing: "[]", "{}" and "3" all pass, empty
// text does not.
bool LooksLikeChart(const std::string& text) { return nlohmann::json::accept(text); }

MusicJsonLoader::MusicJsonLoader(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
  if (dataDir_.empty()) dataDir_ = engine::DataDir::current();
}

MusicJsonLoader::~MusicJsonLoader() {
  alive_.reset();
  if (engine::Assets::exists())
    for (auto& [id, load] : localState) AddressableHelper::Release(load);
}

std::string MusicJsonLoader::GetJson(const std::string& id) const {
  auto it = Jsons.find(id);
  if (it != Jsons.end()) return it->second;
  spdlog::error("GetJson: chart of {} is not loaded", id);
  return {};
}

// Load takes info by value, so the coroutine owns its copy and the caller's object may go away
// during the wait.
engine::Task<engine::Unit> MusicJsonLoader::LoadJsonAsync(const MusicJsonInfo& info, Success success, Fail fail) {
  DetachFromRoutine detached;
  return Load(info, std::move(success), std::move(fail));
}

engine::Task<engine::Unit> MusicJsonLoader::Load(MusicJsonInfo info, Success success, Fail fail) {
  const std::string id = info.MusicId;
  if (auto it = Jsons.find(id); it != Jsons.end()) {
    if (success) success(it->second);
    co_return engine::Unit{};
  }
  if (info.addressType == AddressType::Local) {
    co_await LoadLocal(std::move(info), std::move(success), std::move(fail));
    co_return engine::Unit{};
  }
  // A joining request's fail callback is dropped here, as the running Download already holds that
  // of the first.
  if (!loadingState.count(id)) loadingState[id] = Download(info, std::move(fail));
  // Copied, since Download removes the map entry while this coroutine still waits on the task.
  engine::Task<engine::Unit> pending = loadingState[id];
  std::weak_ptr<bool> alive = alive_;
  co_await pending;
  if (alive.expired()) co_return engine::Unit{};
  if (auto it = Jsons.find(id); it != Jsons.end() && success) success(it->second);
  co_return engine::Unit{};
}

engine::Task<engine::Unit> MusicJsonLoader::Download(MusicJsonInfo info, Fail fail) {
  const std::string id = info.MusicId;
  // Started outside co_await: GCC 12 mishandles temporaries of a co_await expression.
  engine::Task<CachedFetch<std::string>> fetching = FetchCachedThenWeb<std::string>(
      alive_, "chart of " + id, "unusable", info.CachePath, info.HttpPath,
      [](const std::string& url) { return WebLoader::LoadAsync(url, nullptr, nullptr); },
      [](const DownloadHandler& h) -> engine::Result<std::string> {
        if (LooksLikeChart(h.data())) return h.data();
        return engine::Error{h.data().empty() ? "empty" : "not JSON"};
      });
  CachedFetch<std::string> got = (co_await fetching).value();
  // Leaves before any member is used, loadingState included.
  if (got.abandoned) co_return engine::Unit{};
  if (got.value.ok()) {
    // Stored before the file is written, so a failed write costs only a warning and the chart is
    // still delivered.
    Jsons[id] = got.value.value();
    std::string error;
    if (!got.fromCache && !engine::write_file_atomic(info.CachePath, got.value.value(), &error))
      spdlog::warn("chart of {} not cached: {}", id, error);
  } else {
    spdlog::error("加载谱面失败:{} ({})", id, got.value.error().message);
    if (fail) fail();
  }
  loadingState.erase(id);
  co_return engine::Unit{};
}

engine::Task<engine::Unit> MusicJsonLoader::LoadLocal(MusicJsonInfo info, Success success, Fail fail) {
  const std::string id = info.MusicId;
  if (!engine::Assets::exists()) {
    spdlog::error("加载谱面失败:{} (no asset packages)", id);
    if (fail) fail();
    co_return engine::Unit{};
  }
  // Requests for one id share the load, but each awaits it here and calls its own callbacks, so
  // unlike with Download every waiter hears a failure.
  if (!localState.count(id)) localState.emplace(id, AddressableHelper::LoadAssetAsync<TextAsset>(info.LocalPath));
  engine::Task<TextAsset> task = localState.at(id).task;
  std::weak_ptr<bool> alive = alive_;
  engine::Result<TextAsset> r = co_await task;
  if (alive.expired()) co_return engine::Unit{};
  if (r.ok()) {
    Jsons[id] = r.value().text;
    if (success) success(r.value().text);
  } else {
    spdlog::error("加载谱面失败:{} ({})", id, r.error().message);
    // Several waiters can fail on one load: the first releases and erases it, the next may find no
    // entry, or a newer load begun by a fail callback. The done() test keeps that newer load from
    // being released while it runs. A successful load stays in localState until the destructor.
    if (auto it = localState.find(id); it != localState.end() && it->second.task.done()) {
      AddressableHelper::Release(it->second);
      localState.erase(it);
    }
    if (fail) fail();
  }
  co_return engine::Unit{};
}

}  // namespace cadenza
