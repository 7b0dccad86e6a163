/*
 * Runs the web client against a small HTTP server in the same process and checks what arrives on
 * both ends. Transfers finish in the background, but a task settles only when the engine steps, so
 * the tests pump frames before reading a result. An HTTP error status becomes a failure carrying
 * that status as its code, while transport failures such as a timeout, reset or refused connection
 * carry code 0. The last two tests cover shutdown, of the client with a transfer running and of
 * the server with an idle connection.
 */
#include "engine/net/web_client.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using cadenza::test::HttpResponse;
using cadenza::test::HttpServer;
using cadenza::test::pump_until_done;
using cadenza::test::TempDir;

// Members are destroyed in reverse order: the client goes first, while the server and engine it
// has been working with still exist.
class WebClientTest : public ::testing::Test {
 protected:
  // The result is read only after pumping, because without engine steps the task would stay
  // pending.
  engine::Result<engine::WebResponse> run(const engine::Task<engine::WebResponse>& task) {
    pump_until_done(engine, task);
    return task.result();
  }

  engine::ManualClock clock;
  engine::Engine engine{clock};
  HttpServer server;
  engine::WebClient client;
};

TEST_F(WebClientTest, GetReturnsBodyAsBytesAndTextWithHeaders) {
  // The explicit length keeps the bytes after the embedded zero; built from the literal alone, the
  // string would end after "\x89PNG".
  std::string binary("\x89PNG\0\x01\xff", 7);
  server.route("GET", "/text", HttpResponse{.headers = {{"X-Kind", "greeting"}}, .body = "你好, world"});
  server.route("GET", "/bin", HttpResponse{.body = binary});

  auto text = run(client.get(server.url("/text?a=1")));
  ASSERT_TRUE(text.ok()) << text.error().message;
  EXPECT_EQ(text.value().status, 200);
  EXPECT_EQ(text.value().text(), "你好, world");
  // The lower-case name finds "X-Kind", since header lookup ignores case.
  EXPECT_EQ(text.value().header("x-kind"), "greeting");

  auto bytes = run(client.get(server.url("/bin")));
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  EXPECT_EQ(bytes.value().bytes(), binary);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "GET");
  // The route was registered as "/text" and still matched "/text?a=1": the query is split off and
  // recorded separately.
  EXPECT_EQ(seen[0].path, "/text");
  EXPECT_EQ(seen[0].query, "a=1");
}

TEST_F(WebClientTest, PostSendsHeadersAndBodyTheServerSees) {
  server.route("POST", "/op", [](const cadenza::test::HttpRequest& r) {
    return HttpResponse{.status = 201, .body = "got " + std::to_string(r.body.size())};
  });
  // Four characters, a zero byte and six more make 11. The "got 11" answer then proves that the
  // body isn't cut at the zero.
  std::string body("op=7\0binary", 11);
  auto r = run(client.post(server.url("/op"), body, {{"Content-Type", "application/x-protobuf"}, {"X-Token", "abc"}}));
  ASSERT_TRUE(r.ok()) << r.error().message;
  // A 2xx status other than 200 also counts as success and is passed through unchanged.
  EXPECT_EQ(r.value().status, 201);
  EXPECT_EQ(r.value().text(), "got 11");

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].header("content-type"), "application/x-protobuf");
  EXPECT_EQ(seen[0].header("X-Token"), "abc");
}

TEST_F(WebClientTest, HttpErrorStatusFailsWithThatCode) {
  server.route("GET", "/boom", HttpResponse{.status = 500, .body = "oops"});
  struct Case {
    std::string path;
    int code;
  };
  // "/missing" has no route, so the server itself answers 404, while "/boom" returns its
  // registered 500.
  for (const Case& c : {Case{"/missing", 404}, Case{"/boom", 500}}) {
    bool success_called = false;
    engine::Error failure;
    auto task = client.get(server.url(c.path));
    task.then([&](const engine::WebResponse&) { success_called = true; },
              [&](const engine::Error& e) { failure = e; });
    pump_until_done(engine, task);
    EXPECT_FALSE(success_called) << c.path;
    EXPECT_EQ(failure.code, c.code) << c.path;
    EXPECT_NE(failure.message.find(std::to_string(c.code)), std::string::npos) << failure.message;
  }
}

TEST_F(WebClientTest, SlowAnswerPastTheTimeLimitFails) {
  server.route("GET", "/slow", HttpResponse{.body = "late", .delay_ms = 5000});
  // The limit is 0.2 s against an answer held back for 5 s, so the client has to give up long
  // before any data is due.
  auto r = run(client.get(server.url("/slow"), {}, 0.2));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, 0);
  // The first letter is left out so that both "Timeout" and "timeout" match.
  EXPECT_NE(r.error().message.find("imeout"), std::string::npos) << r.error().message;
}

TEST_F(WebClientTest, ConnectionResetMidBodyFails) {
  server.route("GET", "/cut", HttpResponse{.body = std::string(64 * 1024, 'x'), .reset_mid_body = true});
  auto r = run(client.get(server.url("/cut")));
  ASSERT_FALSE(r.ok()) << "a truncated body must not be reported as success";
  EXPECT_EQ(r.error().code, 0);
}

