/*
 * Converts between the board's plain structs and the protobuf messages, in both directions.
 * Incoming bytes are parsed into a message and copied out as PlayerEntry values, while boards are
 * copied into a message and serialized to a string. A parse failure comes back as text in the
 * variant, so callers must test which alternative they hold. The functions share no state.
 */
#include "server/board_codec.hpp"

#include <set>

#include "board_messages/PianoBillboardHttpData.pb.h"

namespace cadenza::board {
namespace {

namespace pb = PianoBillboardHttpServer;

PlayerEntry FromMessage(const pb::UserInfo& m) {
  // The values are matched to PlayerEntry by position. Three neighbouring fields are int32 points,
  // so a changed order there would still compile and silently swap the boards' numbers.
  return PlayerEntry{m.userid(), m.username(), m.totalpoint(), m.monthpoint(), m.weekpoint(),
                     m.datetime(), m.country(), m.head(), m.isvip()};
}

void FillBoard(pb::BillboardInfo& out, const BoardView& view) {
  for (const auto& r : view.ranges) {
    auto* range = out.add_rangelist();
    range->set_point(r.point);
    range->set_percent(r.percent);
  }
  // Entries are appended in view order. No rank is written, so a player's position in the list is
  // the only record of it.
  for (const auto& e : view.entries) {
    auto* m = out.add_userrecordlist();
    m->set_userid(e.userId);
    m->set_username(e.userName);
    m->set_totalpoint(e.totalPoint);
    m->set_monthpoint(e.monthPoint);
    m->set_weekpoint(e.weekPoint);
    m->set_datetime(e.datetime);
    m->set_country(e.country);
    m->set_head(e.head);
    m->set_isvip(e.isVip);
  }
}

}  // namespace

std::variant<PlayerEntry, std::string> ParseUserInfo(std::string_view bytes) {
  pb::UserInfo m;
  if (!m.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
    return std::string("the message is not a UserInfo");
  return FromMessage(m);
}

std::string SerializeBillboardData(const Boards& boards, const std::string& updateTime) {
  pb::BillboardData data;
  FillBoard(*data.mutable_totalbillboard(), boards.all);
  FillBoard(*data.mutable_monthbillboard(), boards.month);
  FillBoard(*data.mutable_weekbillboard(), boards.week);
  data.set_updatetime(updateTime);
  return data.SerializeAsString();
}

std::string SerializeUpdateTime(const std::string& updateTime) {
  pb::BillboardUpdateTime m;
  m.set_datetime(updateTime);
  return m.SerializeAsString();
}

std::variant<std::vector<PlayerEntry>, std::string> ParseBillboardEntries(std::string_view bytes) {
  pb::BillboardData data;
  if (!data.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
    return std::string("the file is not a BillboardData");
  std::vector<PlayerEntry> entries;
  std::set<std::string> seen;
  for (const auto* board : {&data.totalbillboard(), &data.monthbillboard(), &data.weekbillboard()})
    for (const auto& m : board->userrecordlist())
      if (seen.insert(m.userid()).second) entries.push_back(FromMessage(m));
  return entries;
}

}  // namespace cadenza::board
