#pragma once
// The choice of the play order at start-up: the built-in default for the region, or the list
// from remote configuration (key "music_list"). Writes "music_list", "rc_musiclist" and the
// version key to the plain store and reports the analytics user property "rc_musiclist".
// Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/pref_store.hpp"
#include "src/catalogue/catalogue_hooks.hpp"

namespace cadenza {

// The play order of an "All" installation without a remote list.
extern const char* const kDefaultMusicList;

struct SongListContext {
  engine::PrefStore& prefs;
  std::string AALabel;             // the catalogue's region label
  std::string versionKey;          // the application's version name
  const CatalogueHooks& hooks;
  std::string& rc_musiclist;       // the game manager's field, updated here
};

// The default handler.
void ApplyDefaultMusicList(SongListContext& context);
// The success handler; `text` is the remote value of "music_list".
void ApplyRemoteMusicList(SongListContext& context, std::string_view text);

// Pieces of the remote value: split at ",", "." and "，".
std::vector<std::string> SplitRemoteList(std::string_view text);
// The ids of the pieces whose trimmed length is over 4 (their first five characters), joined with ",".
std::string RemoteIdList(const std::vector<std::string>& pieces);

}  // namespace cadenza
