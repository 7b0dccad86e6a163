// RankingDataManager: the three boards.
#include <spdlog/spdlog.h>

#include <charconv>

#include "engine/assets/assets.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/atomic_file.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/leaderboard/protocol_factory.hpp"
#include "src/platform_access/my_tencent_cloud_tool.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

using PianoBillboardHttpServer::BillboardData;

namespace {

// A board file's UpdateTime, "yyyy-MM-dd" with an optional " HH:mm:ss"; nullopt otherwise.
std::optional<std::chrono::sys_seconds> UpdateTimeOf(const BillboardData& data) {
  const std::string& t = data.updatetime();
  if (t.size() != 10 && t.size() != 19) return std::nullopt;
  int f[6] = {0, 0, 0, 0, 0, 0};
  // Start and width of year, month, day, hour, minute and second. In "2024-03-15 08:30:00" the
  // month starts at 5 and is 2 wide, so its separator is at 5 + 2 = 7.
  const int at[6] = {0, 5, 8, 11, 14, 17}, width[6] = {4, 2, 2, 2, 2, 2};
  const char seps[6] = {'-', '-', ' ', ':', ':', '\0'};
  // A date alone fills three fields; the other three stay 0, so it counts as midnight.
  const int fields = t.size() == 10 ? 3 : 6;
  for (int i = 0; i < fields; ++i) {
    const char* first = t.data() + at[i];
    auto [end, ec] = std::from_chars(first, first + width[i], f[i]);
    // from_chars may stop early: "3-" in a two-wide field reads 3 but ends one character short, so
    // the text is refused.
    if (ec != std::errc{} || end != first + width[i]) return std::nullopt;
    const std::size_t sep = static_cast<std::size_t>(at[i] + width[i]);
    // After the last field sep equals the size (10 or 19), so nothing past the end is compared.
    if (sep < t.size() && t[sep] != seps[i]) return std::nullopt;
  }
  const std::chrono::year_month_day day{std::chrono::year{f[0]}, std::chrono::month{static_cast<unsigned>(f[1])},
                                        std::chrono::day{static_cast<unsigned>(f[2])}};
  // ok() refuses dates the calendar lacks, such as 2023-02-30, which sys_days would otherwise roll
  // over to 2 March.
  if (!day.ok() || f[3] > 23 || f[4] > 59 || f[5] > 59) return std::nullopt;
  return std::chrono::sys_days{day} + std::chrono::hours{f[3]} + std::chrono::minutes{f[4]} +
         std::chrono::seconds{f[5]};
}

// The live boards from the billboard server, written to `file` as the downloaded board file;
// false (logged) without a server address or when the server gave no valid boards.
engine::Task<bool> FetchLiveBoards(std::filesystem::path file) {
  // The early return and both callbacks resolve this promise and do not reject it, so a failed
  // fetch reaches the caller as a plain false.
  engine::Promise<bool> done;
  ProtocolFactory* factory = ProtocolFactory::Instance();
  if (!factory || factory->uri.empty()) {
    done.resolve(false);
    return done.task();
  }
  factory->Create(ProtocolEnum::GetBillboard)
      ->Send<BillboardData>(
          [done, file](const BillboardData& data) {
            std::string error;
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            if (!engine::write_file_atomic(file, data.SerializeAsString(), &error)) {
              spdlog::warn("live boards not kept: {}; using the stored boards", error);
              return done.resolve(false);
            }
            spdlog::info("boards from the billboard server ({})", data.updatetime());
            done.resolve(true);
          },
          [done](const std::string& text) {
            spdlog::warn("billboard server boards not fetched: {}; using the stored boards", text);
            done.resolve(false);
          });
  return done.task();
}

// The downloaded copy wins only when it is known to be the later one.
bool Newer(const BillboardData& downloaded, const std::optional<BillboardData>& builtIn) {
  // Without a built-in file even an undated download is used.
  if (!builtIn) return true;
  auto a = UpdateTimeOf(downloaded), b = UpdateTimeOf(*builtIn);
  // An undated download loses, a dated one beats an undated built-in file, and a tie keeps the
  // built-in file: 2024-03-15 and 2024-03-15 00:00:00 are equal.
  return a && (!b || *a > *b);
}

}  // namespace

