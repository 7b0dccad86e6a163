/*
 * Checks the board messages at three levels: their encoded bytes, their behaviour as values
 * (presence, equality, hashing, text form) and their descriptors, and then the board file from the
 * pack. Encodings are compared with bytes written out by hand, because a round trip alone would
 * still succeed if a field number changed on both sides. The tests on the pack file share a
 * fixture that parses it anew for each test.
 */
#include "board_messages/board_messages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace PianoBillboardHttpServer {
namespace {

// Takes ints so that values above 127 can be listed without a cast; each is cut down to one byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The loop variable is unsigned char because a negative char would make c >> 4 index before the
// start of digits. Byte 0xAC becomes "ac ".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

// Name, country and head follow from the id or are fixed, so two entries can differ only in the id
// and points passed in.
UserInfo Entry(const std::string& id, int total, int month, int week) {
  UserInfo u;
  u.set_userid(id);
  u.set_username("Name " + id);
  u.set_totalpoint(total);
  u.set_monthpoint(month);
  u.set_weekpoint(week);
  u.set_country("BR");
  u.set_head("EN001");
  return u;
}

TEST(UserInfoWire, FieldsEncodeWithTheirTagBytes) {
  struct Case {
    const char* name;
    UserInfo record;
    std::string wire;
  };
  // Lets a table row build its record in place: set runs on a fresh UserInfo, so only the fields
  // named in the row are filled.
  auto with = [](auto set) {
    UserInfo u;
    set(u);
    return u;
  };
  // A field starts with number * 8 + wire type, so field 4 as a varint is 0x20 and field 1 as a
  // string is 0x0A. Varints send the low seven bits first: 300 = 2 * 128 + 44 gives 0xAC (44 plus
  // the continuation bit) and then 0x02. A negative int is extended to 64 bits, hence ten bytes
  // for -1. Fields at their default are left out.
  const std::vector<Case> cases = {
      {"all defaults", UserInfo{}, ""},
      {"month points are field 4", with([](UserInfo& u) { u.set_monthpoint(5); }), Bytes({0x20, 0x05})},
      {"week points are field 5", with([](UserInfo& u) { u.set_weekpoint(5); }), Bytes({0x28, 0x05})},
      {"total points", with([](UserInfo& u) { u.set_totalpoint(300); }), Bytes({0x18, 0xAC, 0x02})},
      {"negative points take ten bytes", with([](UserInfo& u) { u.set_totalpoint(-1); }),
       Bytes({0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"strings and the flag in field order",
       with([](UserInfo& u) {
         // The setters run from field 9 down to field 1, while the expected bytes ascend, so the
         // order of calls must not affect the encoding.
         u.set_isvip(true);
         u.set_head("H");
         u.set_country("C");
         u.set_datetime("D");
         u.set_username("N");
         u.set_userid("I");
       }),
       Bytes({0x0A, 1, 'I', 0x12, 1, 'N', 0x32, 1, 'D', 0x3A, 1, 'C', 0x42, 1, 'H', 0x48, 1})},
  };
  for (const auto& c : cases) {
    std::string wire;
    ASSERT_TRUE(c.record.SerializeToString(&wire)) << c.name;
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(Hex(wire), Hex(c.wire)) << c.name;
    UserInfo back;
    ASSERT_TRUE(back.ParseFromString(wire)) << c.name;
    EXPECT_TRUE(back == c.record) << c.name << ": " << back.ShortDebugString();
    EXPECT_EQ(back.totalpoint(), c.record.totalpoint()) << c.name;
  }
}

TEST(UserInfoWire, UnknownFieldSurvivesARoundTrip) {
  // Field 10 (varint 7) is not in the schema.
  const std::string wire = Bytes({0x0A, 1, 'I', 0x50, 0x07});
  // The tag 0x50 is 10 * 8 + 0, a varint in field 10. The parser has to keep what it does not know
  // and write it back unchanged.
  UserInfo u;
  ASSERT_TRUE(u.ParseFromString(wire));
  EXPECT_EQ(u.userid(), "I");
  std::string again;
  ASSERT_TRUE(u.SerializeToString(&again));
  EXPECT_EQ(Hex(again), Hex(wire));
  UserInfo plain;
  plain.set_userid("I");
  EXPECT_FALSE(u == plain) << "the unknown field counts for equality";
}

TEST(BillboardDataPresence, AbsentBoardIsNotAnEmptyBoard) {
  BillboardData data;
  *data.mutable_totalbillboard()->add_userrecordlist() = Entry("a", 10, 5, 2);
  data.mutable_monthbillboard();  // present and empty
  data.set_updatetime("2026-12-21");
  std::string wire;
  ASSERT_TRUE(data.SerializeToString(&wire));

  BillboardData back;
  ASSERT_TRUE(back.ParseFromString(wire));
  EXPECT_TRUE(back.has_totalbillboard());
  EXPECT_TRUE(back.has_monthbillboard());
  EXPECT_EQ(back.monthbillboard().userrecordlist_size(), 0);
  // The week board was never touched, so nothing is written for it. The month board was only
  // created through its mutable_ call, yet it is written with length zero and comes back as
  // present.
  EXPECT_FALSE(back.has_weekbillboard());
  EXPECT_TRUE(back == data);

  BillboardData withEmptyWeek = back;
  // Creating the board is enough to change equality, even though no record is added.
  withEmptyWeek.mutable_weekbillboard();
  EXPECT_FALSE(withEmptyWeek == back);
}

TEST(BillboardDataPresence, TruncatedBytesDoNotParse) {
  BillboardData data;
  *data.mutable_weekbillboard()->add_userrecordlist() = Entry("abc", 1, 2, 3);
  std::string wire;
  ASSERT_TRUE(data.SerializeToString(&wire));
  BillboardData back;
  // The length prefix of the week board still counts the byte that was cut off, so the parser runs
  // out of input.
  EXPECT_FALSE(back.ParseFromString(wire.substr(0, wire.size() - 1)));
}

TEST(BoardMessages, EqualMessagesHashEqually) {
  UserInfo a = Entry("a", 1, 2, 3);
  UserInfo b = a;
  // Holds the same numbers as a with month and week points exchanged, so equality has to notice
  // which field a value sits in.
  UserInfo c = Entry("a", 1, 3, 2);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(MessageHash(a), MessageHash(b));
  // a and b collapse into one element and c stays apart, which leaves 2.
  std::unordered_set<UserInfo, Hash> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
  // The same bytes under another message type are another value.
  BillboardRange range;
  // Both messages are at their defaults and encode to no bytes, so the hashes can differ only if
  // the type goes into them.
  EXPECT_NE(MessageHash(UserInfo{}), MessageHash(range));
}

TEST(BoardMessages, TextFormNamesTheFields) {
  UserInfo u;
  u.set_monthpoint(5);
  u.set_userid("p1");
  // The text follows field order, not the order of the setters, and leaves out fields that were
  // not set.
  EXPECT_EQ(u.ShortDebugString(), "UserID: \"p1\" MonthPoint: 5");
}

TEST(BoardMessages, DescriptorListsTheMessagesInSchemaOrder) {
  const auto* file = PianoBillboardHttpDataReflection::Descriptor();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name(), "PianoBillboardHttpData.proto");
  EXPECT_EQ(file->package(), "PianoBillboardHttpServer");
  EXPECT_EQ(file->dependency_count(), 0);
  const std::vector<std::string> order = {"UserInfo", "BillboardRange", "BillboardData", "BillboardInfo",
                                          "BillboardUpdateTime"};
  // Must stop the test on a mismatch, because the loop below indexes order by the file's own
  // count.
  ASSERT_EQ(file->message_type_count(), static_cast<int>(order.size()));
  for (int i = 0; i < file->message_type_count(); ++i) EXPECT_EQ(file->message_type(i)->name(), order[i]);

  struct Field {
    const char* message;
    const char* field;
    int number;
  };
  const Field fields[] = {
      {"UserInfo", "UserID", 1},          {"UserInfo", "userName", 2},       {"UserInfo", "TotalPoint", 3},
      {"UserInfo", "MonthPoint", 4},      {"UserInfo", "WeekPoint", 5},      {"UserInfo", "Datetime", 6},
      {"UserInfo", "Country", 7},         {"UserInfo", "Head", 8},           {"UserInfo", "IsVIP", 9},
      {"BillboardRange", "point", 1},     {"BillboardRange", "percent", 2},  {"BillboardData", "TotalBillboard", 1},
      {"BillboardData", "MonthBillboard", 2}, {"BillboardData", "WeekBillboard", 3},
      {"BillboardData", "UpdateTime", 4}, {"BillboardInfo", "rangeList", 1}, {"BillboardInfo", "userRecordList", 2},
      {"BillboardUpdateTime", "DateTime", 1},
  };
  // Looks fields up by their schema spelling, where upper and lower case vary (UserID but
  // userName). The null checks are ASSERTs because the pointers are used right after them.
  for (const auto& f : fields) {
    const auto* message = file->FindMessageTypeByName(f.message);
    ASSERT_NE(message, nullptr) << f.message;
    const auto* field = message->FindFieldByName(f.field);
    ASSERT_NE(field, nullptr) << f.message << "." << f.field;
    EXPECT_EQ(field->number(), f.number) << f.message << "." << f.field;
  }
}

// The board file shipped in the pack.
class PackBoardFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // CADENZA_SOURCE_DIR has to be defined by the build as a string; with it the file is found
    // whatever the working directory is.
    std::ifstream in(std::string(CADENZA_SOURCE_DIR) + "/content/pack/resources/billboardData.bytes",
                     std::ios::binary);
    ASSERT_TRUE(in) << "board file missing from the pack";
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(data.ParseFromString(bytes));
  }
  BillboardData data;
};

