/*
 * Checks how content records choose between a package address and a web address, and how their
 * download and cache paths are formed. The first tests call the address functions directly with
 * literal values; the last builds whole records against the shipped tables. Nothing is downloaded,
 * so the host names are placeholders.
 */
#include "src/content/content_infos.hpp"

#include <gtest/gtest.h>

#include "tests/src/content/content_fixture.hpp"

namespace cadenza {
namespace {

struct ResolveCase {
  std::vector<std::string> labels;
  // False passes a null label list, while true with empty labels is a row that names no build.
  // Both must resolve to the web.
  bool hasRow;
  std::string loadPath;
  std::string aaLabel;
  std::string expected;  // "" = web
};

// A row applies when it lists the build's label or "All". On MX, "Region/US/bgm/US001" becomes
// "Region/MX/bgm/US001": only the first "US" changes, so the file name stays intact.
TEST(AddressResolution, RowLabelsDecideBetweenWebAndPackageAndRewriteTheRegion) {
  const ResolveCase cases[] = {
      {{"US", "MX"}, true, "Region/US/bgm/US001", "MX", "Region/MX/bgm/US001"},  // first "US" only
      {{"US", "MX"}, true, "US/US001", "US", "US/US001"},
      {{"BR"}, true, "Region/BR/x", "All", ""},
      {{"All"}, true, "LocalSongs/bgm/EN108", "BR", "LocalSongs/bgm/EN108"},
      {{"US", "MX"}, true, "Region/MX/a", "MX", "Region/MX/a"},  // already holds the label
      {{}, false, "", "MX", ""},
      {{}, true, "x", "MX", ""},
  };
  for (const ResolveCase& c : cases) {
    auto got = ResolveLocalAddress(c.hasRow ? &c.labels : nullptr, c.loadPath, c.aaLabel);
    EXPECT_EQ(got.value_or(""), c.expected) << c.loadPath << " on " << c.aaLabel;
  }
}

TEST(AddressResolution, RelativeAddressesJoinTheBaseAndCachePathsUseTheFileName) {
  EXPECT_EQ(ResolveContentUrl("bgm/EN001.mp3", "http://h/"), "http://h/bgm/EN001.mp3");
  // The leading slash is dropped because the base already ends in one.
  EXPECT_EQ(ResolveContentUrl("/bgm/EN001.mp3", "file:///p/web/"), "file:///p/web/bgm/EN001.mp3");
  EXPECT_EQ(ResolveContentUrl("https://cdn/x/EN001.mp3", "http://h/"), "https://cdn/x/EN001.mp3");
  EXPECT_EQ(LastSegment("a/b/EN001.mp3"), "EN001.mp3");
  EXPECT_EQ(LastSegment("EN001.mp3"), "EN001.mp3");
}

// Needs the fixture because the tables decide a record's address type.
class InfoRecordTest : public test::ContentTest {};

TEST_F(InfoRecordTest, RecordsFromACatalogueEntry) {
  MusicInfo info = Info("EN108");
  info.json_qvdr = "https://cdn/json/EN108.v2.json";
  MusicClipInfo clip(info, "All", data.path(), "http://h/");
  EXPECT_EQ(clip.addressType, AddressType::Local);  // the shipped table holds EN108.mp3 for "All"
  EXPECT_EQ(clip.AddressablePath, "LocalSongs/bgm/EN108");
  MusicJsonInfo json(info, "All", data.path(), "http://h/");
  EXPECT_EQ(json.addressType, AddressType::Local);
  EXPECT_EQ(json.CachePath, (data.path() / "Download/json/EN108.json").string());  // before the first "."
  // A local record still carries its web address, and an absolute one is kept unchanged.
  EXPECT_EQ(json.HttpPath, "https://cdn/json/EN108.v2.json");

  MusicInfo web = Info("EN013");
  MusicClipInfo webClip(web, "All", data.path(), "http://h/");
  EXPECT_EQ(webClip.addressType, AddressType::Http);
  EXPECT_EQ(webClip.HttpPath, "http://h/bgm/EN013.mp3");
  EXPECT_EQ(webClip.CachePath, (data.path() / "Download/bgm/EN013.mp3").string());
  // Covers take no build label, unlike clips and json records.
  CoverInfo cover(web, data.path(), "http://h/");
  EXPECT_EQ(cover.CachePath, (data.path() / "Download/fm/EN013.png").string());
  EXPECT_EQ(cover.HttpPath, "http://h/fm/EN013.png");
}

}  // namespace
}  // namespace cadenza
