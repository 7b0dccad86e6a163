// The billboard framing and the HTTP side of the real server (embedded store).
#include <gtest/gtest.h>

#include <signal.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/board_frame.hpp"
#include "tests/server/board_fixture.hpp"

namespace cadenza::test {
namespace {

// Each test has its own folder, clock and database file. No server runs until the test calls
// f.Start, which lets it choose options or write a config file first.
class BoardProtocolTest : public ::testing::Test {
 protected:
  BoardFixture f{StoreKind::Sqlite};
};

// Builds the string byte by byte, so zero bytes are kept where a C string would end.
std::string Raw(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST_F(BoardProtocolTest, ReadsTakeTheCodeAloneOrWithTheZeroByte) {
  f.Start();
  // The operation code is four bytes with the lowest first, so 02 00 00 00 is operation 2.
  for (const auto& body : {Raw({2, 0, 0, 0, 0}), Raw({2, 0, 0, 0})}) {
    const auto http = f.client().Post(body);
    EXPECT_EQ(http.status, 200);
    EXPECT_EQ(http.headers.at("content-type"), "application/octet-stream");
    ASSERT_EQ(board::ReadInt32(http.body), 0);
    pb::BillboardData data;
    ASSERT_TRUE(data.ParseFromString(http.body.substr(4)));
    // Present even when empty: the client reads an absent board as no board.
    EXPECT_TRUE(data.has_totalbillboard() && data.has_monthbillboard() && data.has_weekbillboard());
  }
  for (const auto& body : {Raw({1, 0, 0, 0, 0}), Raw({1, 0, 0, 0})}) {
    // Dropping the first four bytes leaves one zero byte or nothing, and Call puts code 1 back in
    // front, so both forms of the body are sent.
    const auto reply = Call(f.client(), 1, body.substr(4));
    ASSERT_EQ(reply.state, 0);
    pb::BillboardUpdateTime t;
    ASSERT_TRUE(t.ParseFromString(reply.payload));
    // The server answers with the time from the clock file, which the fixture set to Wednesday
    // noon.
    EXPECT_EQ(t.datetime(), "2027-03-03 12:00:00");
  }
  // A stored write answers state 0 with an empty payload: the reply is exactly 00 00 00 00.
  const auto write = f.client().Post(board::FrameRequest(3, MakeUser("dev-0100", 10, 1, 1).SerializeAsString()));
  EXPECT_EQ(write.body, Raw({0, 0, 0, 0}));
}

// The sum of the pack's per-song ceilings.
int32_t PackCeiling() {
  // Summed from the pack itself, so a change to the song table moves the limit and the expected
  // text together.
  const auto table = nlohmann::json::parse(TempDir::read(PackDir() / "resources" / "Json" / "AllPoint.json"));
  int32_t sum = 0;
  for (const auto& [song, points] : table.items()) sum += points.get<int32_t>();
  return sum;
}

TEST_F(BoardProtocolTest, BadBodiesGetStateOneWithAText) {
  f.Start();
  const int32_t ceiling = PackCeiling();
  // Starts from a user that breaks no rule and applies one change, so a refusal comes from that
  // change alone.
  auto user = [](auto change) {
    auto u = MakeUser("dev-0101", 100, 10, 20);
    change(u);
    return board::FrameRequest(3, u.SerializeAsString());
  };
  // Each pair is a body and a text the answer must contain. The bytes 0A 7F announce a field of
  // 127 bytes but only one follows, so the parse fails. A code 3 with nothing after it does parse,
  // as a user with default fields, and is refused for its empty id instead.
  const std::pair<std::string, std::string> cases[] = {
      {"", "the request is shorter than its 4-byte operation code"},
      {Raw({2, 0, 0}), "the request is shorter than its 4-byte operation code"},
      {Raw({7, 0, 0, 0, 0}), "unknown operation code 7"},
      {Raw({0xFF, 0xFF, 0xFF, 0xFF}), "unknown operation code -1"},
      {Raw({2, 0, 0, 0, 0, 0}), "GetBillboard carries no message"},
      {Raw({1, 0, 0, 0, 'x'}), "GetBillboardUpdateTime carries no message"},
      {Raw({3, 0, 0, 0, 0}), "SendUserInfo: the message is not a UserInfo"},
      {Raw({3, 0, 0, 0, 0x0A, 0x7F, 'a'}), "SendUserInfo: the message is not a UserInfo"},
      {Raw({3, 0, 0, 0}), "SendUserInfo: UserID must be 4 to 64 characters from A-Z a-z 0-9 . _ : -"},
      {user([](auto& u) { u.set_userid("has space"); }), "UserID must be 4 to 64"},
      {user([](auto& u) { u.set_userid("abc"); }), "UserID must be 4 to 64"},
      {user([](auto& u) { u.set_totalpoint(-1); }), "SendUserInfo: TotalPoint is negative (-1)"},
      {user([&](auto& u) { u.set_totalpoint(ceiling + 1); }),
       fmt::format("SendUserInfo: TotalPoint {} is above the catalogue's {} points", ceiling + 1, ceiling)},
      {user([](auto& u) { u.set_weekpoint(101); }), "SendUserInfo: WeekPoint 101 is above TotalPoint 100"},
      {user([](auto& u) { u.set_monthpoint(101); }), "SendUserInfo: MonthPoint 101 is above TotalPoint 100"},
      {user([](auto& u) { u.set_username(std::string(33, 'a')); }), "SendUserInfo: userName is longer than 32 characters"},
      // proto3 strings are UTF-8: a name that is not fails the parse.
      {user([](auto& u) { u.set_username("bad\xC3("); }), "SendUserInfo: the message is not a UserInfo"},
      {user([](auto& u) { u.set_username("tab\there"); }), "SendUserInfo: userName holds control characters"},
  };
  for (const auto& [body, text] : cases) {
    // All cases go over one connection, so a refused body must leave it usable for the next.
    const auto http = f.client().Post(body);
    // A refusal by the board rules is still HTTP 200; the state in the body carries the failure.
    EXPECT_EQ(http.status, 200) << text;
    ASSERT_EQ(board::ReadInt32(http.body), 1) << text;
    // Longer than 5 bytes, so the client shows the text rather than its "no description".
    EXPECT_GT(http.body.size(), 5u);
    EXPECT_NE(http.body.substr(4).find(text), std::string::npos) << http.body.substr(4);
  }
  // Week and month may each be above the other (a week spans two months).
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0102", 100, 80, 30)).state, 0);
  // 32 characters of any script are allowed.
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0103", 100, 1, 1, std::string(32, 'b'))).state, 0);
  // These 32 characters take 96 bytes in UTF-8, so a limit counted in bytes would refuse the name.
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0104", 100, 1, 1, "星空琴键星空琴键星空琴键星空琴键星空琴键星空琴键星空琴键星空琴键")).state, 0);
  // Three accepted writes give three records, so none of the refused bodies left one behind.
  EXPECT_EQ(GetBillboard(f.client()).totalbillboard().userrecordlist_size(), 3);
}

TEST_F(BoardProtocolTest, OptionsComeFromAConfigFileAndTheEmbeddedStoreHasOneOwner) {
  const auto config = f.dir.write("board.ini", "points-ceiling = 500\nuser-interval-sec = 5\n");
  f.Start({{"--config", config.string()}});
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0110", 501, 1, 1)).payload,
            "SendUserInfo: TotalPoint 501 is above the catalogue's 500 points");
  // The same id is accepted with the clock unmoved, so the refused write just before did not start
  // the user's waiting interval.
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-0110", 500, 1, 1)).state, 0);
  // Exactly the interval from the config file. The test clock is moved, so nothing sleeps.
  f.clock.Advance(std::chrono::seconds(5));
  EXPECT_EQ(SendUser(f.client(), MakeUser("dev-0110", 500, 2, 2)).state, 0);
  // A second process on the same file is refused: the first keeps the boards' counts in memory.
  EXPECT_EQ(f.server().RunCommand({"import", (PackDir() / "resources" / "billboardData.bytes").string()}), 1);
  EXPECT_NE(TempDir::read(f.dir / "command.log").find("in use by another cadenza-board process"), std::string::npos);
}

TEST_F(BoardProtocolTest, HttpErrorsCarryATextBody) {
  f.Start();
  const auto get = f.client().Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(get.status, 405);
  EXPECT_EQ(get.headers.at("allow"), "POST");
  EXPECT_FALSE(get.body.empty());
  const auto path = f.client().Post(Raw({2, 0, 0, 0, 0}), {}, "/elsewhere");
  EXPECT_EQ(path.status, 404);
  EXPECT_FALSE(path.body.empty());
  // The same connection still serves after those.
  EXPECT_EQ(Call(f.client(), 2, "").state, 0);

  HttpClient big(f.server().port());
  // One byte over the limit: 65537 against 65536.
  const auto tooLarge = big.Post(std::string(64 * 1024 + 1, 'x'));
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(tooLarge.body, "the request body is over 65536 bytes\n");
  HttpClient exact(f.server().port());
  // 4 + 65532 bytes is exactly the limit, so HTTP lets it through. Only the status is checked,
  // because GetBillboard takes no such message and the board rules would refuse it.
  EXPECT_EQ(exact.Post(Raw({2, 0, 0, 0}) + std::string(64 * 1024 - 4, 'x')).status, 200);

  HttpClient garbage(f.server().port());
  const auto bad = garbage.Send("NOT HTTP AT ALL\r\n\r\n");
  EXPECT_EQ(bad.status, 400);
  EXPECT_NE(bad.body.find("malformed HTTP request"), std::string::npos);
}

TEST_F(BoardProtocolTest, KeepAliveServesRequestAfterRequestOnOneConnection) {
  f.Start();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Call(f.client(), i % 2 ? 1 : 2, "").state, 0) << i;
  const auto last = f.client().Send("POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 4\r\n\r\n" +
                                    Raw({1, 0, 0, 0}));
  EXPECT_EQ(last.status, 200);
  // Send has already read the whole reply, so the next thing recv can meet is the close itself.
  EXPECT_TRUE(f.client().PeerClosed());
}

TEST_F(BoardProtocolTest, ASlowClientIsCutOffAtTheRequestTimeLimit) {
  f.Start({{"--request-timeout-sec", "1"}, {"--idle-timeout-sec", "2"}});
  HttpClient slow(f.server().port());
  // The header promises five body bytes and one is sent, which leaves the server waiting in the
  // middle of a request.
  slow.SendOnly("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n\x02");  // and nothing more
  // The client waits up to its own receive limit of 60 seconds, so this proves that the server
  // closes the connection but not how promptly.
  EXPECT_TRUE(slow.PeerClosed());
  HttpClient idle(f.server().port());
  EXPECT_EQ(Call(idle, 2, "").state, 0);
  EXPECT_TRUE(idle.PeerClosed());  // after the idle time-out
  // client() connects for the first time here, so new connections are accepted after the two
  // cut-offs.
  EXPECT_EQ(Call(f.client(), 2, "").state, 0) << "the server goes on serving";
}

TEST_F(BoardProtocolTest, SigtermFinishesTheRequestInFlightThenExitsCleanly) {
  f.Start({{"--threads", "1"}});
  HttpClient idle(f.server().port());
  // One finished request leaves this connection open with nothing pending, unlike busy below.
  ASSERT_EQ(Call(idle, 2, "").state, 0);
  HttpClient busy(f.server().port());
  const std::string body = board::FrameRequest(3, MakeUser("dev-0105", 10, 1, 1).SerializeAsString());
  // Three bytes of the body are not even a whole operation code, so the server cannot act on the
  // request before the rest arrives.
  busy.SendOnly("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                body.substr(0, 3));
  // One thread serves both: once this answer is back, the partial request has been read.
  ASSERT_EQ(Call(f.client(), 1, "").state, 0);

  f.server().Signal(SIGTERM);
  EXPECT_TRUE(idle.PeerClosed()) << "idle connections close at once";
  // The rest is sent only after the idle connection was seen to close, so the server is already
  // shutting down when the request becomes complete.
  busy.SendOnly(body.substr(3));
  const auto reply = busy.ReadReply();
  EXPECT_EQ(reply.status, 200);
  // State 0 with no payload: the write was accepted even though it was completed during the
  // shutdown.
  EXPECT_EQ(reply.body, Raw({0, 0, 0, 0}));
  EXPECT_EQ(reply.headers.at("connection"), "close");
  // The exit is awaited after the reply has been read, and the log is searched only once the
  // process has ended and can write no more.
  EXPECT_EQ(f.server().Wait(), 0);
  EXPECT_NE(f.server().Log().find("stopped; all acknowledged writes are stored"), std::string::npos);
}

}  // namespace
}  // namespace cadenza::test
