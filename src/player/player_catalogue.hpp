#pragma once
// What the player center needs of the music catalogue: the song ids of its song map, in the
// map's order. The game manager hands in the catalogue through MusicCenterCatalogue
// (music_center_catalogue.hpp); tests give a fixed list.
#include <map>
#include <string>
#include <vector>

namespace cadenza {

class PlayerCatalogue {
 public:
  virtual ~PlayerCatalogue() = default;
  // Song ids of the catalogue's song map, in its order.
  virtual std::vector<std::string> SongIds() const = 0;
  // Every song id mapped to 0 (the fresh content of a period score file).
  virtual std::map<std::string, int> EmptyDictionary() const {
    std::map<std::string, int> out;
    for (const auto& id : SongIds()) out[id] = 0;
    return out;
  }
};

// A fixed list (tests, tools).
class FixedPlayerCatalogue final : public PlayerCatalogue {
 public:
  explicit FixedPlayerCatalogue(std::vector<std::string> ids) : ids_(std::move(ids)) {}
  std::vector<std::string> SongIds() const override { return ids_; }
  std::vector<std::string> ids_;
};

}  // namespace cadenza
