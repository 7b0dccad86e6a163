#pragma once
// Song charts (JSON text) by song id: from the web (cached under "/Download/json/") or from an
// asset package. One download per song; only the first request hears a failure. A cached chart
// that is empty or not JSON is deleted and fetched again; a downloaded chart that is not JSON
// fails the request and is not cached. Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/task.hpp"
#include "src/content/content_infos.hpp"
#include "src/platform_access/addressable_helper.hpp"

namespace cadenza {

class MusicJsonLoader {
 public:
  using Success = std::function<void(const std::string&)>;
  using Fail = std::function<void()>;

  explicit MusicJsonLoader(std::filesystem::path dataDir = {});
  ~MusicJsonLoader();
  MusicJsonLoader(const MusicJsonLoader&) = delete;
  MusicJsonLoader& operator=(const MusicJsonLoader&) = delete;

  std::map<std::string, std::string> Jsons;
  std::map<std::string, engine::Task<engine::Unit>> loadingState;
  std::map<std::string, AssetLoad<TextAsset>> localState;

  engine::Task<engine::Unit> LoadJsonAsync(const MusicJsonInfo& info, Success success, Fail fail = {});
  bool HasJson(const std::string& id) const { return Jsons.count(id) != 0; }
  // The held text, or "" (logged) when not held.
  std::string GetJson(const std::string& id) const;

 private:
  engine::Task<engine::Unit> Load(MusicJsonInfo info, Success success, Fail fail);
  engine::Task<engine::Unit> Download(MusicJsonInfo info, Fail fail);
  engine::Task<engine::Unit> LoadLocal(MusicJsonInfo info, Success success, Fail fail);

  std::filesystem::path dataDir_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// True for text that parses as JSON (charts are JSON arrays; the parser of the play screen
// judges the rest).
bool LooksLikeChart(const std::string& text);

}  // namespace cadenza
