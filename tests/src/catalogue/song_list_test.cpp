/*
 * Runs the default and the remote song list handlers over a table of builds, languages and remote
 * texts. Each case goes through one parameterised body, which prepares the preferences, installs
 * recording hooks, calls one handler and compares the stored values, the rc field and the user
 * property it leaves behind. Cases are built before any test body runs, so a list that lives in
 * the tables is written as "@XX" and only expanded inside the body. A separate test pins down how
 * remote text is split into pieces and cut to ids.
 */
#include "src/catalogue/song_list.hpp"

#include <gtest/gtest.h>

#include "tests/src/catalogue/catalogue_fixture.hpp"

namespace cadenza {
namespace {

namespace tables = Ostrel::Excel2Json::Export;
using tables::EnumLanguageType;

// Reads the loaded tables on every call, so it may only be used from a running test, not while the
// cases are being built.
std::string RegionOrder(const std::string& name) {
  return tables::TableHelper::AllTables().FindTableAALabelByName(name).Order;
}

struct ListCase {
  const char* name;
  std::string label;
  EnumLanguageType language;
  bool remote;                 // remote handler (else the default handler)
  std::string text;            // remote value
  bool rcStoredBefore;         // "rc_musiclist" already stored
  std::string musicList;       // expected "music_list" ("" = absent); "@XX" = Order of region XX
  std::string rcField;         // expected rc_musiclist field
  // With rcStoredBefore set, an empty value here means the earlier stored value must survive, not
  // that the key is absent.
  std::string rcStored;        // expected stored "rc_musiclist" ("" = absent)
  bool version;                // version key stored
  std::string property;        // expected user property value ("" = none); "@XX" prefix expands
};

// gtest finds this by argument type and prints the case name in failures instead of the raw bytes
// of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Everything after the "@" is taken as the region name, so nothing may follow it: "defaultBR_@BR"
// becomes "defaultBR_" plus the Order of BR.
std::string Expand(const std::string& s) {
  // "@XX" alone or "prefix@XX": the Order of region XX appended to the prefix.
  auto at = s.find('@');
  if (at == std::string::npos) return s;
  return s.substr(0, at) + RegionOrder(s.substr(at + 1));
}

class SongListTest : public test::CatalogueTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SongListTest, StoresTheListNameVersionAndProperty) {
  const ListCase& c = GetParam();
  if (c.rcStoredBefore) prefs->set_string("rc_musiclist", "qvdr_list_earlier");
  CatalogueHooks hooks;
  // Kept as a list rather than a single value so that a property sent twice is caught as well as
  // one not sent.
  std::vector<std::pair<std::string, std::string>> properties;
  hooks.GetUserLanguageType = [&] { return c.language; };
  hooks.SetUserProperty = [&](const std::string& k, const std::string& v) { properties.emplace_back(k, v); };
  std::string rc;
  // The rc local is checked after the handler returns, so the context has to write through to it.
  SongListContext context{*prefs, c.label, "1.2.3", hooks, rc};
  if (c.remote)
    ApplyRemoteMusicList(context, c.text);
  else
    ApplyDefaultMusicList(context);

  const std::string expectedList = Expand(c.musicList);
  EXPECT_EQ(prefs->find_string("music_list").value_or(""), expectedList);
  EXPECT_EQ(rc, c.rcField);
  // The fallback applies when a list was stored beforehand and the handler is expected to leave it
  // alone.
  EXPECT_EQ(prefs->find_string("rc_musiclist").value_or(""), c.rcStoredBefore && c.rcStored.empty()
                                                                ? "qvdr_list_earlier"
                                                                : c.rcStored);
  EXPECT_EQ(prefs->has_key("1.2.3"), c.version);
  if (c.version) {
    EXPECT_EQ(prefs->get_int("1.2.3", 0), 1);
  }
  if (c.property.empty()) {
    EXPECT_TRUE(properties.empty());
  } else {
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0].first, "rc_musiclist");
    EXPECT_EQ(properties[0].second, Expand(c.property));
  }
}

const std::string kAll = kDefaultMusicList;
constexpr auto En = EnumLanguageType::English;
constexpr auto Es = EnumLanguageType::Spanish;

