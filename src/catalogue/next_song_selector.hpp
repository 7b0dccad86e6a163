#pragma once
// Picks the song that follows a finished one, by the song progress value (the obfuscating store,
// bare song id; absent = -1 = never opened, 0 = opened, more = best score). Main thread only.
#include <random>
#include <string>
#include <vector>

#include "engine/storage/secure_pref_store.hpp"

namespace cadenza {

class NextSongSelector {
 public:
  // `secure` defaults to engine::Storage::secure(); `seed` feeds the random picks.
  explicit NextSongSelector(std::vector<std::string> songs, engine::SecurePrefStore* secure = nullptr,
                            unsigned seed = std::random_device{}());

  std::vector<std::string> Songs;

  // The first song after `musicId` (wrapping round, the current song last) that is locked
  // (getStillLocker) or has no score yet (otherwise). None: "AllSongsComplete" when
  // getStillLocker, else a random song of the list ("" for an empty list).
  std::string GetNextSong(const std::string& musicId, bool getStillLocker);
  // The list as if every id were inserted at a random position among those already placed
  // (never at the end): the first id last, the others in uniformly random order. Linear time.
  std::vector<std::string> RandomSongList();

 private:
  engine::SecurePrefStore& secure() const;
  engine::SecurePrefStore* secure_;
  std::mt19937 rng_;
};

}  // namespace cadenza