TEST_F(WebClientTest, RefusedConnectionFails) {
  std::string url;
  {
    // Started only to obtain a port that was really in use; when the scope ends nothing listens
    // there, and the connection is refused.
    HttpServer gone;
    url = gone.url("/x");
  }
  auto r = run(client.get(url));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, 0);
}

TEST_F(WebClientTest, FileAddressesUseTheSamePath) {
  TempDir dir;
  auto file = dir.write("歌曲/chart.json", "[1,2,3]");
  auto good = run(client.get("file://" + file.string()));
  ASSERT_TRUE(good.ok()) << good.error().message;
  EXPECT_EQ(good.value().text(), "[1,2,3]");

  auto spaced = dir.write("Download/my songs/a#1 100%.json", "{}");
  auto encoded = run(client.get(engine::file_url(spaced.string())));
  ASSERT_TRUE(encoded.ok()) << encoded.error().message;
  EXPECT_EQ(encoded.value().text(), "{}");
  auto glued = dir.write("Download/my songs/b.json", "[]");
  auto plain = run(client.get("file://" + glued.string()));
  ASSERT_TRUE(plain.ok()) << "a space in a glued file address is encoded: " << plain.error().message;

  auto missing = run(client.get("file://" + (dir / "nope.json").string()));
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().message.empty());
}

TEST_F(WebClientTest, ServedFolderAnswersFilesAnd404) {
  TempDir dir;
  dir.write("web/json/7.json", "[7]");
  // The prefix is replaced by the folder: "/content/json/7.json" is read from web/json/7.json.
  server.serve_folder("/content/", dir / "web");
  auto hit = run(client.get(server.url("/content/json/7.json")));
  ASSERT_TRUE(hit.ok()) << hit.error().message;
  EXPECT_EQ(hit.value().text(), "[7]");
  auto miss = run(client.get(server.url("/content/json/8.json")));
  ASSERT_FALSE(miss.ok());
  EXPECT_EQ(miss.error().code, 404);
}

TEST_F(WebClientTest, ResultsSettleOnlyWhenTheMainThreadDrains) {
  server.route("GET", "/a", HttpResponse{.body = "a"});
  auto task = client.get(server.url("/a"));
  // Wait for the worker to finish without running a frame: the task must still be pending.
  while (client.in_flight() != 0) std::this_thread::yield();
  // An in-flight count of zero means the transfer is over, not that its result has been delivered.
  EXPECT_FALSE(task.done());
  engine.step();
  ASSERT_TRUE(task.done());
  EXPECT_TRUE(task.result().ok());
}

TEST_F(WebClientTest, CoroutineAwaitGetsTheResult) {
  server.route("GET", "/a", HttpResponse{.body = "first"});
  server.route("GET", "/b", HttpResponse{.body = "second"});
  // The captures live in the lambda object, which the coroutine still uses after each wait.
  // Keeping it in a named variable makes it outlast the task; a temporary would be gone by the
  // first resume.
  auto chain = [&]() -> engine::Task<std::string> {
    auto a = co_await client.get(server.url("/a"));
    // A failed first request ends the chain here with its error, and the second one is never sent.
    if (!a) co_return a.error();
    auto b = co_await client.get(server.url("/b"));
    if (!b) co_return b.error();
    co_return std::string(a.value().text()) + "+" + std::string(b.value().text());
  };
  auto task = chain();
  pump_until_done(engine, task);
  ASSERT_TRUE(task.result().ok());
  EXPECT_EQ(task.result().value(), "first+second");
}

TEST(WebClientShutdown, DestroyingTheClientCancelsRunningTransfers) {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  HttpServer server;
  server.route("GET", "/slow", HttpResponse{.body = "late", .delay_ms = 60000});
  engine::Task<engine::WebResponse> task;
  {
    // The client has its own scope so that it dies mid-transfer. Waiting until the server has seen
    // the request ensures there is a running transfer to cancel, and the 60 s delay means it can't
    // finish first.
    engine::WebClient client;
    task = client.get(server.url("/slow"));
    while (server.requests().empty()) std::this_thread::yield();
  }
  // The cancellation also settles the task through the engine, so a step is needed even though the
  // client no longer exists.
  engine.step();
  ASSERT_TRUE(task.done());
  ASSERT_FALSE(task.result().ok());
  EXPECT_NE(task.result().error().message.find("cancelled"), std::string::npos);
}

TEST(TestHttpServer, StopsWhileAClientHoldsAConnectionOpenWithoutSending) {
  // Opened outside the inner scope so that the socket is still there to be examined after the
  // server has stopped.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  {
    HttpServer server;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(server.port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A full exchange on a second connection: the acceptor has taken the idle one by then.
    server.route("GET", "/x", HttpResponse{.body = "x"});
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::WebClient client;
    auto task = client.get(server.url("/x"));
    pump_until_done(engine, task);
    ASSERT_TRUE(task.result().ok());
  }  // must return although the idle client never sends a request
  char c;
  // An orderly close gives 0 and a reset gives -1; either proves that the connection ended. Had
  // the server kept it open, this call would block.
  EXPECT_LE(::recv(fd, &c, 1, 0), 0) << "the server let go of the idle connection";
  ::close(fd);
}

}  // namespace
