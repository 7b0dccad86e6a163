// Board files (the pack's, or one downloaded from remote storage) and billboard server replies
// are outside input: any bytes must give a board or a refusal, a reply or a failure, never a
// crash, and what is accepted must keep the invariants the ranking screens rely on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/leaderboard/ranking_rows.hpp"
#include "src/leaderboard/ranking_data_manager.hpp"
#include "src/leaderboard/socket_extend.hpp"

namespace {

using namespace cadenza;

template <class T>
void RoundTrip(std::string_view payload) {
  auto message = SocketExtend::Deserialize<T>(payload);
  if (!message) return;
  auto again = SocketExtend::Deserialize<T>(SocketExtend::Serialize(*message));
  if (!again || !(*again == *message)) __builtin_trap();
}

void Reply(std::string_view bytes) {
  const BillboardReply r = SocketExtend::ReadReply(bytes);
  if ((r.kind == BillboardReply::Kind::TooShort) != (bytes.size() < 4)) __builtin_trap();
  if (r.kind == BillboardReply::Kind::Failure && (r.state == 0 || r.text.empty())) __builtin_trap();
  if (r.kind != BillboardReply::Kind::Success) return;
  if (r.payload != bytes.substr(4)) __builtin_trap();
  RoundTrip<PianoBillboardHttpServer::BillboardData>(r.payload);
  RoundTrip<PianoBillboardHttpServer::BillboardUpdateTime>(r.payload);
  RoundTrip<PianoBillboardHttpServer::UserInfo>(r.payload);
}

void Board(std::string_view bytes) {
  auto data = RankingDataManager::ParseBoardFile(bytes);
  if (!data) return;
  const auto texts = RankingDataManager::BoardTexts(*data);
  if (texts.size() != RankingDataManager::kBoardTypes.size()) __builtin_trap();
  const int sizes[] = {data->totalbillboard().userrecordlist_size(), data->weekbillboard().userrecordlist_size(),
                       data->monthbillboard().userrecordlist_size()};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto rows = ReadRankingInfos(texts[i]);
    if (!rows || rows->size() != static_cast<std::size_t>(sizes[i])) __builtin_trap();
    const BoardRule* rule = FindBoardRule(RankingDataManager::kBoardTypes[i]);
    RankingInfo self;
    self.userId = rows->empty() ? "nobody" : rows->front().userId;
    const auto shown = PlaceRankingRows(*rows, *rule, {1000, 1000, 1000}, self);
    if (shown.size() > kMaxRankingRows) __builtin_trap();
    std::size_t own = 0;
    for (const auto& row : shown) own += row.userId == self.userId;
    if (own > 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Board(bytes);
  Reply(bytes);
  // Board record texts are read back by the screens; any text must read or be refused.
  ReadRankingInfos(bytes);
  return 0;
}
