// `cadenza ranking --board All|Week|Month [--points N] [--data-dir D]`: the board as the ranking
// screen builds it (the pack's board file, or the downloaded copy when that applies) with the
// player of the data folder placed by the screen's rules. One JSON object per shown row, in
// screen order ({"ranking", "userName", "points", "self"}), then {"standing": selfranking}.
// --points sets the player's compared points for that board (default: the stored ones).
// No readable board file: one line on stderr and exit status 2.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <spdlog/spdlog.h>
#include <string>

#include "app/commands.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"
#include "engine/storage/storage.hpp"
#include "src/leaderboard/ranking_rows.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"

namespace {

namespace fs = std::filesystem;

struct RankingArgs {
  std::string board;
  std::optional<int> points;
  std::string data_dir;
};

// The stored points of the player, with the board's compared ones replaced by --points.
cadenza::PlayerPoints PointsFor(const cadenza::BoardRule& rule, const std::optional<int>& points) {
  auto& secure = engine::Storage::secure();
  cadenza::PlayerPoints p{secure.get_int("totalPoint", 0), secure.get_int("weekTotalPoint", 0),
                          secure.get_int("monthTotalPoint", 0)};
  if (!points) return p;
  if (rule.compared == &cadenza::RankingInfo::totalPoint)
    p.total = *points;
  else if (rule.compared == &cadenza::RankingInfo::weekPoint)
    p.week = *points;
  else
    p.month = *points;
  return p;
}

void PrintRows(const std::vector<cadenza::RankingInfo>& rows, const cadenza::BoardRule& rule,
               const cadenza::RankingInfo& self) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const cadenza::RankingInfo shown = cadenza::ShownRow(rows[i], i, rule);
    const nlohmann::ordered_json row = {{"ranking", shown.ranking},
                                        {"userName", shown.userName},
                                        {"points", shown.totalPoint},
                                        {"self", shown.userId == self.userId}};
    std::printf("%s\n", row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  std::printf("%s\n", nlohmann::ordered_json{{"standing", self.selfranking}}.dump().c_str());
}

int run(const RankingArgs& a) {
  const fs::path dir = engine::DataDir::resolve(a.data_dir);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
  engine::Settings::set_current(engine::Settings::load_default(dir, exe));
  engine::Storage::open(dir);
  engine::Device::get().set_data_dir(dir);
  const auto pack = engine::locate_content_pack();
  if (!pack) {
    std::fprintf(stderr, "ranking: no content pack found\n");
    return 2;
  }
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::Assets assets{*pack};
  cadenza::RankingDataManager data{dir};
  const cadenza::BoardRule* rule = cadenza::FindBoardRule(a.board);
  auto text = data.Load(data.kBoardFile, dir / data.kBoardFolder) ? data.GetRankingList(a.board) : std::nullopt;
  auto board = text ? cadenza::ReadRankingInfos(*text) : std::nullopt;
  if (!rule || !board) {
    std::fprintf(stderr, "ranking: board %s cannot be built (no readable board file)\n", a.board.c_str());
    return 2;
  }
  data.LoadSelfInfo();
  const auto rows = cadenza::PlaceRankingRows(*board, *rule, PointsFor(*rule, a.points), data.selfInfo);
  PrintRows(rows, *rule, data.selfInfo);
  engine::Storage::close();
  return 0;
}

void setup(CLI::App& root, int& exit_code) {
  auto args = std::make_shared<RankingArgs>();
  CLI::App* cmd = root.add_subcommand("ranking", "a leaderboard as the ranking screen shows it, as JSON lines");
  cmd->add_option("--board", args->board, "All, Week or Month")
      ->required()
      ->check(CLI::IsMember({"All", "Week", "Month"}));
  cmd->add_option("--points", args->points, "the player's points on that board (default: stored)");
  cmd->add_option("--data-dir", args->data_dir, "data folder of the player");
  cmd->callback([args, &exit_code] {
    spdlog::set_level(spdlog::level::warn);
    exit_code = run(*args);
  });
}

const bool registered = app::register_command(&setup);

}  // namespace
