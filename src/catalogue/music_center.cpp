/*
 * Builds the song catalogue from text and later unloads clips that have gone unused. Construction
 * settles the region label or starts probing for it; InitLoadingInfo then creates the loaders,
 * parses and orders the records into MusicList_, and derives the cover, clip and chart records,
 * the next-song selector and the hall tabs from that list. Clip loads are stamped through
 * SetUseTime, and a periodic ReleaseCheck compares those stamps with engine time. Probes and the
 * release routine hold a weak pointer to alive_, so they stop touching the object once it is gone.
 */
#include "src/catalogue/music_center.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_set>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/storage.hpp"
#include "src/catalogue/country_id.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza {

namespace tables = Ostrel::Excel2Json::Export;

MusicCenter::MusicCenter(engine::PrefStore* prefs, engine::SecurePrefStore* secure, std::filesystem::path dataDir)
    : prefs_(prefs), secure_(secure), dataDir_(std::move(dataDir)) {
  if (dataDir_.empty()) dataDir_ = engine::DataDir::current();
  AUTO_CHECK_DELAY = 60;
  // The probe this may start copies alive_, which member initialisation has already created by the
  // time the constructor body runs.
  SetAALabel();
}

MusicCenter::~MusicCenter() { StopRelease(); }

engine::PrefStore& MusicCenter::prefs() const { return prefs_ ? *prefs_ : engine::Storage::prefs(); }
engine::SecurePrefStore& MusicCenter::secure() const { return secure_ ? *secure_ : engine::Storage::secure(); }

// Region detection.

void MusicCenter::SetAALabel() {
  // A stored label ends detection at once, so packs are probed only while the preference is
  // absent.
  if (auto stored = prefs().find_string("AALabel")) {
    AALabel = *stored;
    return;
  }
  AALabel = "All";
  std::vector<tables::TableAALabel> rows;
  try {
    rows = tables::TableHelper::AllTables().AALabel.Data;
  } catch (const tables::TableError& e) {
    spdlog::error("region detection: {}", e.what());
  }
  GetAASource(std::move(rows), 0);
}

// Probes one row at a time, calling itself with the next index after a failure, so row order is
// priority. If row 0 fails and row 1 loads, row 1 names the label and later rows are not tried.
// Running past the end, as with an empty table, stores the label as it stands.
void MusicCenter::GetAASource(std::vector<tables::TableAALabel> rows, std::size_t index) {
  if (index >= rows.size()) {
    prefs().set_string("AALabel", AALabel);
    spdlog::info("AALabel:{}", AALabel);
    return;
  }
  if (!engine::Assets::exists()) {
    spdlog::warn("region detection: no asset packages; probing skipped");
    // Passing the row count as index takes the finishing branch above, which stores the current
    // label.
    return GetAASource(std::move(rows), rows.size());
  }
  std::string address = rows[index].LoadPath;
  AssetLoad<TextAsset> probe = AddressableHelper::LoadAssetAsync<TextAsset>(address);
  std::weak_ptr<bool> alive = alive_;
  probe.task.on_done([this, alive, rows = std::move(rows), index, handle = probe.handle](
                         const engine::Result<TextAsset>& r) mutable {
    // Must come before any member access, since the answer can arrive after destruction.
    if (alive.expired()) return;
    if (!r.ok()) return GetAASource(std::move(rows), index + 1);
    // Only the fact that the address loads matters, so the asset is given back immediately.
    AddressableHelper::Release(handle);
    const std::string& name = rows[index].Name;
    // "BR_pack" gives "BR"; a name shorter than two bytes leaves the label unchanged.
    if (name.size() > 1) AALabel = name.substr(0, 2);
    prefs().set_string("AALabel", AALabel);
    spdlog::info("AALabel:{}", AALabel);
  });
}

bool MusicCenter::AALabelStored() const { return prefs().has_key("AALabel"); }

// Building.

std::string MusicCenter::SongLibUrl() {
  const char* country = ToString(CountryID::ALL);
  try {
    auto& t = tables::TableHelper::AllTables();
    if (!t.MusicTable.Has("name", country)) {
      spdlog::error("table MusicTable has no row \"{}\"", country);
      return {};
    }
    return t.FindTableMusicTableByName(country).Localpath;
  } catch (const tables::TableError& e) {
    spdlog::error("catalogue path: {}", e.what());
    return {};
  }
}

