#pragma once
// What the play screen reaches outside gameplay: the song's chart text and clip, the rewarded
// advert, analytics events, the coin total, the next-song choice and the chosen skin. Each is a
// replaceable function: the game wires them to the catalogue's loaders, the advert panel and the
// player center (src/journey/wire_play.cpp); the defaults, which read the content pack and keep
// the no-advert path, serve `cadenza play` and the tests, which run without a catalogue.
// Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/task.hpp"
#include "src/skins/skin_info.hpp"

namespace cadenza {

struct PlayServices {
  // What the game wires in; tests put it back with `hooks = {}`.
  struct Hooks {
    // Chart text and audio clip of a song id. Defaults: the pack's web/json/<id>.json and
    // web/bgm/<id>.mp3 (decoded on the audio loader thread).
    std::function<engine::Task<std::string>(const std::string& id)> loadJson;
    std::function<engine::Task<engine::ClipPtr>(const std::string& id)> loadClip;

    // Rewarded advert for `kind` ("life", "sliders"): exactly one of the callbacks runs, later or
    // at once. Default: no video, the failure path.
    std::function<void(const std::string& kind, std::function<void()> success,
                                     std::function<void()> failure)>
        showRewarded;

    // Analytics: an event with alternating keys and values. Default: a debug log line.
    std::function<void(const std::string& event, const std::vector<std::string>& kv)>
        dotEvent;

    // Adds coins won in a song to the player's coin total. Default: the obfuscating store's
    // "coinNum" (default 200).
    std::function<void(int coins)> addCoins;

    // The song proposed after `musicId` and the songs to prefetch (in order). Default: the next
    // entries of the pack catalogue's play order.
    std::function<std::string(const std::string& musicId)> nextSong;
    std::function<std::vector<std::string>(const std::string& musicId)> prefetchSongs;

    // The song's title for the ready screen's panel. Default: the id (no catalogue to ask).
    std::function<std::string(const std::string& musicId)> songName;

    // Banner advert (shown on the ready screen, hidden when leaving). Default: a log line.
    std::function<void(bool show)> banner;

    // Stores the skin the player chose on the play screen's carousel. Default: the in-memory
    // current skin only (no player record to keep it).
    std::function<void(SkinNameEnum skin)> selectSkin;
  };
  static inline Hooks hooks;

  // Puts every default back (tests call it between cases).
  static void ResetDefaults();

  // Helpers that fall back to the defaults when a function is empty.
  static engine::Task<std::string> LoadJson(const std::string& id);
  static engine::Task<engine::ClipPtr> LoadClip(const std::string& id);
  static void ShowRewarded(const std::string& kind, std::function<void()> success,
                           std::function<void()> failure);
  static void DotEvent(const std::string& event, const std::string& field, const std::string& value);
  static void DoEventMultiple(const std::string& event, const std::vector<std::string>& kv);
  static void AddCoins(int coins);
  static void Banner(bool show);
  static void SelectSkin(SkinNameEnum skin);
  static std::string NextSong(const std::string& musicId);
  static std::string SongName(const std::string& musicId);
  static std::vector<std::string> PrefetchSongs(const std::string& musicId);
};

}  // namespace cadenza
