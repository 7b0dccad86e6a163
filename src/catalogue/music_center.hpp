#pragma once
// The song catalogue: which songs exist, in which order the game offers them, the hall's tabs,
// the per-song address records and loaders, the region label of the installed packs, and the
// periodic release of loaded clips. Built once per run (InitLoadingInfo); read-only afterwards
// except for per-song progress. Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/catalogue/catalogue_hooks.hpp"
#include "src/music/music_info.hpp"
#include "src/catalogue/next_song_selector.hpp"
#include "src/content/clip_loader.hpp"
#include "src/content/content_infos.hpp"
#include "src/content/cover_loader.hpp"
#include "src/content/music_json_loader.hpp"
#include "src/tables/table_rows.hpp"

namespace cadenza {

class MusicUIItem;  // the hall's song row

// A map that iterates in insertion order (the play order).
template <class V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;
  bool contains(const std::string& key) const { return index_.count(key) != 0; }
  std::size_t count(const std::string& key) const { return index_.count(key); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // False (nothing changed) when the key is present.
  bool add(const std::string& key, V value) {
    if (contains(key)) return false;
    index_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(value));
    return true;
  }
  const V& at(const std::string& key) const { return items_.at(index_.at(key)).second; }
  V& at(const std::string& key) { return items_.at(index_.at(key)).second; }
  const V* find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  const value_type& operator[](std::size_t position) const { return items_[position]; }
  void clear() { items_.clear(), index_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<value_type> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

class MusicCenter {
 public:
  // Stores default to engine::Storage's; `dataDir` (cache root) to engine::DataDir::current().
  // Construction starts region detection (SetAALabel).
  explicit MusicCenter(engine::PrefStore* prefs = nullptr, engine::SecurePrefStore* secure = nullptr,
                       std::filesystem::path dataDir = {});
  ~MusicCenter();
  MusicCenter(const MusicCenter&) = delete;
  MusicCenter& operator=(const MusicCenter&) = delete;

  // Loaders (created when the catalogue is built).
  std::unique_ptr<ClipLoader> ClipLoader_;
  std::unique_ptr<CoverLoader> CoverLoader_;
  std::unique_ptr<MusicJsonLoader> MusicJsonLoader_;

  // The catalogue.
  std::map<std::string, std::vector<MusicInfoPtr>> infoList;  // hall tabs; "All" has null banner slots
  std::string AALabel;
  OrderedMap<MusicInfoPtr> MusicList_;                        // visible songs in play order
  std::map<std::string, MusicUIItem*> MusicUiItems;           // filled by the hall
  std::vector<std::string> searchMusicInfoList;               // ids of MusicList_ in order
  std::map<std::string, CoverInfo> covers;
  std::map<std::string, MusicClipInfo> clipInfos;
  std::map<std::string, MusicJsonInfo> jsonInfos;
  std::vector<MusicInfoPtr> MusicInfos;                       // every record, play order
  std::vector<MusicInfoPtr> infos;                            // every record, file order (the same records)
  std::unique_ptr<NextSongSelector> NextSongSelector_;

  // Clip release.
  float AUTO_CHECK_DELAY = 0;                                 // seconds between checks (60)
  std::vector<MusicClipInfo> relese_clipInfos;                // snapshot taken at the first check
  std::map<std::string, double> clipUseTimeDictionary;        // id → engine time (s) of last load
  engine::NodeRef releaseOwner;                               // runs the release routine

  CatalogueHooks hooks;

  // Region detection.
  void SetAALabel();
  void GetAASource(std::vector<Ostrel::Excel2Json::Export::TableAALabel> rows, std::size_t index);

  // Building. InitLoadingInfo reads the catalogue file at SongLibUrl from the built-in
  // resources; the text form builds from the given catalogue text. Both call `callback` last.
  void InitLoadingInfo(std::function<void()> callback);
  void InitLoadingInfo(std::string_view catalogueText, std::function<void()> callback);
  void CreateCoverInfos();
  void CreateClipInfos();
  void CreateJsonInfos();
  void PrepareList();

  // Queries.
  const std::vector<std::string>& MusicIdList() const { return searchMusicInfoList; }
  std::map<std::string, int> EmptyDictionary() const;
  // The built-in resource path of the catalogue file (table MusicTable, row "ALL"); "" when the
  // tables have no such row (logged).
  static std::string SongLibUrl();
  // The record of a visible song, or null.
  MusicInfo* Find(const std::string& id) const;
  // Position of the song in MusicInfos, or -1.
  int PositionOf(const std::string& id) const;
  // True once region detection has stored "AALabel".
  bool AALabelStored() const;

  // Clip release.
  void OpenSmartRelease();
  bool IsUse(const MusicClipInfo& info) const;
  // The same with the selected song's id already read.
  bool IsUse(const MusicClipInfo& info, const std::string& selectedMusic) const;
  bool NeedRelease(const std::string& id) const;
  bool TryGetClipLastUseTime(const std::string& id, double& time) const;
  void SetUseTime(const std::string& id);
  void Release(const std::string& id);
  // One pass of the release check (the routine runs it every AUTO_CHECK_DELAY seconds).
  void ReleaseCheck();

  engine::PrefStore& prefs() const;
  engine::SecurePrefStore& secure() const;
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // First song of the play order, set while building (also handed to hooks.SetNewPlayerMusicName).
  std::string newPlayerMusicName;

 private:
  void CreateLoaders();
  // Play order from the stored list, or the file order; either way records join MusicList_.
  void PlaceListed(const std::string& storedList);
  void PlaceInFileOrder();
  // Adds a visible, playable record not yet in the list, at `orderNumber`; false otherwise.
  bool Add(const MusicInfoPtr& record, int orderNumber);
  bool Playable(const MusicInfo& info) const;
  std::string SelectedMusicId() const;
  void StopRelease();

  engine::PrefStore* prefs_;
  engine::SecurePrefStore* secure_;
  std::filesystem::path dataDir_;
  engine::RoutineId releaseRoutine_{};
  bool releaseRunning_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cadenza