// Regional text counts only when its first piece equals the build label. "BR,EN108,EN092 ,A" on BR
// gives "EN108,EN092": the blank is trimmed and the short "A" is dropped. The same text on another
// build falls back to the default list. Falling back leaves rc_musiclist unstored, except for
// Spanish on the US build, which gets the MX list and does store its name.
INSTANTIATE_TEST_SUITE_P(
    Branches, SongListTest,
    ::testing::Values(
        // Remote values.
        ListCase{"RegionalCodeOnItsRegion", "BR", En, true, "BR,EN108,EN092 ,A", false, "EN108,EN092", "qvdr_list_br",
                 "qvdr_list_br", true, "BR_EN108,EN092"},
        ListCase{"RegionalCodeOnAllBuild", "All", En, true, "BR,EN108,EN092 ,A", false, kAll, "qvdr_list_default", "",
                 true, "default_" + kAll},
        ListCase{"RegionalCodeOnOtherRegion", "BR", En, true, "MX,EN108", false, "@BR", "qvdr_list_default_br", "",
                 true, "defaultBR_@BR"},
        ListCase{"IdsOnlyOnAllBuild", "All", En, true, "EN108,EN092", false, "EN108,EN092", "qvdr_list_firebase",
                 "qvdr_list_firebase", true, "firebase_EN108,EN092"},
        ListCase{"IdsOnlyOnRegionBuild", "BR", En, true, "EN108,EN092", false, "@BR", "qvdr_list_default_br", "", true,
                 "defaultBR_@BR"},
        ListCase{"FullWidthCommaDotAndLongPieces", "All", En, true, "EN108，EN092.EN076xyz, ab", false,
                 "EN108,EN092,EN076", "qvdr_list_firebase", "qvdr_list_firebase", true, "firebase_EN108,EN092,EN076"},
        ListCase{"UsCodeOnUsEnglish", "US", En, true, "US,EN108.EN092", false, "EN108,EN092", "qvdr_list_us",
                 "qvdr_list_us", true, "US_EN108,EN092"},
        ListCase{"UsCodeOnUsSpanishGetsMexicanList", "US", Es, true, "US,EN108", false, "@MX", "qvdr_list_defaultMX",
                 "qvdr_list_defaultMX", true, "defaultMX_@MX"},
        ListCase{"UsCodeOnAllBuild", "All", En, true, "US,EN108", false, kAll, "qvdr_list_default", "", true,
                 "default_" + kAll},
        ListCase{"CodeWithBlankIsNotACode", "BR", En, true, " BR,EN108", false, "@BR", "qvdr_list_default_br", "",
                 true, "defaultBR_@BR"},
        ListCase{"DefaultDoesNothingOnceAListWasApplied", "BR", En, true, "MX,EN108", true, "", "", "", false, ""},
        // Default handler.
        ListCase{"DefaultOnAllBuild", "All", En, false, "", false, kAll, "qvdr_list_default", "", false,
                 "default_" + kAll},
        ListCase{"DefaultOnRegion", "MX", Es, false, "", false, "@MX", "qvdr_list_default_mx", "", true,
                 "defaultMX_@MX"},
        ListCase{"DefaultOnUsEnglish", "US", En, false, "", false, "@US", "qvdr_list_default_us", "", true,
                 "defaultUS_@US"},
        ListCase{"DefaultOnUsSpanish", "US", Es, false, "", false, "@MX", "qvdr_list_defaultMX",
                 "qvdr_list_defaultMX", false, "defaultMX_@MX"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(RemoteListPieces, SplitKeepsBlanksAndIdsAreTrimmedFirstFive) {
  // An ASCII comma, a full-width comma and a dot all separate. Of the four pieces, "BR" and "x"
  // are too short to be ids and drop out of the id list.
  auto pieces = SplitRemoteList(" BR ,EN108 ，EN092.x");
  EXPECT_EQ(pieces, (std::vector<std::string>{" BR ", "EN108 ", "EN092", "x"}));
  EXPECT_EQ(RemoteIdList(pieces), "EN108,EN092");
  EXPECT_EQ(RemoteIdList(SplitRemoteList("")), "");
  // É takes two bytes in UTF-8, so a cut after five bytes would split the third character.
  EXPECT_EQ(RemoteIdList(SplitRemoteList("ÉÉÉÉÉÉ")), "ÉÉÉÉÉ");  // characters, not bytes
}

}  // namespace
}  // namespace cadenza
