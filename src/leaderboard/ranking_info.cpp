/*
 * Converts between board messages, board record texts and RankingInfo rows. BoardRecordText writes
 * the text and ReadRankingInfos reads it back, handing each key of each object to ReadField. The
 * trip is not lossless: "Datetime" is written but has no field to go to. Position and percentage
 * are not in the text, so rows come back with the defaults of RankingInfo for both.
 */
#include "src/leaderboard/ranking_info.hpp"

#include <limits>
#include <nlohmann/json.hpp>

namespace cadenza {

namespace {

// Folds only A to Z, independent of the locale; other bytes must match exactly. The length check
// also keeps b[i] in range.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Finds the field through tables of member pointers, and ignores a key that matches none. If an
// object holds both "UserID" and "userid", the second wins, because nlohmann::json iterates keys
// in byte order and capitals sort first.
void ReadField(RankingInfo& row, std::string_view key, const nlohmann::json& value) {
  struct Text {
    const char* key;
    std::string RankingInfo::*field;
  };
  struct Number {
    const char* key;
    std::int32_t RankingInfo::*field;
  };
  // A further text field needs only its row here; the loop below does the rest.
  static constexpr Text texts[] = {{"UserID", &RankingInfo::userId},
                                   {"UserName", &RankingInfo::userName},
                                   {"Country", &RankingInfo::country},
                                   {"Head", &RankingInfo::head}};
  static constexpr Number numbers[] = {{"TotalPoint", &RankingInfo::totalPoint},
                                       {"MonthPoint", &RankingInfo::monthPoint},
                                       {"WeekPoint", &RankingInfo::weekPoint}};
  for (const auto& t : texts)
    if (SameLetters(key, t.key) && value.is_string()) row.*t.field = value.get<std::string>();
  for (const auto& n : numbers) {
    if (!SameLetters(key, n.key) || !value.is_number_integer()) continue;
    const auto v = value.get<long long>();
    // A value such as 2147483648 does not fit and leaves the field as it was.
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
      row.*n.field = static_cast<std::int32_t>(v);
  }
  if (SameLetters(key, "IsVIP") && value.is_boolean()) row.isVip = value.get<bool>();
}

}  // namespace

std::string BoardRecordText(const PianoBillboardHttpServer::BillboardInfo& board) {
  // The ordered type keeps keys in the order they are assigned below; plain json would sort them
  // and put "Country" first. Starting from an array makes an empty board "[]".
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const auto& u : board.userrecordlist()) {
    nlohmann::ordered_json row;
    row["UserID"] = u.userid();
    row["UserName"] = u.username();
    row["TotalPoint"] = u.totalpoint();
    row["MonthPoint"] = u.monthpoint();
    row["WeekPoint"] = u.weekpoint();
    row["Datetime"] = u.datetime();
    row["Country"] = u.country();
    row["Head"] = u.head();
    row["IsVIP"] = u.isvip();
    rows.push_back(std::move(row));
  }
  // Names come from outside: bytes that are not UTF-8 are replaced rather than failing the board.
  return rows.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<std::vector<RankingInfo>> ReadRankingInfos(std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_array()) return std::nullopt;
  std::vector<RankingInfo> rows;
  rows.reserve(j.size());
  for (const auto& element : j) {
    // Skipped elements leave no gap, so an index in the result can be lower than the one in the
    // text.
    if (!element.is_object()) continue;
    RankingInfo row;
    for (const auto& [key, value] : element.items()) ReadField(row, key, value);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace cadenza
