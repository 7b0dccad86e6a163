#pragma once
// The player center's view of the music catalogue: the ids of MusicList_ in play order. Header
// only, so the player library does not link the catalogue; the game manager creates one beside
// its musicCenter and hands it to PlayerCenter (constructor or SetCatalogue).
#include <string>
#include <vector>

#include "src/catalogue/music_center.hpp"
#include "src/player/player_catalogue.hpp"

namespace cadenza {

class MusicCenterCatalogue final : public PlayerCatalogue {
 public:
  explicit MusicCenterCatalogue(const MusicCenter& center) : center_(&center) {}
  std::vector<std::string> SongIds() const override {
    std::vector<std::string> ids;
    ids.reserve(center_->MusicList_.size());
    for (const auto& [id, info] : center_->MusicList_) ids.push_back(id);
    return ids;
  }

 private:
  const MusicCenter* center_;
};

}  // namespace cadenza
