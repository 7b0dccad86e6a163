/*
 * Loads song audio from the web or an asset package and keeps the decoded clips in `Clips`, with a
 * bounded set of cache files beside them. A request is answered from `Clips` if it can be;
 * otherwise it joins or starts the one load for its id, in `httpState` or `localState`, and looks
 * at the result when that ends. Web downloads go through FetchCachedThenWeb, and fresh ones are
 * then saved and the cache trimmed. Code that resumes after a wait must test `alive_` through a
 * weak pointer before it touches the loader, which may be gone by then.
 */
#include "src/content/clip_loader.hpp"

#include <spdlog/spdlog.h>

#include <system_error>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/mp3_decoder.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/data_dir.hpp"
#include "src/content/cached_fetch.hpp"
#include "src/platform_access/web_loader.hpp"

namespace cadenza {

DetachFromRoutine::DetachFromRoutine() : previous_(engine::exchange_routine_token(nullptr)) {}
// Puts back the token taken by the constructor, so nested guards must end in reverse order, as
// scoped locals do.
DetachFromRoutine::~DetachFromRoutine() { engine::exchange_routine_token(previous_); }

engine::Task<engine::ClipPtr> DecodeMp3Async(const std::string& bytes, const std::string& name) {
  // The loader gets its own copy of the bytes, so the caller's string need not outlive the call.
  // Without an audio engine the decode runs right here and the returned task is already settled.
  if (engine::AudioEngine::exists())
    return engine::AudioEngine::get().loader().load_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name);
  auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  engine::Promise<engine::ClipPtr> p;
  p.settle(engine::decode_mp3(span, name));
  return p.task();
}

namespace {

// A decoded download keeps its bytes for the cache.
struct DownloadedClip {
  engine::ClipPtr clip;
  std::string bytes;
};

// Takes the bytes by value because the coroutine may outlive the download handler. They are moved
// out only after decoding, since DecodeMp3Async reads them by reference. A decode error becomes
// the task's error, which makes FetchCachedThenWeb discard a cached copy.
engine::Task<DownloadedClip> DecodeDownload(std::string bytes, std::string id) {
  engine::Result<engine::ClipPtr> clip = co_await DecodeMp3Async(bytes, id);
  if (!clip.ok()) co_return clip.error();
  co_return DownloadedClip{clip.value(), std::move(bytes)};
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void remove_file(const std::string& path) {
  std::error_code ec;
  // A file that is already gone is not an error here, so it causes no warning.
  std::filesystem::remove(path, ec);
  if (ec) spdlog::warn("could not delete {}: {}", path, ec.message());
}

std::chrono::system_clock::time_point file_time_utc(const std::string& path) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  // With no readable time the file counts as new, which puts it at the end of the oldest-first
  // list.
  if (ec) return std::chrono::system_clock::now();
  // file_clock and system_clock differ by a fixed offset, measured once here.
  auto file_now = std::filesystem::file_time_type::clock::now();
  auto sys_now = std::chrono::system_clock::now();
  // A file written 60 s ago has t - file_now = -60 s, so the result is sys_now minus 60 s.
  return sys_now + std::chrono::duration_cast<std::chrono::system_clock::duration>(t - file_now);
}

}  // namespace

ClipLoader::ClipLoader(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
  if (dataDir_.empty()) dataDir_ = engine::DataDir::current();
}

ClipLoader::~ClipLoader() {
  // Expires the weak pointers first, so a coroutine resumed by the releases below already sees
  // that the loader is gone.
  alive_.reset();
  if (engine::Assets::exists())
    for (auto& [id, load] : localState) AddressableHelper::Release(load);
}

engine::ClipPtr ClipLoader::GetClip(const std::string& id) const {
  auto it = Clips.find(id);
  if (it != Clips.end()) return it->second;
  spdlog::error("GetClip: song {} is not loaded", id);
  return nullptr;
}

engine::Task<engine::Unit> ClipLoader::LoadClipAsync(const MusicClipInfo& info, Success success, Success2 success2,
                                                    float time, Fail fail) {
  DetachFromRoutine detached;
  return Load(info, std::move(success), std::move(success2), time, std::move(fail));
}