void MusicCenter::InitLoadingInfo(std::function<void()> callback) {
  std::string path = SongLibUrl();
  std::optional<std::string> text;
  if (path.empty()) {
    spdlog::error("no catalogue path; the catalogue is empty");
  } else if (!engine::Assets::exists()) {
    spdlog::error("no content pack; the catalogue \"{}\" cannot be read", path);
  } else {
    text = engine::Assets::get().pack().load_resource(path);
    if (!text) spdlog::error("catalogue file \"{}\" is missing; the catalogue is empty", path);
  }
  // Each failure above ends in an empty array instead of an early return, so the build still runs
  // and the callback is still called. The view points into text, which outlives this synchronous
  // call.
  InitLoadingInfo(text ? std::string_view(*text) : std::string_view("[]"), std::move(callback));
}

bool MusicCenter::Playable(const MusicInfo& info) const {
  // A song without audio or chart could only hang the loading screen; it stays out of the list.
  if (IsBlank(info.musicFile)) {
    spdlog::warn("song {} has no audio address; left out of the catalogue", info.musicId);
    return false;
  }
  if (IsBlank(info.json_qvdr)) {
    spdlog::warn("song {} has no chart address; left out of the catalogue", info.musicId);
    return false;
  }
  return true;
}

// For a repeated id the first record placed wins. The changes made here show in MusicInfos and
// infos too, because the records are shared.
bool MusicCenter::Add(const MusicInfoPtr& r, int orderNumber) {
  if (r->Hidden() || MusicList_.contains(r->musicId) || !Playable(*r)) return false;
  r->FixChartAddress();
  MusicList_.add(r->musicId, r);
  if (orderNumber == 0) newPlayerMusicName = r->musicId;
  r->orderNumber = orderNumber;
  return true;
}

// Listed ids come first, then the records the list does not name, in file order. With records
// 00001, 00002, 00003 and the stored text "00003,00001", the order is 00003, 00001, 00002. Pieces
// that are not five bytes long or match no record are passed over without using a position.
void MusicCenter::PlaceListed(const std::string& stored) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    std::size_t comma = stored.find(',', start);
    pieces.push_back(stored.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::unordered_map<std::string, MusicInfoPtr> byId;
  for (auto it = infos.rbegin(); it != infos.rend(); ++it) byId[(*it)->musicId] = *it;  // first wins
  std::set<std::string> listed(pieces.begin(), pieces.end());
  std::size_t p = 0;
  const std::size_t total = infos.size();
  // The position advances whether or not the record joins the catalogue.
  const auto place = [&](const MusicInfoPtr& r) {
    // Overwrites MusicInfos in place, which is why the loops read from infos. The checks of p
    // against total keep this write in range when the stored list repeats an id.
    MusicInfos[p] = r;
    Add(r, static_cast<int>(p));
    ++p;
  };
  for (const std::string& piece : pieces) {
    if (p >= total) break;
    auto found = piece.size() == 5 ? byId.find(piece) : byId.end();
    if (found != byId.end()) place(found->second);
  }
  for (const MusicInfoPtr& r : infos) {
    if (p >= total) break;
    if (!listed.count(r->musicId)) place(r);
  }
}

// Numbers advance only for songs that join, unlike in PlaceListed: with the second of three
// records hidden, the others get 0 and 1 here, but 0 and 2 there.
void MusicCenter::PlaceInFileOrder() {
  int n = 0;
  for (const MusicInfoPtr& r : MusicInfos)
    if (Add(r, n)) ++n;
}

void MusicCenter::CreateLoaders() {
  ClipLoader_ = std::make_unique<ClipLoader>(dataDir_);
  CoverLoader_ = std::make_unique<CoverLoader>(dataDir_);
  MusicJsonLoader_ = std::make_unique<MusicJsonLoader>(dataDir_);
  ClipLoader_->onLoaded = [this](const std::string& id) { SetUseTime(id); };
  ClipLoader_->isInUse = [this](const std::string& id) {
    auto it = clipInfos.find(id);
    // An id without a clip record counts as not in use.
    return it != clipInfos.end() && IsUse(it->second, SelectedMusicId());
  };
}