std::optional<BillboardData> RankingDataManager::ParseBoardFile(std::string_view bytes) {
  BillboardData data;
  if (!data.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
  return data;
}

std::vector<std::string> RankingDataManager::BoardTexts(const BillboardData& data) {
  // Absent boards still take their place, so "Week" stays index 1 and "Month" index 2.
  const PianoBillboardHttpServer::BillboardInfo none;
  // This order must match kBoardTypes, because GetRankingList uses a type's position there as the
  // index into these texts.
  return {BoardRecordText(data.has_totalbillboard() ? data.totalbillboard() : none),
          BoardRecordText(data.has_weekbillboard() ? data.weekbillboard() : none),
          BoardRecordText(data.has_monthbillboard() ? data.monthbillboard() : none)};
}

// Reads both the built-in and the downloaded file, since either may be missing or unreadable, then
// fills rankingList from the one Newer picks. Returns false only when neither parses, and then
// leaves the earlier boards in place.
bool RankingDataManager::Load(const std::string& fileName, const std::filesystem::path& pointSavedPath) {
  std::optional<BillboardData> builtIn;
  std::optional<std::string> bytes;
  if (engine::Assets::exists()) bytes = engine::Assets::get().pack().load_resource(fileName);
  if (!bytes)
    spdlog::error("built-in board file {} not found", fileName);
  else if (!(builtIn = ParseBoardFile(*bytes)))
    spdlog::error("built-in board file {} is not a board file ({} bytes)", fileName, bytes->size());

  std::optional<BillboardData> downloaded;
  std::string copy;
  const auto copyPath = pointSavedPath / fileName;
  if (std::error_code ec; std::filesystem::is_regular_file(copyPath, ec) && engine::read_file(copyPath, copy)) {
    downloaded = ParseBoardFile(copy);
    if (!downloaded) spdlog::warn("downloaded board file {} is not a board file; not used", copyPath.string());
  }

  const BillboardData* source = builtIn ? &*builtIn : nullptr;
  if (downloaded && Newer(*downloaded, builtIn)) {
    spdlog::info("boards from the downloaded {} ({})", copyPath.string(), downloaded->updatetime());
    source = &*downloaded;
  }
  if (!source) return false;
  rankingList = BoardTexts(*source);
  return true;
}

// Tries the billboard server first; if that gives no readable file, asks remote storage for one,
// then lets Load choose between the stored copy and the built-in file. Ends with an error when
// Load can use neither.
engine::Task<engine::Unit> RankingDataManager::DownloadRankingList() {
  if (GameManager* gm = GameManager::Instance()) gm->downloadRankingList = true;
  boardsFailed = false;
  spdlog::info("downloading");
  const std::filesystem::path folder = Folder() / kBoardFolder;
  // The live boards, when there is a server, are read from the file they were written to.
  if (const auto fetched = co_await FetchLiveBoards(folder / kBoardFile); fetched.ok() && fetched.value()) {
    std::string bytes;
    // Live boards are taken without comparing dates, so they win even over a later-dated built-in
    // file. An unreadable file falls through to the stored boards.
    auto live = engine::read_file(folder / kBoardFile, bytes) ? ParseBoardFile(bytes) : std::nullopt;
    if (live) {
      rankingList = BoardTexts(*live);
      co_return engine::Unit{};
    }
  }
  MyTencentCloudTool& tool = MyTencentCloudTool::Instance();
  if (tool.IsInitialised() && engine::WebClient::exists()) {
    // Whatever the download does, the boards come from the newest readable file below.
    co_await tool.DownLoad(kBoardFile, folder.string(), kBoardFile, [](std::int64_t done, std::int64_t total) {
      if (done == total) spdlog::info("download complete");
    });
  } else {
    spdlog::info("remote storage not configured; boards from the built-in file");
  }
  if (!Load(kBoardFile, folder)) {
    // Load left rankingList alone, so boards from an earlier run still count: the task ends in an
    // error but boardsFailed stays false.
    boardsFailed = rankingList.empty();
    co_return engine::Error{"no readable board file", 0};
  }
  co_return engine::Unit{};
}

std::optional<std::string> RankingDataManager::GetRankingList(const std::string& type) const {
  for (std::size_t i = 0; i < kBoardTypes.size(); ++i) {
    if (type != kBoardTypes[i]) continue;
    // Before the first successful load rankingList is empty, so even a known type has no answer
    // yet.
    if (i >= rankingList.size()) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which becomes nullopt;
    // ordered_json keeps the keys in their written order.
    auto j = nlohmann::ordered_json::parse(rankingList[i], nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j.dump();
  }
  return std::nullopt;
}

}  // namespace cadenza