engine::Task<int> ClipLoader::LoadClipAsync(const MusicClipInfo& info) {
  DetachFromRoutine detached;
  engine::Promise<int> out;
  std::weak_ptr<bool> alive = alive_;
  std::string id = info.MusicId;
  Load(info, {}, {}, 0, {}).on_done([this, alive, id, out](const engine::Result<engine::Unit>&) {
    // Load ends normally even when the song could not be loaded, so the outcome is read from
    // `Clips`. The alive test comes first because HasClip needs the loader; a destroyed loader
    // gives 2.
    out.resolve(!alive.expired() && HasClip(id) ? 1 : 2);
  });
  return out.task();
}

engine::Task<engine::Unit> ClipLoader::Load(MusicClipInfo info, Success success, Success2 success2, float time,
                                            Fail fail) {
  const std::string id = info.MusicId;
  if (auto it = Clips.find(id); it != Clips.end()) {
    // A local copy keeps the clip alive if a callback releases the song and erases the map entry.
    engine::ClipPtr clip = it->second;
    if (success) success(clip);
    if (success2) success2(clip, time);
    co_return engine::Unit{};
  }
  if (info.addressType == AddressType::Local) {
    co_await LoadLocal(std::move(info), std::move(success), std::move(success2), time, std::move(fail));
    co_return engine::Unit{};
  }
  if (!httpState.count(id)) {
    // The number is stored before Download starts, because Download compares it at its end to see
    // whether the entry is still its own.
    std::uint64_t generation = nextGeneration_++;
    httpGeneration_[id] = generation;
    httpState[id] = Download(info, std::move(fail), generation);
  }
  // Waits on a copy of the task, since Download or Release may erase the map entry in the
  // meantime.
  engine::Task<engine::Unit> pending = httpState[id];
  std::weak_ptr<bool> alive = alive_;
  co_await pending;
  if (alive.expired()) co_return engine::Unit{};
  // A missing clip means the load failed; only the request that started the download passed its
  // `fail` on.
  if (auto it = Clips.find(id); it != Clips.end()) {
    engine::ClipPtr clip = it->second;
    if (success) success(clip);
    if (success2) success2(clip, time);
    if (onLoaded) onLoaded(id);
  }
  co_return engine::Unit{};
}

engine::Task<engine::Unit> ClipLoader::Download(MusicClipInfo info, Fail fail, std::uint64_t generation) {
  const std::string id = info.MusicId;
  // A cached file that does not decode (cut short, damaged) would fail every time.
  // Started outside co_await: GCC 12 mishandles temporaries of a co_await expression.
  engine::Task<CachedFetch<DownloadedClip>> fetching = FetchCachedThenWeb<DownloadedClip>(
      alive_, "audio of " + id, "unreadable", info.CachePath, info.HttpPath,
      [](const std::string& url) {
        spdlog::info("远程加载地址:{}", url);
        return WebLoader::LoadAsync(url, nullptr, nullptr);
      },
      [id](const DownloadHandler& h) { return DecodeDownload(h.data(), id); }, [this, id] { Forget(id); });
  CachedFetch<DownloadedClip> got = (co_await fetching).value();
  if (got.abandoned) co_return engine::Unit{};
  if (got.value.ok()) {
    const DownloadedClip& d = got.value.value();
    Clips[id] = d.clip;
    spdlog::info("加载音乐成功:{0},片段:{1}", id, d.clip->name());
    // A clip read from the cache is not written back, so its record keeps its time and place.
    if (!got.fromCache && saveDownloads) SaveToCache(info, d.bytes);
  } else {
    spdlog::error("加载音乐失败:{} ({})", id, got.value.error().message);
    if (fail) fail();
  }
  // Release may have dropped this download and a new request started another. If this one is
  // generation 1 and the map holds 2, the newer entry stays.
  if (auto g = httpGeneration_.find(id); g != httpGeneration_.end() && g->second == generation) {
    httpGeneration_.erase(g);
    httpState.erase(id);
  }
  co_return engine::Unit{};
}

