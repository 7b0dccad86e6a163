/*
 * Checks how a list of blocked words is fetched, installed and used to mask names. The rules for
 * splitting and masking are tested on a controller built directly, with no fetch. The fixture
 * tests go the whole way: an address is put in the settings, a pack is made, and Loaded creates
 * the controller and steps the engine until it has settled on a download, the built-in list or
 * nothing. IsInitOk and IsSettled are static and the settings are global, so they are reset around
 * tests.
 */
#include "src/blocked_words/blocked_words_controller.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/settings.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

using namespace cadenza;

namespace {

// Engine, assets and web client are held by pointer so that SetUp can reset the controller before
// they exist, TearDown can choose the order in which they go, and each test can decide on its own
// pack.
struct BlockedWordsTest : ::testing::Test {
  cadenza::test::TempDir dir;
  engine::ManualClock clock{0.125};
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::Assets> assets;
  std::unique_ptr<engine::WebClient> web;
  cadenza::test::LogCapture log;

  // The controller is reset first, so that no instance or flag from an earlier test meets the new
  // engine.
  void SetUp() override {
    BlockedWordsController::ResetInstance();
    eng = std::make_unique<engine::Engine>(clock);
    eng->register_scene("A", [](engine::Scene&) {});
    eng->load_scene_now("A");
    web = std::make_unique<engine::WebClient>();
  }
  // Takes down the web client and the assets before the engine they work with, then puts the
  // static controller state and the global settings back for the next test.
  void TearDown() override {
    web.reset();
    assets.reset();
    eng.reset();
    BlockedWordsController::ResetInstance();
    engine::Settings::set_current(engine::Settings{});
  }
  // Replaces the global settings with a set that holds only this address. Tests call it before
  // Loaded, because creating the controller is what starts the fetch.
  void UseUrl(const std::string& url) {
    engine::Settings s;
    s.set("block_words_url", url);
    engine::Settings::set_current(s);
  }
  // A pack whose built-in list is `builtin` (none when null).
  void UsePack(const char* builtin) {
    // The placeholder file is there to make the web folder exist.
    dir.write("pack/web/.keep", "");
    if (builtin) dir.write("pack/resources/屏蔽词.txt", builtin);
    assets = std::make_unique<engine::Assets>(dir.path() / "pack");
  }
  // The first Instance call creates the controller and starts its fetch, so address and pack must
  // be ready by then. The wait is on IsSettled and not IsInitOk, because an empty download never
  // sets the latter and the wait would not end that way.
  BlockedWordsController& Loaded() {
    BlockedWordsController* c = BlockedWordsController::Instance();
    cadenza::test::pump_until(*eng, [] { return BlockedWordsController::IsSettled; });
    return *c;
  }
};

}  // namespace

// The text is split at newlines only, and the first entry found in the name is the only one
// masked. With the list "bar\nfoo" and the name "foobar", "bar" is tried first and found, which
// gives "foo***"; "foo" stays readable although it is listed too.
TEST(BlockedWords, MaskingRules) {
  struct Case {
    const char* list;
    const char* name;
    const char* masked;
  } cases[] = {
      {"foo\nbar", "xfooyfoo", "x***y***"},       // every occurrence of the matched entry
      {"bar\nfoo", "foobar", "foo***"},           // the first entry of the list wins
      {"Foo", "foo", "foo"},                      // case matters
      {"foo\r\nbar\r\n", "foo", "foo"},           // the carriage return stays in the entry
      {"foo\r\nbar", "xbar", "x***"},             // the last entry has no carriage return
      {"\n\nfoo\n\n", "plain name", "plain name"}, // blank lines never mask anything
      {"\n\nfoo\n\n", "foofoo", "******"},
      {"坏蛋", "小坏蛋子", "小**子"},              // one mask character per character, not per byte
  };
  for (auto& c : cases) {
    // IsInitOk is static, so a list installed by the row before would otherwise still count for
    // this one.
    BlockedWordsController::ResetInstance();
    BlockedWordsController ctl;  // used directly: no fetch
    ctl.InitWords(c.list);
    EXPECT_EQ(ctl.BlockWords(c.name), c.masked) << "list " << c.list << " name " << c.name;
  }
}

