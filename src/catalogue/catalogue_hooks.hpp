#pragma once
// What the catalogue asks of services that live elsewhere (player totals, localisation,
// analytics, the screens that hold songs in use). The game manager fills these when it wires
// the services together; an empty hook is skipped (user properties are then only logged).
#include <functional>
#include <string>
#include <vector>

#include "src/tables/table_rows.hpp"

namespace cadenza {

struct CatalogueHooks {
  // The player center's daily, weekly and monthly resets, run after the catalogue is built.
  std::function<void()> ClearPoint;
  // The player's interface language; English when unset.
  std::function<Ostrel::Excel2Json::Export::EnumLanguageType()> GetUserLanguageType;
  // An analytics user property (key, value).
  std::function<void(const std::string&, const std::string&)> SetUserProperty;
  // The first song of the play order, when the catalogue is built (the game manager's
  // newPlayerMusicName).
  std::function<void(const std::string&)> SetNewPlayerMusicName;
  // The stored "SelectedMusic" (the game manager's selection).
  std::function<std::string()> SelectedMusic;
  // Extra "song is in use" tests: the next song of an open play or award screen, the clip on the
  // music channel. Each gets the song id.
  std::vector<std::function<bool(const std::string& musicId)>> InUse;

  Ostrel::Excel2Json::Export::EnumLanguageType UserLanguage() const {
    return GetUserLanguageType ? GetUserLanguageType() : Ostrel::Excel2Json::Export::EnumLanguageType::English;
  }
  void UserProperty(const std::string& key, const std::string& value) const;
};

}  // namespace cadenza