void MusicCenter::InitLoadingInfo(std::string_view catalogueText, std::function<void()> callback) {
  CreateLoaders();
  // One parse: the array in play order and the list in file order hold the same records.
  MusicInfos = ParseMusicInfos(catalogueText);
  infos = MusicInfos;
  MusicList_.clear();
  searchMusicInfoList.clear();

  // Building reads and writes every song's stored values: one transaction, one disk sync.
  std::optional<engine::PrefStore::Batch> batch(std::in_place, prefs());
  const std::string stored = prefs().get_string("music_list", "");
  if (!stored.empty())
    PlaceListed(stored);
  else
    PlaceInFileOrder();
  std::vector<MusicInfoPtr> added;
  added.reserve(MusicList_.size());
  for (const auto& [id, info] : MusicList_) added.push_back(info);
  InitMusicData(added, prefs_, secure_);
  if (!newPlayerMusicName.empty() && hooks.SetNewPlayerMusicName) hooks.SetNewPlayerMusicName(newPlayerMusicName);

  for (const auto& [id, info] : MusicList_) searchMusicInfoList.push_back(id);
  CreateCoverInfos();
  CreateClipInfos();
  CreateJsonInfos();
  // Needs searchMusicInfoList filled, so it follows the loop above.
  NextSongSelector_ = std::make_unique<NextSongSelector>(searchMusicInfoList, secure_);
  batch.reset();  // the roll-over rewrites score files: its values are committed on their own
  if (hooks.ClearPoint) hooks.ClearPoint();
  PrepareList();
  OpenSmartRelease();
  spdlog::info("catalogue built: {} songs of {} records, list {}", MusicList_.size(), infos.size(),
               stored.empty() ? "file order" : "music_list");
  if (callback) callback();
}

void MusicCenter::CreateCoverInfos() {
  covers.clear();
  const std::string base = ContentBaseUrl();
  for (const auto& [id, info] : MusicList_) covers[id] = CoverInfo(*info, dataDir_, base);
}

void MusicCenter::CreateClipInfos() {
  clipInfos.clear();
  const std::string base = ContentBaseUrl();
  // The cache folder is listed once; asking the file system about every song's file costs a call
  // per song, and only cached files matter to the loader.
  std::unordered_set<std::string> cached;
  const std::string folder = dataDir_.string() + std::string(kClipCacheFolder);
  std::error_code ec;
  // A missing folder sets ec, the loop body never runs, and no clip counts as cached.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    cached.insert(folder + it->path().filename().string());
  for (const auto& [id, info] : MusicList_) {
    // The label is taken as it stands now; if a probe were still pending, this would be "All".
    MusicClipInfo clip(*info, AALabel, dataDir_, base);
    // The lookup compares text, so CachePath must be spelled exactly as folder plus file name to
    // match.
    if (ClipLoader_ && cached.count(clip.CachePath)) ClipLoader_->CheckInfoFile(clip);
    clipInfos[id] = std::move(clip);
  }
}

void MusicCenter::CreateJsonInfos() {
  jsonInfos.clear();
  const std::string base = ContentBaseUrl();
  for (const auto& [id, info] : MusicList_) jsonInfos[id] = MusicJsonInfo(*info, AALabel, dataDir_, base);
}

void MusicCenter::PrepareList() {
  infoList.clear();
  // The reference stays valid while other tabs are inserted below, because std::map does not move
  // its elements.
  auto& all = infoList["All"];
  std::size_t k = 0;
  for (const auto& [id, info] : MusicList_) {
    // A null precedes songs 0, 20, 40 and so on: 45 songs give 48 entries, and song 20 sits at
    // index 22. Users of the "All" tab must expect null.
    if (k % 20 == 0) all.push_back(nullptr);  // banner slot
    all.push_back(info);
    std::string tab = TrimText(info->ex_state);
    if (!tab.empty()) infoList[tab].push_back(info);
    ++k;
  }
}

