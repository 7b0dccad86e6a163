#pragma once
// RankingInfo: one leaderboard row in memory, read from a board record text, and that text
// itself. A board record text is a JSON array with one object per board entry, in board order,
// keys "UserID", "UserName", "TotalPoint", "MonthPoint", "WeekPoint", "Datetime", "Country",
// "Head", "IsVIP" in that order. The ranking screen and the profile screen read the same texts
// and share the player's own RankingInfo (RankingDataManager::selfInfo).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board_messages/board_messages.hpp"

namespace cadenza {

struct RankingInfo {
  std::string userId;
  std::string head;               // avatar: the id of a song whose cover is shown
  std::string country = "Aearth";  // names the flag picture
  std::string userName;
  std::int32_t totalPoint = 0;    // the points shown (week or month points on those boards)
  std::int32_t weekPoint = 0;
  std::int32_t monthPoint = 0;
  std::int32_t ranking = 1000;    // position from 1
  double selfranking = 1000;      // the player's own top-x-percent figure
  bool isVip = false;

  friend bool operator==(const RankingInfo&, const RankingInfo&) = default;
};

// The board record text of `board`'s entries.
std::string BoardRecordText(const PianoBillboardHttpServer::BillboardInfo& board);

// The rows of a board record text. Keys are matched whatever their letter case; a value of the
// wrong type (or an integer outside int32) leaves that field at its default, and elements that
// are not objects are skipped. nullopt when the text is not a JSON array.
std::optional<std::vector<RankingInfo>> ReadRankingInfos(std::string_view text);

}  // namespace cadenza
