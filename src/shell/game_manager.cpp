/*
 * Keeps the song selection, the song list handlers and the layout scale. prefs() picks the
 * catalogue's preference store once the catalogue exists and the engine's store before that, so
 * selection and song list calls work in either state. The catalogue in turn calls back through
 * hooks wired here, to read the selection and to set the first-run song.
 */
#include "src/shell/game_manager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/device/device.hpp"
#include "engine/storage/storage.hpp"
#include "src/catalogue/song_list.hpp"
#include "src/shell/startup_services.hpp"

namespace cadenza {

engine::PrefStore& GameManager::prefs() const {
  if (musicCenter) return musicCenter->prefs();
  return engine::Storage::prefs();
}

MusicCenter& GameManager::CreateMusicCenter(engine::PrefStore* prefs, engine::SecurePrefStore* secure,
                                            std::filesystem::path dataDir) {
  musicCenter = std::make_unique<MusicCenter>(prefs, secure, std::move(dataDir));
  musicCenter->releaseOwner = node().ref();
  musicCenter->hooks.SelectedMusic = [this] { return SelectedMusic(); };
  musicCenter->hooks.SetNewPlayerMusicName = [this](const std::string& id) { newPlayerMusicName = id; };
  // Runs after the manager's own hooks are set, so the game's function finds them in place.
  if (StartupServices::hooks.catalogueCreated) StartupServices::hooks.catalogueCreated(*musicCenter);
  return *musicCenter;
}

std::string GameManager::SelectedMusic() const {
  return prefs().get_string("SelectedMusic", newPlayerMusicName);
}

void GameManager::SetSelectedMusic(const std::string& value) {
  // The comparison must come before the write, or every value would look unchanged. With nothing
  // stored, choosing newPlayerMusicName costs nothing but does store it.
  if (value != SelectedMusic()) --checkLoginTime;
  prefs().set_string("SelectedMusic", value);
}

namespace {
SongListContext context_for(GameManager& gm, engine::PrefStore& prefs) {
  static const CatalogueHooks none;
  return SongListContext{prefs, gm.musicCenter ? gm.musicCenter->AALabel : prefs.get_string("AALabel", "All"),
                         engine::Device::get().app_version(), gm.musicCenter ? gm.musicCenter->hooks : none,
                         gm.rc_musiclist};
}
}  // namespace

void GameManager::SetMusicList() {
  SongListContext c = context_for(*this, prefs());
  ApplyDefaultMusicList(c);
}

void GameManager::SetMusicList(const std::string& text) {
  SongListContext c = context_for(*this, prefs());
  ApplyRemoteMusicList(c, text);
}

CountryID GameManager::UserCountryId() {
  if (userCountryId != CountryID::ALL) return userCountryId;
  userCountry.clear();
  userCountryId = CountryID::ALL;
  spdlog::info("country:{}", userCountry);
  return CountryID::ALL;
}

void GameManager::SetScreenWidth(float value) {
  screenwidth = value;
  UpdateScale();
}

void GameManager::SetScreenHeight(float value) {
  screenHeight = value;
  UpdateScale();
}

// A 1080 x 1920 screen gives min(1, 0.81, 1) = 0.81; the last 1 keeps larger screens from scaling
// up.
void GameManager::UpdateScale() { scale = std::min({screenwidth / 1080.0f, screenHeight / 2359.0f, 1.0f}); }

}  // namespace cadenza
