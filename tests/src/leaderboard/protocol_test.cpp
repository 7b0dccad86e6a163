/*
 * Exercises the leaderboard requests end to end against a local HTTP server: the bytes sent, and
 * the single callback that each reply leads to. The fixture points the settings at the server,
 * Reply picks the next answer, and the Send helpers pump the engine until a callback has run and
 * the web client is idle. A request body starts with a four-byte little-endian code; a reply
 * starts with a four-byte little-endian state, where zero means success and the rest is a message
 * or an error text.
 */
#include "src/leaderboard/protocol.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/settings.hpp"
#include "src/leaderboard/protocol_factory.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"

namespace cadenza {
namespace {

using PianoBillboardHttpServer::BillboardData;
using PianoBillboardHttpServer::UserInfo;

// Takes ints so that values such as 0xFF need no cast in the braces. Bytes are appended one at a
// time, which keeps the zeros that a C string literal would end at.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// What a request's callbacks saw.
struct Answers {
  int successes = 0;
  std::vector<std::string> fails;
  std::optional<BillboardData> data;
  // Tests expect exactly 1 here: 0 would be a lost answer, 2 a request answered twice.
  int total() const { return successes + static_cast<int>(fails.size()); }
};

class ProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A scene is loaded before any request, so the engine can be stepped and the factory's node
    // has a running game to live in.
    engine.register_scene("A", [](engine::Scene&) {});
    engine.load_scene_now("A");
    UseServer(server.url("/"));
  }
  // The current settings are shared by the whole process; defaults go back so that this server's
  // address does not reach later tests.
  void TearDown() override { engine::Settings::set_current(engine::Settings{}); }
  void UseServer(const std::string& url) {
    engine::Settings s;
    s.set("billboard_base_url", url);
    engine::Settings::set_current(s);
  }
  void Reply(test::HttpResponse response) { server.route("POST", "/", std::move(response)); }
  void Reply(std::string body) { Reply(test::HttpResponse{.status = 200, .body = std::move(body)}); }

  // Sends a bodiless GetBillboard through the typed form and waits for its answer.
  Answers SendTyped(std::shared_ptr<Protocol> p = nullptr) {
    // A caller passes its own request when it wants to read the state word from it afterwards.
    if (!p) p = ProtocolFactory::Instance()->Create(ProtocolEnum::GetBillboard);
    // Shared with both callbacks, so one that ran after this function returned would still write
    // to live memory.
    auto a = std::make_shared<Answers>();
    p->Send<BillboardData>(
        [a](const BillboardData& d) {
          ++a->successes;
          a->data = d;
        },
        [a](const std::string& text) { a->fails.push_back(text); });
    // Waiting for the client to be idle as well gives a second callback from the same request the
    // chance to be counted.
    test::pump_until(engine, [&] { return a->total() > 0 && web.in_flight() == 0; });
    return *a;
  }
  // The plain form reads the state but not the payload, so its success callback carries no data.
  Answers SendPlain() {
    auto a = std::make_shared<Answers>();
    ProtocolFactory::Instance()->Create(ProtocolEnum::GetBillboardUpdateTime)->Send(
        [a] { ++a->successes; }, [a](const std::string& text) { a->fails.push_back(text); });
    test::pump_until(engine, [&] { return a->total() > 0 && web.in_flight() == 0; });
    return *a;
  }

  // Order matters: members are destroyed in reverse, so the web client goes before the engine, the
  // engine before the clock it refers to, and the server last.
  test::HttpServer server;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::WebClient web;
};

TEST_F(ProtocolTest, RequestBodiesAreTheCodeThenTheMessage) {
  auto* factory = ProtocolFactory::Instance();
  ASSERT_NE(factory, nullptr);
  // Code 2 in four bytes, then a single zero byte where a message would stand.
  EXPECT_EQ(factory->Create(ProtocolEnum::GetBillboard)->sendBuffer, Bytes({2, 0, 0, 0, 0}));
  UserInfo u;
  u.set_monthpoint(5);
  auto p = factory->Create(ProtocolEnum::SendUserInfo, u);
  // Code 3, then the message: 0x20 is field 4 as a varint (4 * 8 + 0) and 0x05 is its value. Unset
  // fields take no bytes.
  EXPECT_EQ(p->sendBuffer, Bytes({3, 0, 0, 0, 0x20, 0x05}));
  EXPECT_EQ(p->protocolEnum, ProtocolEnum::SendUserInfo);
  EXPECT_EQ(p->uri, server.url("/"));
}

