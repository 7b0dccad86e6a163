/*
 * Runs the chart and cover loaders against the fixture's HTTP server and a temporary data folder.
 * A test registers a route, starts a load that returns a task, and pumps engine frames until the
 * task is done. It then compares what the callbacks got, how many requests reached the server and
 * what lies under Download/. The request count is what tells a cache hit or a shared download from
 * a second fetch.
 */
#include <gtest/gtest.h>

#include "src/content/cover_loader.hpp"
#include "src/content/music_json_loader.hpp"
#include "tests/src/content/content_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace cadenza {
namespace {

using test::HttpResponse;

const char* kChart = R"([{"time":0,"pressKey":1}])";

class JsonLoaderTest : public test::ContentTest {
 protected:
  MusicJsonLoader loader{data.path()};
  std::vector<std::string> events;
  // Writes each outcome into events as "who:text" or "who:fail", so one vector shows which caller
  // was answered, with what and in which order. The callbacks run after this returns, so who is
  // captured by value, and the fixture must outlive the task.
  engine::Task<engine::Unit> Request(const std::string& id, const std::string& who) {
    return loader.LoadJsonAsync(
        Json(id), [this, who](const std::string& t) { events.push_back(who + ":" + t); },
        [this, who] { events.push_back(who + ":fail"); });
  }
};

TEST_F(JsonLoaderTest, SharedDownloadIsSavedAndTheCacheIsUsedNextRun) {
  // The delay keeps the first download in flight while the second request is made. One answer then
  // serves both callbacks, in the order of the calls.
  server.route("GET", "/json/S0001.json", HttpResponse{.body = kChart, .delay_ms = 50});
  auto a = Request("S0001", "a");
  auto b = Request("S0001", "b");
  test::pump_until(engine, [&] { return a.done() && b.done(); });
  EXPECT_EQ(events, (std::vector<std::string>{std::string("a:") + kChart, std::string("b:") + kChart}));
  EXPECT_EQ(Requests("/json/S0001.json"), 1u);
  EXPECT_EQ(test::TempDir::read(data / "Download/json/S0001.json"), kChart);

  // A second loader on the same folder starts with nothing in memory, so the text can come only
  // from the saved file or a new request. The count staying at 1 rules out the request.
  MusicJsonLoader next{data.path()};
  std::string got;
  auto c = next.LoadJsonAsync(Json("S0001"), [&](const std::string& t) { got = t; });
  test::pump_until_done(engine, c);
  EXPECT_EQ(got, kChart);
  EXPECT_EQ(Requests("/json/S0001.json"), 1u);
  EXPECT_EQ(next.GetJson("S0001"), kChart);
}

TEST_F(JsonLoaderTest, UnusableCachedChartIsReplacedAndABadDownloadIsNeitherGivenNorCached) {
  test::LogCapture log;
  server.route("GET", "/json/S0002.json", HttpResponse{.body = kChart});
  server.route("GET", "/json/S0003.json", HttpResponse{.body = "<html>502 Bad Gateway</html>"});
  data.write("Download/json/S0002.json", "[{\"time\":0,");  // cut short
  test::pump_until_done(engine, Request("S0002", "a"));
  EXPECT_EQ(events, std::vector<std::string>{std::string("a:") + kChart});
  EXPECT_EQ(test::TempDir::read(data / "Download/json/S0002.json"), kChart);
  EXPECT_TRUE(log.contains("cached chart of S0002 is unusable"));

  test::pump_until_done(engine, Request("S0003", "b"));
  EXPECT_EQ(events.back(), "b:fail");
  EXPECT_FALSE(std::filesystem::exists(data / "Download/json/S0003.json"));
  EXPECT_FALSE(loader.HasJson("S0003"));
  // One load succeeded and one failed by now, so an empty map shows that both endings remove their
  // entry.
  EXPECT_TRUE(loader.loadingState.empty());
}

TEST_F(JsonLoaderTest, SlowAnswerStaysPendingUntilItArrives) {
  server.route("GET", "/json/S0004.json", HttpResponse{.body = kChart, .delay_ms = 300});
  auto a = Request("S0004", "a");
  engine.run_frames(3);
  EXPECT_FALSE(a.done());
  EXPECT_EQ(loader.loadingState.count("S0004"), 1u);
  test::pump_until_done(engine, a);
  EXPECT_EQ(events.size(), 1u);
}

class CoverLoaderTest : public test::ContentTest {
 protected:
  CoverLoader loader{data.path()};
};

TEST_F(CoverLoaderTest, DownloadedCoverIsCachedAndNotAnImageInTheCacheIsFetchedAgain) {
  const std::string png = test::Fixture("images/red_3x2.png");
  server.route("GET", "/fm/S0001.png", HttpResponse{.body = png});
  // Seeding the cache with bytes that are no image makes the loader fetch, although a file of the
  // right name exists.
  data.write("Download/fm/S0001.png", "not a png");
  CoverTexture got;
  auto t = loader.LoadTextureAsync(Cover("S0001"), [&](const CoverTexture& c) { got = c; });
  test::pump_until_done(engine, t);
  EXPECT_EQ(got.name, "S0001");
  EXPECT_EQ(got.info.width, 3);
  EXPECT_EQ(got.bytes, png);
  EXPECT_EQ(test::TempDir::read(data / "Download/fm/S0001.png"), png);
  EXPECT_EQ(got.sprite.texture, "file:" + (data / "Download/fm/S0001.png").string());
  EXPECT_TRUE(loader.HasTextures("S0001"));

  // Not held: GetTexture starts a load and returns nothing; a 404 calls fail once.
  EXPECT_EQ(loader.GetTexture(Cover("S0404")), nullptr);
  bool failed = false;
  auto f = loader.LoadTextureAsync(Cover("S0404"), nullptr, [&] { failed = true; });
  test::pump_until_done(engine, f);
  EXPECT_FALSE(failed);  // the download was started by GetTexture, which asked for no callbacks
  EXPECT_FALSE(loader.HasTextures("S0404"));
  // Two calls but one request: the second call joined the download already under way.
  EXPECT_EQ(Requests("/fm/S0404.png"), 1u);
}

}  // namespace
}  // namespace cadenza
