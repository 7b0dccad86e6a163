#pragma once
// The ceiling table "Json/AllPoint": every song's highest possible score, computed with the play
// screen's own maximum-score code over the pack's charts, in the catalogue's order. A chart that
// cannot be read or parsed is reported and left out of the table, never stored as 0.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cadenza {

struct AllPointTable {
  std::map<std::string, std::int32_t> dic;  // song id → maximum score
  std::int64_t total = 0;                   // sum over dic
  std::vector<std::string> problems;        // one line per chart left out
};

// Lane width and short tile height of the 1080-wide layout, as the play screen sizes them.
inline constexpr float kCeilingSliderWidth = 270.0f;
inline constexpr float kCeilingSliderHeight = 540.0f;

// Reads the catalogue (resources/MusicLib/AllMusicInfo.json) and each song's chart under web/.
AllPointTable CalculateAllTotalPoint(const std::filesystem::path& pack_root);

// The table as the pack stores it: one JSON object, keys sorted, one entry per line.
std::string AllPointText(const AllPointTable& table);

}  // namespace cadenza