TEST_F(ProtocolTest, PostsTheBodyAsOctetStream) {
  Reply(Bytes({0, 0, 0, 0}));
  UserInfo u;
  u.set_userid("p1");
  // The request's message and the reply's type are independent: user info goes out, and the bare
  // success state is read as an empty board.
  Answers a = SendTyped(ProtocolFactory::Instance()->Create(ProtocolEnum::SendUserInfo, u));
  EXPECT_EQ(a.successes, 1);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/octet-stream;charset=UTF-8");
  // 0x0A is field 1 with a length (1 * 8 + 2), followed by the length 2 and the two characters of
  // the id.
  EXPECT_EQ(requests[0].body, Bytes({3, 0, 0, 0, 0x0A, 2, 'p', '1'}));
}

// Each reply ends the request in exactly one callback, for both forms.
TEST_F(ProtocolTest, RepliesEndInExactlyOneCallback) {
  BillboardData board;
  board.mutable_weekbillboard()->add_userrecordlist()->set_userid("w1");
  // One server reply with what each form must make of it. The forms differ in a single case: a
  // payload that does not parse fails the typed form only.
  struct Case {
    const char* name;
    test::HttpResponse reply;
    std::string typedFail;  // "" = success; else a part of the failure text
    std::string plainFail;
    std::optional<std::int32_t> state;  // state word kept after the reply, when one was read
  };
  // Edges worth keeping: one byte after a failure state counts as no text and gives the stock
  // message, while two bytes are shown as text. Four 0xFF bytes are read as signed, hence -1. A
  // lone 0xFF is an unfinished protobuf tag, so it cannot parse as a board. Replies that fail
  // before a state is read leave the state unchecked.
  const std::vector<Case> cases = {
      {"empty success", {.body = Bytes({0, 0, 0, 0})}, "", "", 0},
      {"board payload", {.body = Bytes({0, 0, 0, 0}) + board.SerializeAsString()}, "", "", 0},
      {"failure without text", {.body = Bytes({1, 0, 0, 0, 'A'})}, "无错误描述", "无错误描述", 1},
      {"failure with text", {.body = Bytes({1, 0, 0, 0, 'A', 'B'})}, "AB", "AB", 1},
      {"any non-zero state fails", {.body = Bytes({7, 0, 0, 0}) + "busy"}, "busy", "busy", 7},
      {"negative state fails", {.body = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y'})}, "xy", "xy", -1},
      {"short reply", {.body = Bytes({0, 0})}, "too short", "too short", std::nullopt},
      {"empty reply", {.body = ""}, "too short", "too short", std::nullopt},
      {"HTTP error status", {.status = 500, .body = Bytes({0, 0, 0, 0})}, "HTTP 500", "HTTP 500", std::nullopt},
      {"payload that is no board", {.body = Bytes({0, 0, 0, 0, 0xFF})}, "is not a", "", 0},
      {"connection reset", {.body = Bytes({0, 0, 0, 0, 1, 2, 3, 4, 5, 6}), .reset_mid_body = true},
       "request failed", "request failed", std::nullopt},
  };
  for (const auto& c : cases) {
    Reply(c.reply);
    // Held here because the state word is checked on the request after its answer.
    auto p = ProtocolFactory::Instance()->Create(ProtocolEnum::GetBillboard);
    Answers typed = SendTyped(p);
    EXPECT_EQ(typed.total(), 1) << c.name;
    if (c.typedFail.empty()) {
      EXPECT_EQ(typed.successes, 1) << c.name;
    } else {
      ASSERT_EQ(typed.fails.size(), 1u) << c.name;
      // Only a part is looked for, so the wording around it may change.
      EXPECT_NE(typed.fails[0].find(c.typedFail), std::string::npos) << c.name << ": " << typed.fails[0];
    }
    if (c.state) {
      EXPECT_EQ(static_cast<std::int32_t>(p->stateEnum), *c.state) << c.name;
    }
    // The route still holds this case's reply, so the plain form is judged on the same bytes.
    Answers plain = SendPlain();
    EXPECT_EQ(plain.total(), 1) << c.name;
    if (c.plainFail.empty()) {
      EXPECT_EQ(plain.successes, 1) << c.name;
    } else {
      ASSERT_EQ(plain.fails.size(), 1u) << c.name;
      EXPECT_NE(plain.fails[0].find(c.plainFail), std::string::npos) << c.name << ": " << plain.fails[0];
    }
  }
}

TEST_F(ProtocolTest, BoardPayloadArrivesWhole) {
  BillboardData board;
  board.mutable_weekbillboard()->add_userrecordlist()->set_userid("w1");
  Reply(Bytes({0, 0, 0, 0}) + board.SerializeAsString());
  Answers a = SendTyped();
  ASSERT_TRUE(a.data);
  // Compares the entire message, so a dropped or additional field fails too; the next line checks
  // that an absent board stays absent instead of arriving as an empty one.
  EXPECT_TRUE(*a.data == board);
  EXPECT_FALSE(a.data->has_totalbillboard());

  // Four state bytes and nothing more: a zero-length payload is a valid protobuf message with all
  // fields unset.
  Reply(Bytes({0, 0, 0, 0}));
  Answers empty = SendTyped();
  ASSERT_TRUE(empty.data);
  EXPECT_TRUE(*empty.data == BillboardData{});
}

TEST_F(ProtocolTest, ThrowingSuccessHandlerIsLoggedAndNotFollowedByFailure) {
  Reply(Bytes({0, 0, 0, 0}));
  test::LogCapture log;
  int successes = 0;
  std::vector<std::string> fails;
  auto p = ProtocolFactory::Instance()->Create(ProtocolEnum::GetBillboard);
  p->Send<BillboardData>(
      [&](const BillboardData&) {
        // Counted before the throw, since the pump below waits for this number.
        ++successes;
        throw std::runtime_error("board screen gone");
      },
      [&](const std::string& text) { fails.push_back(text); });
  test::pump_until(engine, [&] { return successes > 0 && web.in_flight() == 0; });
  // A few more frames: nothing else may arrive.
  for (int i = 0; i < 5; ++i) engine.step();
  // The request counts as answered once the handler was entered. The exception ends up in the log
  // and must not turn into a call of the failure handler.
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(fails.empty());
  EXPECT_TRUE(log.contains("board screen gone")) << log.text();
}

TEST_F(ProtocolTest, NoServerAddressFailsAtOnceWithoutARequest) {
  UseServer("");
  // The factory keeps its own copy of the address, so both the setting and the copy are emptied.
  ProtocolFactory::Instance()->uri = "";
  std::vector<std::string> fails;
  ProtocolFactory::Instance()
      ->Create(ProtocolEnum::GetBillboard)
      ->Send([] { FAIL() << "no success expected"; }, [&](const std::string& t) { fails.push_back(t); });
  // Checked without pumping a frame: the failure has to arrive inside Send itself.
  EXPECT_EQ(fails, std::vector<std::string>{"no billboard server"});
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProtocolTest, FactoryIsOnePersistentNodeReadingTheSetting) {
  ProtocolFactory* first = ProtocolFactory::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->uri, server.url("/"));
  EXPECT_EQ(first->node().name(), "ProtocolFactory");
  // The node must hang under the persistent root, which is what lets the same instance outlive the
  // scene change below.
  EXPECT_EQ(engine.persistent().find("ProtocolFactory"), &first->node());
  engine.register_scene("B", [](engine::Scene&) {});
  engine.load_scene_now("B");
  EXPECT_EQ(ProtocolFactory::Instance(), first);
}

TEST(ProtocolCodes, NamesAndUnknownValues) {
  EXPECT_EQ(ToString(ProtocolEnum::GetBillboardUpdateTime), "GetBillboardUpdateTime");
  EXPECT_EQ(ToString(ProtocolEnum::GetBillboard), "GetBillboard");
  EXPECT_EQ(ToString(ProtocolEnum::SendUserInfo), "SendUserInfo");
  // A value outside the enum prints its number instead of failing, so an unknown code can still be
  // read in a message.
  EXPECT_EQ(ToString(static_cast<ProtocolEnum>(9)), "ProtocolEnum(9)");
  // Three bytes are one short of a state word, which gives no value rather than a partial one.
  EXPECT_EQ(SocketExtend::ReadState(Bytes({1, 2, 3})), std::nullopt);
  // Little-endian: 0x01 + 0x02 * 256 = 0x0201. The fifth byte belongs to the payload and is
  // ignored.
  EXPECT_EQ(SocketExtend::ReadState(Bytes({0x01, 0x02, 0x00, 0x00, 0x55})), 0x0201);
}

}  // namespace
}  // namespace cadenza