TEST(BlockedWords, EmptyTextInstallsNothingAndEmptyListMatchesNothing) {
  BlockedWordsController::ResetInstance();
  BlockedWordsController ctl;
  std::string hit = "stale";
  // The output argument is cleared even when nothing matches, so a caller can't take an old value
  // for a hit.
  EXPECT_FALSE(ctl.IsContainsWords("anything", hit));
  EXPECT_EQ(hit, "");
  ctl.InitWords("");
  EXPECT_FALSE(BlockedWordsController::IsInitOk);
  // The newline at the end leaves an empty piece after "bad", which must not become an entry: an
  // empty string is found in any text.
  ctl.InitWords("bad\n");
  EXPECT_TRUE(BlockedWordsController::IsInitOk);
  EXPECT_EQ(ctl.Words, (std::vector<std::string>{"bad"}));
  // Empty text is ignored and doesn't clear the list, so words already installed go on working.
  ctl.InitWords("");  // the list stays
  EXPECT_EQ(ctl.Words, (std::vector<std::string>{"bad"}));
  EXPECT_TRUE(ctl.IsContainsWords("so bad", hit));
  EXPECT_EQ(hit, "bad");
  // The flag outlives the local controller, so it is put back before another test reads it.
  BlockedWordsController::ResetInstance();
}

TEST_F(BlockedWordsTest, DownloadedListIsInstalled) {
  cadenza::test::HttpServer server;
  server.route("GET", "/BlockWords.txt", {.status = 200, .body = "rude\nmean\n"});
  UseUrl(server.url("/BlockWords.txt"));
  // The pack has its own list too, so the words found below show that a good download wins over
  // it.
  UsePack("builtin");
  auto& c = Loaded();
  EXPECT_TRUE(BlockedWordsController::IsInitOk);
  EXPECT_EQ(c.Words, (std::vector<std::string>{"rude", "mean"}));
  EXPECT_TRUE(log.contains("屏蔽词信息获取成功，获取地址:" + server.url("/BlockWords.txt")));
  // "rude\nmean\n" splits into three pieces, the last one empty. The logged length counts that
  // piece, while Words keeps two.
  EXPECT_TRUE(log.contains("屏蔽词长度:3"));
  // The node lives in the persistent scene, so the list isn't lost when the scene changes.
  EXPECT_NE(eng->persistent().find("BlockedWordsController"), nullptr);
  EXPECT_EQ(BlockedWordsController::Instance(), &c);
}

TEST_F(BlockedWordsTest, FailedFetchFallsBackToTheBuiltInList) {
  cadenza::test::HttpServer server;  // no route: 404
  UseUrl(server.url("/BlockWords.txt"));
  UsePack("builtin1\nbuiltin2");
  auto& c = Loaded();
  // One request only: a failed fetch goes straight to the built-in list without trying the address
  // again.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(BlockedWordsController::IsInitOk);
  EXPECT_EQ(c.Words, (std::vector<std::string>{"builtin1", "builtin2"}));
  EXPECT_TRUE(log.contains("屏蔽词信息获取失败:"));
  EXPECT_TRUE(log.contains("从本地获取屏蔽词"));
}

TEST_F(BlockedWordsTest, EmptyDownloadKeepsNothingButStartUpCanGoOn) {
  cadenza::test::HttpServer server;
  server.route("GET", "/BlockWords.txt", {.status = 200, .body = ""});
  UseUrl(server.url("/BlockWords.txt"));
  UsePack("builtin");
  auto& c = Loaded();
  EXPECT_FALSE(BlockedWordsController::IsInitOk);  // an empty download does not fall back
  // Settled means that the attempt is over, with or without words. Start-up can wait on this flag
  // without being held up by an empty file.
  EXPECT_TRUE(BlockedWordsController::IsSettled);
  EXPECT_TRUE(c.Words.empty());
  EXPECT_TRUE(log.contains("传入字符串为空"));
  // With no entries, masking hands the name back as it is.
  EXPECT_EQ(c.BlockWords("name"), "name");
}

TEST_F(BlockedWordsTest, ShippedListAndDefaultAddressFromTheContentPack) {
  // Settings without an address, so the controller has to work out its default one.
  engine::Settings::set_current(engine::Settings{});
  assets = std::make_unique<engine::Assets>(std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack");
  // A search limited to position 0 is a test for the prefix. The default address is a local file
  // here, so this test needs no server, but the assets must exist before it is asked for.
  EXPECT_EQ(BlockedWordsController::BlockURL().rfind("file://", 0), 0u);
  auto& c = Loaded();
  EXPECT_TRUE(BlockedWordsController::IsInitOk);
  EXPECT_FALSE(c.Words.empty());
  for (auto& w : c.Words) EXPECT_FALSE(w.empty());
  // Ordinary names pass untouched.
  for (const char* name : {"Player", "Ludwig van Beethoven", "小明", "Ana María"})
    EXPECT_EQ(c.BlockWords(name), name);
}
