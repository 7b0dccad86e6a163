#pragma once
// What a board write must be before it is stored, from the content pack: the points ceiling (the
// sum of "Json/AllPoint.json"), the flag keys (the flag pictures' names), the song ids (avatars)
// and the blocked-word list ("BlockWords.txt" as the content server serves it, else the built-in
// list). Immutable after construction; any thread.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "server/board_store.hpp"

namespace cadenza::board {

class WriteRules {
 public:
  static constexpr std::size_t kNameMaxChars = 32;
  static constexpr const char* kDefaultCountry = "Aearth";

  WriteRules(int32_t ceiling, std::set<std::string> flags, std::set<std::string> songs, std::vector<std::string> blocked);
  // Reads the pack's files; throws std::runtime_error naming the file that is missing or bad.
  // `ceiling` > 0 replaces the pack's sum.
  static WriteRules FromPack(const std::filesystem::path& pack, int32_t ceiling);

  // The entry as it is stored, or the reason it is refused. Names are trimmed, blocked words
  // masked and an empty name replaced by "Player-" and the id's first four characters; an
  // unknown country or avatar becomes the default. `capped`: points above the ceiling refuse
  // the write (imports are not held to it).
  std::variant<PlayerEntry, std::string> Check(const PlayerEntry& sent, bool capped) const;
  // Every occurrence of every blocked entry masked with one '*' per character.
  std::string MaskBlocked(std::string name) const;

  int32_t Ceiling() const { return ceiling_; }

 private:
  std::string CheckPoints(const PlayerEntry& e, bool capped) const;

  int32_t ceiling_;
  std::set<std::string> flags_;
  std::set<std::string> songs_;
  std::vector<std::string> blocked_;
};

// nullopt when `text` is not valid UTF-8; else its number of code points.
std::optional<std::size_t> Utf8Length(std::string_view text);

}  // namespace cadenza::board