TEST_F(PackBoardFile, HoldsThreeBoardsOf150Players) {
  ASSERT_TRUE(data.has_totalbillboard());
  ASSERT_TRUE(data.has_monthbillboard());
  ASSERT_TRUE(data.has_weekbillboard());
  const BillboardInfo* boards[] = {&data.totalbillboard(), &data.monthbillboard(), &data.weekbillboard()};
  std::set<std::string> firstIds;
  for (const auto& u : data.totalbillboard().userrecordlist()) firstIds.insert(u.userid());
  // Together with the list size of 150 checked below, 150 distinct ids mean that no player appears
  // twice. Comparing each board's id set with this one carries that over to the other boards.
  EXPECT_EQ(firstIds.size(), 150u);
  for (const auto* board : boards) {
    EXPECT_EQ(board->userrecordlist_size(), 150);
    std::set<std::string> ids;
    for (const auto& u : board->userrecordlist()) ids.insert(u.userid());
    EXPECT_EQ(ids, firstIds) << "every board lists the same players";
  }
  EXPECT_FALSE(data.updatetime().empty());
}

// Field 2 is the month board and field 3 the week board: each is ordered by its own points, and
// the file's month and week orders differ, so a swap of the two would show here.
TEST_F(PackBoardFile, EachBoardIsOrderedByItsOwnPoints) {
  // Pairs each board with the getter it must be sorted by, so that one loop serves all three. The
  // board member is a reference into the fixture's data, not a copy.
  struct Case {
    const char* name;
    const BillboardInfo& board;
    int (UserInfo::*points)() const;
  };
  const Case cases[] = {
      {"TotalBillboard (1)", data.totalbillboard(), &UserInfo::totalpoint},
      {"MonthBillboard (2)", data.monthbillboard(), &UserInfo::monthpoint},
      {"WeekBillboard (3)", data.weekbillboard(), &UserInfo::weekpoint},
  };
  for (const auto& c : cases) {
    const auto& list = c.board.userrecordlist();
    // Compares neighbours from index 1. Equal points are allowed, so 90, 70, 70 passes and 70, 90
    // fails.
    for (int i = 1; i < list.size(); ++i)
      ASSERT_GE((list[i - 1].*c.points)(), (list[i].*c.points)()) << c.name << " at " << i;
  }
  auto orderedBy = [](const BillboardInfo& board, int (UserInfo::*points)() const) {
    const auto& list = board.userrecordlist();
    for (int i = 1; i < list.size(); ++i)
      if ((list[i - 1].*points)() < (list[i].*points)()) return false;
    return true;
  };
  // Shows that the loop above can tell the two boards apart: if either were also in order by the
  // other's points, exchanged boards could pass unnoticed.
  EXPECT_FALSE(orderedBy(data.monthbillboard(), &UserInfo::weekpoint));
  EXPECT_FALSE(orderedBy(data.weekbillboard(), &UserInfo::monthpoint));
}

}  // namespace
}  // namespace PianoBillboardHttpServer
