/*
 * Computes the maximum score of the charts named by a pack's catalogue and renders the result as
 * JSON text. A song that fails at some step adds a line to problems and the loop goes on, while an
 * unreadable catalogue ends the run with an empty table.
 */
#include "src/pack_check/all_point.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/storage/atomic_file.hpp"
#include "src/gameplay/chart_info.hpp"
#include "src/music/music_info.hpp"

namespace cadenza {

namespace {

// Catalogue addresses are relative to web/; one that climbs out of it names no chart of the pack.
bool inside_web(const std::filesystem::path& address) {
  // Joining an absolute path onto pack_root / "web" would discard the root, so it is refused here.
  if (address.empty() || address.is_absolute()) return false;
  // Compares whole path components: "fm/a..b.json" passes, while "fm/../x.json" is refused even
  // though it would stay inside web/.
  for (const auto& part : address)
    if (part == "..") return false;
  return true;
}

}  // namespace

AllPointTable CalculateAllTotalPoint(const std::filesystem::path& pack_root) {
  AllPointTable table;
  std::string catalogue;
  const auto catalogue_path = pack_root / "resources/MusicLib/AllMusicInfo.json";
  if (!engine::read_file(catalogue_path, catalogue)) {
    table.problems.push_back("cannot read " + catalogue_path.string());
    return table;
  }
  for (const MusicInfoPtr& song : ParseMusicInfos(catalogue)) {
    if (song->json_qvdr.empty()) continue;  // a song without a chart has no ceiling
    const std::filesystem::path address(song->json_qvdr);
    if (!inside_web(address)) {
      table.problems.push_back(song->musicId + ": chart address '" + song->json_qvdr + "' is outside web/");
      continue;
    }
    std::string text;
    if (!engine::read_file(pack_root / "web" / address, text)) {
      table.problems.push_back(song->musicId + ": cannot read web/" + song->json_qvdr);
      continue;
    }
    auto info = AnalyseChart(text, kCeilingSliderWidth, kCeilingSliderHeight);
    if (!info) {
      table.problems.push_back(song->musicId + ": " + info.error().message);
      continue;
    }
    table.dic[song->musicId] = info.value().maxPoint;
    table.total += info.value().maxPoint;
    spdlog::info("AllPoint: {} {}", song->musicId, info.value().maxPoint);
  }
  spdlog::info("AllPoint: total {}", table.total);
  return table;
}

std::string AllPointText(const AllPointTable& table) {
  // Starting from an explicit object makes an empty table print as {} and not null. The total and
  // the problems are not written.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [id, points] : table.dic) out[id] = points;
  return out.dump(1) + "\n";
}

}  // namespace cadenza
