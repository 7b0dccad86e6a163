/*
 * Each static call looks at its entry in `hooks` first and hands the work over when one is set;
 * otherwise it runs a default that needs no catalogue, such as reading the content pack, writing a
 * log line or changing a local value. The chart and clip defaults check the song id, then find the
 * pack root, then open the file, and report trouble as a failed task with a reason. The next-song
 * and prefetch defaults share one walk through the pack catalogue.
 */
#include "src/gameplay/play_services.hpp"

#include <spdlog/spdlog.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/clip_loader.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "engine/storage/storage.hpp"

namespace cadenza {

namespace {

// Prefers the root of the pack already opened by `Assets`; without it, as in a bare tool or test,
// the pack is searched for.
std::optional<std::filesystem::path> pack_root() {
  if (engine::Assets::exists()) return engine::Assets::get().pack().root();
  return engine::locate_content_pack();
}

// The catalogue's play order: the ids of the pack catalogue, in order.
std::vector<std::string> catalogue_order() {
  std::vector<std::string> ids;
  auto root = pack_root();
  if (!root) return ids;
  std::ifstream in(*root / "resources/MusicLib/AllMusicInfo.json");
  if (!in) return ids;
  // With exceptions off, malformed JSON comes back as a discarded value, which is not an array, so
  // it ends as an empty list like a missing file.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_array()) return ids;
  for (const auto& e : doc)
    if (e.is_object() && e.contains("musicId") && e["musicId"].is_string()) ids.push_back(e["musicId"].get<std::string>());
  return ids;
}

// Up to `n` ids following `id`, wrapping at the end: with a, b, c, d, `after("c", 3)` gives d, a,
// b. An unknown id gives an empty list. The catalogue is read from disk on each call.
std::vector<std::string> after(const std::string& id, std::size_t n) {
  const auto ids = catalogue_order();
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) {
      // The bound `k < ids.size()` stops the walk before it returns to the starting entry, so a
      // catalogue of two yields one id and a catalogue of one yields none.
      for (std::size_t k = 1; k <= n && k < ids.size(); ++k) out.push_back(ids[(i + k) % ids.size()]);
      break;
    }
  return out;
}

// Song ids name files: keep them to letters, digits, '_' and '-'.
bool safe_id(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  // The cast matters: `isalnum` is undefined for negative values, which a plain `char` can hold
  // for non-ASCII bytes. Dots and slashes are refused, so an id cannot name another folder.
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

void PlayServices::ResetDefaults() { hooks = {}; }

// The id check covers only the default path; a hook receives the id as given. The default reads
// the whole file on the calling thread, so its task is already finished on return.
engine::Task<std::string> PlayServices::LoadJson(const std::string& id) {
  if (hooks.loadJson) return hooks.loadJson(id);
  if (!safe_id(id)) return engine::Task<std::string>::failed({"bad song id '" + id + "'"});
  auto root = pack_root();
  if (!root) return engine::Task<std::string>::failed({"no content pack"});
  std::ifstream in(*root / "web/json" / (id + ".json"), std::ios::binary);
  if (!in) return engine::Task<std::string>::failed({"no chart for " + id});
  std::ostringstream ss;
  ss << in.rdbuf();
  return engine::Task<std::string>::ready(ss.str());
}

engine::Task<engine::ClipPtr> PlayServices::LoadClip(const std::string& id) {
  if (hooks.loadClip) return hooks.loadClip(id);
  if (!safe_id(id)) return engine::Task<engine::ClipPtr>::failed({"bad song id '" + id + "'"});
  auto root = pack_root();
  if (!root) return engine::Task<engine::ClipPtr>::failed({"no content pack"});
  // The clip loader belongs to the audio engine, so without one there is nothing to decode with.
  if (!engine::AudioEngine::exists()) return engine::Task<engine::ClipPtr>::failed({"no audio engine"});
  const auto file = *root / "web/bgm" / (id + ".mp3");
  if (!std::filesystem::exists(file)) return engine::Task<engine::ClipPtr>::failed({"no audio for " + id});
  return engine::AudioEngine::get().loader().load_file(file.string(), id);
}

// Without a hook, `failure` runs before this function returns, so callers must have their state
// ready before they ask.
void PlayServices::ShowRewarded(const std::string& kind, std::function<void()> success,
                                std::function<void()> failure) {
  if (hooks.showRewarded) {
    hooks.showRewarded(kind, std::move(success), std::move(failure));
    return;
  }
  spdlog::info("no rewarded video for '{}'", kind);
  if (failure) failure();
}

void PlayServices::DotEvent(const std::string& event, const std::string& field, const std::string& value) {
  DoEventMultiple(event, {field, value});
}

void PlayServices::DoEventMultiple(const std::string& event, const std::vector<std::string>& kv) {
  if (hooks.dotEvent) {
    hooks.dotEvent(event, kv);
    return;
  }
  spdlog::debug("event {} ({} values)", event, kv.size() / 2);
}

void PlayServices::AddCoins(int coins) {
  if (hooks.addCoins) {
    hooks.addCoins(coins);
    return;
  }
  // A store without the key counts as 200, so a first award of 15 writes 215.
  auto& secure = engine::Storage::secure();
  secure.set_int("coinNum", secure.get_int("coinNum", 200) + coins);
}

void PlayServices::Banner(bool show) {
  if (hooks.banner) hooks.banner(show);
}

void PlayServices::SelectSkin(SkinNameEnum skin) {
  if (hooks.selectSkin) {
    hooks.selectSkin(skin);
    return;
  }
  CurrentSkin::SkinName = skin;
}

// An empty string means there is no next song: the id is not in the catalogue, or it is the only
// entry.
std::string PlayServices::NextSong(const std::string& id) {
  if (hooks.nextSong) return hooks.nextSong(id);
  auto n = after(id, 1);
  return n.empty() ? std::string{} : n.front();
}

std::string PlayServices::SongName(const std::string& id) { return hooks.songName ? hooks.songName(id) : id; }

std::vector<std::string> PlayServices::PrefetchSongs(const std::string& id) {
  if (hooks.prefetchSongs) return hooks.prefetchSongs(id);
  return after(id, 3);
}

}  // namespace cadenza