std::map<std::string, int> MusicCenter::EmptyDictionary() const {
  std::map<std::string, int> out;
  for (const auto& [id, info] : MusicList_) out[id] = 0;
  return out;
}

MusicInfo* MusicCenter::Find(const std::string& id) const {
  const MusicInfoPtr* p = MusicList_.find(id);
  return p ? p->get() : nullptr;
}

// Counts hidden and unplayable records as well, so the result can differ from the song's place in
// MusicList_.
int MusicCenter::PositionOf(const std::string& id) const {
  for (std::size_t i = 0; i < MusicInfos.size(); ++i)
    if (MusicInfos[i]->musicId == id) return static_cast<int>(i);
  return -1;
}

// Clip release.

void MusicCenter::StopRelease() {
  if (!releaseRunning_) return;
  releaseRunning_ = false;
  // The owner node lives outside this object, so a routine still running there has to be stopped
  // explicitly.
  if (engine::Node* owner = releaseOwner.get()) owner->stop_routine(releaseRoutine_);
}

void MusicCenter::OpenSmartRelease() {
  // Keeps a second call from leaving two release routines running.
  StopRelease();
  if (!engine::Engine::exists()) return;
  engine::Node* owner = releaseOwner.get();
  if (!owner) {
    owner = &engine::Engine::get().persistent().create("ClipRelease");
    releaseOwner = owner->ref();
  }
  std::weak_ptr<bool> alive = alive_;
  // The lambda captures nothing on purpose: a coroutine copies its parameters into its frame,
  // whereas captures would live in the temporary closure, which is gone after this statement.
  releaseRoutine_ = owner->start_routine([](MusicCenter* self, std::weak_ptr<bool> alive) -> engine::Routine {
    while (!alive.expired()) {
      self->ReleaseCheck();
      // The delay is read anew for each wait, so a changed AUTO_CHECK_DELAY applies from the next
      // one.
      co_await engine::WaitSeconds{self->AUTO_CHECK_DELAY};
    }
  }(this, alive));
  releaseRunning_ = true;
}

void MusicCenter::ReleaseCheck() {
  // The snapshot may hold old copies of the clip records, which does no harm because only MusicId
  // is read from them.
  if (relese_clipInfos.empty())
    for (const auto& [id, info] : clipInfos) relese_clipInfos.push_back(info);
  const std::string selected = SelectedMusicId();  // once per pass, not once per song
  for (const MusicClipInfo& info : relese_clipInfos)
    if (!IsUse(info, selected) && NeedRelease(info.MusicId)) Release(info.MusicId);
}

std::string MusicCenter::SelectedMusicId() const {
  return hooks.SelectedMusic ? hooks.SelectedMusic() : prefs().get_string("SelectedMusic", "");
}

bool MusicCenter::IsUse(const MusicClipInfo& info) const { return IsUse(info, SelectedMusicId()); }

bool MusicCenter::IsUse(const MusicClipInfo& info, const std::string& selected) const {
  if (info.MusicId == selected) return true;
  for (const auto& check : hooks.InUse)
    if (check && check(info.MusicId)) return true;
  return false;
}

// A clip without a recorded load time is not released. One loaded at 100.0 is kept at 110.0, since
// the difference must exceed 10, and is due at 110.5. With checks 60 seconds apart, an unused clip
// can stay about 70 seconds.
bool MusicCenter::NeedRelease(const std::string& id) const {
  double t = 0;
  if (!TryGetClipLastUseTime(id, t) || !engine::Engine::exists()) return false;
  return engine::Engine::get().time().time_sec - t > 10.0;
}

bool MusicCenter::TryGetClipLastUseTime(const std::string& id, double& time) const {
  auto it = clipUseTimeDictionary.find(id);
  if (it == clipUseTimeDictionary.end()) return false;
  time = it->second;
  return true;
}

void MusicCenter::SetUseTime(const std::string& id) {
  if (engine::Engine::exists()) clipUseTimeDictionary[id] = engine::Engine::get().time().time_sec;
}

void MusicCenter::Release(const std::string& id) {
  if (ClipLoader_) ClipLoader_->Release(id);
  // Forgetting the time makes later passes skip this clip until it is loaded again.
  clipUseTimeDictionary.erase(id);
}

}  // namespace cadenza
