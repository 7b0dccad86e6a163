/*
 * Checks WebLoader's plain, texture and audio downloads end to end: a fixture-owned HTTP server
 * answers the requests, and pump_until_done drives the engine until the returned task has
 * finished. Success and failure callbacks write into captured locals or the shared events list,
 * and the assertions after the pump compare that record with the task's own result. A route has to
 * be registered before its request starts; an unregistered path gives the 404 cases. Bodies come
 * from fixture files or from short strings that no decoder accepts.
 */
#include "src/platform_access/web_loader.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using test::HttpResponse;

std::string fixture(const std::string& relative) {
  return test::TempDir::read(std::string(CADENZA_SOURCE_DIR) + "/tests/fixtures/" + relative);
}

// Member order matters: engine is built from clock, so clock is declared first and destroyed after
// it.
class WebLoaderTest : public ::testing::Test {
 protected:
  engine::ManualClock clock;
  engine::Engine engine{clock};
  test::HttpServer server;
  engine::WebClient client;
  std::vector<std::string> events;
};

TEST_F(WebLoaderTest, SuccessGetsBytesAndTextThenTheTaskSettles) {
  server.route("GET", "/BlockWords.txt", HttpResponse{.body = "坏词\nbad"});
  auto task = WebLoader::LoadAsync(
      server.url("/BlockWords.txt"),
      [&](const DownloadHandler& h) { events.push_back("success:" + std::string(h.text())); },
      [&](RequestResultState s) { events.push_back(std::string("fail:") + ToString(s)); });
  // Registered after the success callback was handed over, and the exact list comparison below
  // also pins the order: the callback runs first, then the task settles.
  task.on_done([&](const auto&) { events.push_back("settled"); });
  test::pump_until_done(engine, task);
  EXPECT_EQ(events, (std::vector<std::string>{"success:坏词\nbad", "settled"}));
  EXPECT_EQ(task.result().value().status(), 200);
}

TEST_F(WebLoaderTest, NotFoundReachesFailNeverSuccess) {
  // No route exists for this path. The 404 shows up twice, as the state text "Error" in the
  // callback and as the numeric code in the task's error.
  auto task = WebLoader::LoadAsync(
      server.url("/missing"), [&](const DownloadHandler&) { events.push_back("success"); },
      [&](RequestResultState s) { events.push_back(std::string("fail:") + ToString(s)); });
  test::pump_until_done(engine, task);
  EXPECT_EQ(events, std::vector<std::string>{"fail:Error"});
  ASSERT_FALSE(task.result().ok());
  EXPECT_EQ(task.result().error().code, 404);
}

TEST_F(WebLoaderTest, MissingCallbacksAreAllowed) {
  // The failing path is chosen on purpose: it has to get past a null fail callback and still
  // settle the task with an error.
  auto task = WebLoader::LoadAsync(server.url("/missing"), nullptr, nullptr);
  test::pump_until_done(engine, task);
  EXPECT_FALSE(task.result().ok());
}

TEST_F(WebLoaderTest, TextureFromHttpAndFileKeepsBytesAndSize) {
  std::string png = fixture("images/red_3x2.png");
  ASSERT_FALSE(png.empty());
  server.route("GET", "/fm/7.png", HttpResponse{.body = png});
  test::TempDir dir;
  auto file = dir.write("fm/7.png", png);
  for (const std::string& url : {server.url("/fm/7.png"), "file://" + file.string()}) {
    // Declared inside the loop so that the 3x2 size from the HTTP pass cannot satisfy the checks
    // of the file pass.
    engine::ImageInfo seen{};
    auto task = WebLoader::LoadAsyncTexture(url, [&](const TextureHandler& t) { seen = t.info; });
    test::pump_until_done(engine, task);
    // gtest evaluates the streamed message when the assertion fails, so error() is not touched on
    // a good result.
    ASSERT_TRUE(task.result().ok()) << url << ": " << task.result().error().message;
    EXPECT_EQ(task.result().value().bytes, png);
    EXPECT_EQ(seen.width, 3) << url;
    EXPECT_EQ(seen.height, 2) << url;
  }
}

TEST_F(WebLoaderTest, TextureThatIsNotAnImageFails) {
  // The request itself succeeds here; it is the body that cannot be decoded, and that must lead to
  // the fail callback without a success call before it.
  server.route("GET", "/fm/bad.png", HttpResponse{.body = "<html>error page</html>"});
  bool failed = false;
  auto task = WebLoader::LoadAsyncTexture(
      server.url("/fm/bad.png"), [&](const TextureHandler&) { events.push_back("success"); },
      [&](RequestResultState) { failed = true; });
  test::pump_until_done(engine, task);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(events.empty());
}

TEST_F(WebLoaderTest, AudioClipDecodesMp3AndRejectsGarbage) {
  std::string mp3 = fixture("audio/onset.mp3");
  ASSERT_FALSE(mp3.empty());
  server.route("GET", "/bgm/12.mp3", HttpResponse{.body = mp3});
  server.route("GET", "/bgm/junk.mp3", HttpResponse{.body = std::string(4000, 'j')});

  engine::ClipPtr clip;
  // The route was registered without "?v=2", so the query must not take part in finding it.
  auto good = WebLoader::LoadAsyncAudioClip(server.url("/bgm/12.mp3?v=2"), AudioType::MPEG,
                                            [&](const AudioHandler& a) { clip = a.clip; });
  test::pump_until_done(engine, good);
  ASSERT_TRUE(good.result().ok()) << good.result().error().message;
  ASSERT_NE(clip, nullptr);
  EXPECT_GT(clip->length_sec(), 0.0);

  bool failed = false;
  auto bad = WebLoader::LoadAsyncAudioClip(
      server.url("/bgm/junk.mp3"), AudioType::MPEG, [&](const AudioHandler&) { events.push_back("success"); },
      [&](RequestResultState) { failed = true; });
  test::pump_until_done(engine, bad);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(events.empty());
}

TEST_F(WebLoaderTest, AudioClipDecodesOnTheAudioLoaderWhenThereIsOne) {
  // A local, so it is destroyed before the fixture's engine that it was built on.
  engine::AudioEngine audio(engine, {});
  server.route("GET", "/bgm/12.mp3", HttpResponse{.body = fixture("audio/onset.mp3")});
  std::string name;
  auto task = WebLoader::LoadAsyncAudioClip(server.url("/bgm/12.mp3"), AudioType::MPEG,
                                            [&](const AudioHandler& a) { name = a.clip->name(); });
  test::pump_until_done(engine, task);
  ASSERT_TRUE(task.result().ok()) << task.result().error().message;
  // The clip name is the last part of the URL without its extension, "/bgm/12.mp3" giving "12";
  // the fixture's own file name, onset, plays no part.
  EXPECT_EQ(name, "12");
}

}  // namespace
}  // namespace cadenza
