#include "src/catalogue/next_song_selector.hpp"

#include "engine/storage/storage.hpp"

namespace cadenza {

NextSongSelector::NextSongSelector(std::vector<std::string> songs, engine::SecurePrefStore* secure, unsigned seed)
    : Songs(std::move(songs)), secure_(secure), rng_(seed) {}

engine::SecurePrefStore& NextSongSelector::secure() const { return secure_ ? *secure_ : engine::Storage::secure(); }

std::string NextSongSelector::GetNextSong(const std::string& musicId, bool getStillLocker) {
  const std::size_t n = Songs.size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (Songs[i] == musicId) {
      start = i + 1;
      break;
    }
  const int threshold = getStillLocker ? 0 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& id = Songs[(start + i) % n];
    if (secure().get_int(id, -1) < threshold) return id;
  }
  if (getStillLocker) return "AllSongsComplete";
  if (n == 0) return {};
  return Songs[std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_)];
}

std::vector<std::string> NextSongSelector::RandomSongList() {
  std::vector<std::string> out;
  out.reserve(Songs.size());
  for (const std::string& id : Songs) {
    std::size_t at = out.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, out.size() - 1)(rng_);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), id);
  }
  return out;
}

}  // namespace cadenza
