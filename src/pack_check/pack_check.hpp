#pragma once
// Validates a content pack with the game's own readers: the table file, the catalogue it names,
// every chart, the language table, the skin asset scheme and the flags. Read-only.
#include <filesystem>
#include <string>
#include <vector>

namespace cadenza {

struct PackCheckReport {
  std::vector<std::string> problems;  // one line each, naming the file or row
  int songs = 0;
  int charts = 0;
  int language_rows = 0;
  int flags = 0;
  bool ok() const { return problems.empty(); }
};

PackCheckReport CheckPack(const std::filesystem::path& pack_root);

}  // namespace cadenza
