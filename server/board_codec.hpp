#pragma once
// The board server's side of the billboard messages: a write from a UserInfo, the boards to a
// BillboardData, the production time to a BillboardUpdateTime, and the entries of a board file.
// Only this file pair sees the generated message classes.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/board_store.hpp"

namespace cadenza::board {

// The entry a UserInfo carries, or why the bytes are not one.
std::variant<PlayerEntry, std::string> ParseUserInfo(std::string_view bytes);

struct Boards {
  BoardView all;
  BoardView week;
  BoardView month;
};
std::string SerializeBillboardData(const Boards& boards, const std::string& updateTime);
std::string SerializeUpdateTime(const std::string& updateTime);

// Every distinct player of a BillboardData (first appearance wins: all-time, then month, then
// week board), or why the bytes are not one.
std::variant<std::vector<PlayerEntry>, std::string> ParseBillboardEntries(std::string_view bytes);

}  // namespace cadenza::board