engine::Task<engine::Unit> ClipLoader::LoadLocal(MusicClipInfo info, Success success, Success2 success2, float time,
                                                 Fail fail) {
  const std::string id = info.MusicId;
  if (!engine::Assets::exists()) {
    spdlog::error("加载音乐失败:{} (no asset packages)", id);
    if (fail) fail();
    co_return engine::Unit{};
  }
  // The entry stays after success, because it holds the asset until Release. Later requests share
  // its task, and here each of them hears a failure.
  if (!localState.count(id)) localState.emplace(id, AddressableHelper::LoadAssetAsync<engine::ClipPtr>(info.AddressablePath));
  engine::Task<engine::ClipPtr> task = localState.at(id).task;
  std::weak_ptr<bool> alive = alive_;
  engine::Result<engine::ClipPtr> r = co_await task;
  if (alive.expired()) co_return engine::Unit{};
  // A load that succeeds with a null clip counts as failed.
  if (r.ok() && r.value()) {
    Clips[id] = r.value();
    if (success) success(r.value());
    if (success2) success2(r.value(), time);
    if (onLoaded) onLoaded(id);
  } else {
    spdlog::error("加载音乐失败:{} ({})", id, r.ok() ? "empty asset" : r.error().message);
    // A failed load holds nothing; forget it so the next request tries again.
    if (auto it = localState.find(id); it != localState.end() && it->second.task.done()) {
      // The done() test spares a newer load that replaced this one during the wait. With several
      // waiters, the first to resume erases the entry and the others find none.
      AddressableHelper::Release(it->second);
      localState.erase(it);
    }
    if (fail) fail();
  }
  co_return engine::Unit{};
}

void ClipLoader::CheckInfoFile(const MusicClipInfo& info) {
  if (info.addressType != AddressType::Http || !file_exists(info.CachePath)) return;
  for (const MusicClipInfo& r : playedMusicList)
    if (r.MusicId == info.MusicId) return;
  MusicClipInfo record = info;
  record.CreateTime = file_time_utc(info.CachePath);
  // Inserts before the first later record: with times 10, 20 and 30, a new 20 goes just before 30.
  auto at = std::find_if(playedMusicList.begin(), playedMusicList.end(),
                         [&](const MusicClipInfo& r) { return r.CreateTime > record.CreateTime; });
  playedMusicList.insert(at, std::move(record));
}

void ClipLoader::SaveToCache(const MusicClipInfo& info, const std::string& bytes) {
  if (info.CachePath.empty()) return;
  std::string error;
  if (!engine::write_file_atomic(info.CachePath, bytes, &error)) {
    spdlog::warn("audio of {} not cached: {}", info.MusicId, error);
    return;
  }
  // Removes an older record of the same song, so it appears once and moves to the newest end.
  Forget(info.MusicId);
  MusicClipInfo record = info;
  record.CreateTime = std::chrono::system_clock::now();
  playedMusicList.push_back(std::move(record));
  TrimCache(info.MusicId);
}

// Deletes from the oldest end until the limit holds, passing over `keepId`, songs in use and
// records without a file. With a limit of 20 and 21 records, one goes. If nothing can be removed
// the loop stops and the list stays over the limit.
void ClipLoader::TrimCache(const std::string& keepId) {
  while (playedMusicList.size() > maxCachedFiles) {
    bool removed = false;
    for (auto it = playedMusicList.begin(); it != playedMusicList.end(); ++it) {
      if (it->MusicId == keepId || !file_exists(it->CachePath) || (isInUse && isInUse(it->MusicId))) continue;
      // Copied because erase destroys the record; the scan then starts afresh, as erase also
      // invalidates the iterator.
      std::string id = it->MusicId;
      std::string path = it->CachePath;
      playedMusicList.erase(it);
      Release(id);
      remove_file(path);
      spdlog::info("audio cache full: removed {}", id);
      removed = true;
      break;
    }
    if (!removed) break;
  }
}

void ClipLoader::Forget(const std::string& id) {
  std::erase_if(playedMusicList, [&](const MusicClipInfo& r) { return r.MusicId == id; });
}

// Drops the held clip and the load entries but leaves the cache file and its record. A running
// download is not cancelled; without its generation entry it leaves the maps alone when it ends.
void ClipLoader::Release(const std::string& id) {
  httpState.erase(id);
  httpGeneration_.erase(id);
  if (auto it = localState.find(id); it != localState.end()) {
    if (engine::Assets::exists()) AddressableHelper::Release(it->second);
    localState.erase(it);
  }
  Clips.erase(id);
}

}  // namespace cadenza
