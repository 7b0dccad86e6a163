#pragma once
// Song audio by song id: from the web (through the cache file under "/Download/bgm/") or from an
// asset package. Concurrent requests for one song share one download; only the request that
// started it hears a failure. Downloaded audio is written to the cache atomically once it has
// decoded, so a crash or a cut download never leaves a file that later counts as cached; the
// cache keeps at most 20 files (oldest unused ones go first). Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/task.hpp"
#include "src/content/content_infos.hpp"
#include "src/platform_access/addressable_helper.hpp"

namespace cadenza {

class ClipLoader {
 public:
  using Success = std::function<void(const engine::ClipPtr&)>;
  using Success2 = std::function<void(const engine::ClipPtr&, float time)>;
  using Fail = std::function<void()>;

  // `dataDir` defaults to engine::DataDir::current().
  explicit ClipLoader(std::filesystem::path dataDir = {});
  ~ClipLoader();
  ClipLoader(const ClipLoader&) = delete;
  ClipLoader& operator=(const ClipLoader&) = delete;

  std::map<std::string, engine::ClipPtr> Clips;
  std::map<std::string, engine::Task<engine::Unit>> httpState;          // pending web downloads
  std::map<std::string, AssetLoad<engine::ClipPtr>> localState;          // asset-package loads
  std::vector<MusicClipInfo> playedMusicList;                            // cached files, oldest first

  // Loading. The task settles after the callbacks ran (or, for a failed shared download, after
  // the request ended without a callback). `time` is handed to success2 unchanged.
  engine::Task<engine::Unit> LoadClipAsync(const MusicClipInfo& info, Success success, Success2 success2 = {},
                                           float time = 0, Fail fail = {});
  // Preload: 1 when the clip is held afterwards, else 2.
  engine::Task<int> LoadClipAsync(const MusicClipInfo& info);
  bool HasClip(const std::string& id) const { return Clips.count(id) != 0; }
  // The held clip; null (logged as an error) when the song is not held.
  engine::ClipPtr GetClip(const std::string& id) const;

  // Cache bookkeeping.
  void CheckInfoFile(const MusicClipInfo& info);
  void Release(const std::string& id);

  // Settings and hooks (set by the catalogue).
  bool saveDownloads = true;
  std::size_t maxCachedFiles = 20;
  std::function<bool(const std::string& id)> isInUse;   // a song in use keeps its cache file
  std::function<void(const std::string& id)> onLoaded;  // a load completed with the clip held

  const std::filesystem::path& dataDir() const { return dataDir_; }

 private:
  engine::Task<engine::Unit> Load(MusicClipInfo info, Success success, Success2 success2, float time, Fail fail);
  engine::Task<engine::Unit> Download(MusicClipInfo info, Fail fail, std::uint64_t generation);
  engine::Task<engine::Unit> LoadLocal(MusicClipInfo info, Success success, Success2 success2, float time, Fail fail);
  void SaveToCache(const MusicClipInfo& info, const std::string& bytes);
  void TrimCache(const std::string& keepId);
  void Forget(const std::string& id);  // drops the cached-file record

  std::filesystem::path dataDir_;
  std::map<std::string, std::uint64_t> httpGeneration_;
  std::uint64_t nextGeneration_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// MP3 bytes to a clip named `name`, on the audio engine's loader thread when there is one.
engine::Task<engine::ClipPtr> DecodeMp3Async(const std::string& bytes, const std::string& name);

// While alive, tasks started here do not belong to the routine that is running: their
// continuations run even if that routine's node is destroyed (a shared download must always end).
class DetachFromRoutine {
 public:
  DetachFromRoutine();
  ~DetachFromRoutine();
  DetachFromRoutine(const DetachFromRoutine&) = delete;
  DetachFromRoutine& operator=(const DetachFromRoutine&) = delete;

 private:
  const std::weak_ptr<void>* previous_;
};

}  // namespace cadenza
