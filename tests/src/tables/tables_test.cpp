/*
 * Checks how the table file becomes typed tables and how bad input is reported. Text comes from a
 * resource loader, a disk file or a direct call, is decoded from Base64 if so configured, parsed
 * as JSON and turned into one AllTables object. That object is held by TableHelper as static state
 * and built on first access. Lookups then go through the key indexes in the file, and links
 * between tables go through the built instance, so they need a finished build. Loaders and
 * configuration are static too, hence the resets around each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "src/tables/table_helper.hpp"

using namespace cadenza::Ostrel::Excel2Json::Export;
namespace TableTool = cadenza::Ostrel::TableTool;
using ::testing::HasSubstr;

namespace {

// Reads in binary mode, so the bytes reach the parser unchanged. If the file cannot be opened the
// result is empty text, which the builder rejects as not valid JSON.
std::string fixture_text() {
  std::ifstream in(std::string(CADENZA_SOURCE_DIR) + "/tests/src/tables/fixtures/allInOne.json", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string base64(const std::string& s) {
  // Every started group of three bytes becomes four characters: 5 bytes give 4 * ((5 + 2) / 3) =
  // 8. EVP_EncodeBlock also writes a zero after them, which falls on the string's own terminator.
  std::string out(4 * ((s.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(s.data()),
                  static_cast<int>(s.size()));
  return out;
}

// Resets the helper's global state and captures the log.
struct TablesTest : ::testing::Test {
  std::ostringstream log;
  std::shared_ptr<spdlog::logger> old;
  void SetUp() override {
    // An instance left from an earlier test would be returned by AllTables without any build, and
    // the loader set by this test would never be asked.
    TableHelper::Reset();
    TableHelper::SetResourceLoader(nullptr);
    TableHelper::SetAsyncResourceLoader(nullptr);
    TableTool::Config::LoadMode = TableTool::LoadMode::Resource;
    TableTool::Config::FileType = TableTool::JsonFileType::Json;
    old = spdlog::default_logger();
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log)));
  }
  void TearDown() override {
    spdlog::set_default_logger(old);
    TableHelper::Reset();
    TableHelper::SetResourceLoader(nullptr);
    TableTool::Config::LoadMode = TableTool::LoadMode::Resource;
    TableTool::Config::FileType = TableTool::JsonFileType::Json;
  }
  // Installs a loader that knows a single path and reports any other as missing. The text is
  // captured by value because the loader runs later, at the first table access, when the argument
  // is gone.
  void serve(std::string text) {
    TableHelper::SetResourceLoader([text](std::string_view path) -> std::optional<std::string> {
      if (path != "TableTool/allInOne") return std::nullopt;
      return text;
    });
  }
};

// Turns an exception into its message so that tests can match on the text. The fallback string
// makes a call that unexpectedly succeeds show up readably in the failed match. Only types derived
// from std::exception are caught.
template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST_F(TablesTest, PlainFileBuildsOnFirstAccessAndFindsByIdAndName) {
  serve(fixture_text());
  EXPECT_FALSE(TableHelper::Built());
  // This call is what loads and parses the file; serve only installed the loader, as the Built
  // check before it shows.
  AllTables& t = TableHelper::AllTables();
  EXPECT_TRUE(TableHelper::Built());
  const TableAALabel& mx = t.FindTableAALabelByName("MX");
  EXPECT_EQ(mx.Id, 1);
  EXPECT_EQ(mx.Order, "3,1,2");
  EXPECT_EQ(t.FindTableAALabelById(2).Name, "BR");
  EXPECT_EQ(t.FindTableMusicTableByName("ALL").Localpath, "Music/MusicList_ALL");
  EXPECT_EQ(t.FindTableLocalClipByName("1.mp3").AALabel, std::vector<std::string>{"All"});
  EXPECT_EQ(t.localClip("name", "1.mp3").LoadPath, "Music/1") << "indexer of the table list";
  EXPECT_EQ(&TableHelper::AllTables(), &t) << "built once";
}

TEST_F(TablesTest, HasIsFalseForAbsentKeysAndColumnsWithoutIndex) {
  serve(fixture_text());
  AllTables& t = TableHelper::AllTables();
  EXPECT_TRUE(t.AALabel.Has("name", "MX"));
  EXPECT_FALSE(t.AALabel.Has("name", "ZZ"));
  EXPECT_FALSE(t.AALabel.Has("LoadPath", "Region/MX")) << "no text index on that column";
  EXPECT_FALSE(t.AALabel.Has("name", 1)) << "name has a text index, not an integer one";
  EXPECT_TRUE(t.AALabel.Has("id", 2));
  // localMusicJson's StringKeys member is absent: every name lookup is false.
  EXPECT_FALSE(t.localMusicJson.Has("name", "1.json"));
  EXPECT_TRUE(t.HasTableValue("AALabel", "name", "BR"));
  EXPECT_FALSE(t.HasTableValue("NoSuchTable", "name", "BR"));
  // Has answers false for an absent key, but the Find methods raise an error, so callers unsure of
  // a key must ask Has first. The messages tell apart a missing key, a column without an index and
  // an unknown table.
  EXPECT_THAT(error_of([&] { t.FindTableAALabelByName("ZZ"); }), HasSubstr("has no key 'ZZ'"));
  EXPECT_THAT(error_of([&] { t.FindTableLocalMusicJsonByName("1.json"); }), HasSubstr("no text index"));
  EXPECT_THAT(error_of([&] { t.GetTableValue("nope", "id", 1); }), HasSubstr("no table named 'nope'"));
}

TEST_F(TablesTest, DatabaseNamesEveryTableAndTypedRowsRead) {
  serve(fixture_text());
  AllTables& t = TableHelper::AllTables();
  // HasTable is about the tables the program knows, not those in the file: localCover is accepted
  // here although the file lacks it and its row list is empty.
  for (const char* name : {"AALabel", "localClip", "localCover", "localMusicJson", "MusicTable", "valueExample",
                           "arrayExample", "enumExample", "linkExample", "objectExample", "languageType",
                           "language"})
    EXPECT_TRUE(t.HasTable(name)) << name;
  EXPECT_FALSE(t.HasTable("someFutureTable"));
  EXPECT_EQ(t.localCover.Data.size(), 0u) << "a table absent from the file is empty";
  const auto& v = t.FindTableValueExampleByName("v1");
  EXPECT_EQ(v.IntValue, 5);
  EXPECT_FLOAT_EQ(v.FloatValue, 1.5f);
  EXPECT_TRUE(v.BoolValue);
  EXPECT_EQ(t.FindTableEnumExampleById(1).Language, EnumLanguageType::French);
  // The extra parentheses around the expected list keep its commas from being read as separators
  // between macro arguments.
  EXPECT_EQ(t.FindTableEnumExampleById(1).Languages,
            (std::vector<EnumLanguageType>{EnumLanguageType::Thai, EnumLanguageType::English}));
  EXPECT_EQ(t.FindTableObjectExampleByName("o1").Path.Array.size(), 2u);
  EXPECT_FLOAT_EQ(t.FindTableObjectExampleByName("o1").Position.Z, 3.0f);
  EXPECT_EQ(t.FindTableLanguageTypeByName("Portuguese").Enum(), EnumLanguageType::Portuguese);
  const auto& play = t.FindTableLanguageByName("play");
  EXPECT_EQ(play.Text(EnumLanguageType::Russian), "Играть");
  EXPECT_EQ(play.Text(EnumLanguageType::Chinese), "开始");
}

TEST_F(TablesTest, MemberNamesMatchWithoutRegardToCase) {
  // The table, its sections, the row members and the index columns are all spelled in unusual
  // case. Each index maps a key to a position in DATA, so the key 4 under ID and the key mx under
  // Name both lead to row 0.
  std::string text = R"({"aalabel": {"DATA": [{"id": 4, "NAME": "mx", "loadpath": "p", "ORDER": "1"}],
                          "intkeys": {"ID": {"4": 0}}, "stringKeys": {"Name": {"mx": 0}}}})";
  // The second argument says whether the text is Base64; false means plain JSON.
  TableHelper::CreateAllTable(text, false);
  AllTables& t = TableHelper::AllTables();
  const TableAALabel& row = t.FindTableAALabelByName("mx");
  EXPECT_EQ(row.Id, 4);
  EXPECT_EQ(row.LoadPath, "p");
  EXPECT_EQ(row.Order, "1");
  EXPECT_EQ(t.FindTableAALabelById(4).Name, "mx");
  EXPECT_FALSE(t.AALabel.Has("name", "MX")) << "keys themselves are case-sensitive";
}

TEST_F(TablesTest, LinksResolveAndBlankKeysGiveNothing) {
  serve(fixture_text());
  AllTables& t = TableHelper::AllTables();
  const auto& l1 = t.FindTableLinkExampleByName("l1");
  ASSERT_NE(l1.ValueExampleLink(), nullptr);
  EXPECT_EQ(l1.ValueExampleLink()->IntValue, 5);
  // The result keeps one slot per key, in the order of the keys. A blank key leaves nullptr in its
  // slot, so arr[1] is empty while a1 keeps position 2, and callers must test each element.
  auto arr = l1.ArrayExamplesLink();
  ASSERT_EQ(arr.size(), 3u);
  EXPECT_EQ(arr[0]->Name, "a2");
  EXPECT_EQ(arr[1], nullptr);
  EXPECT_EQ(arr[2]->Name, "a1");
  EXPECT_EQ(l1.EnumExampleLink()->Name, "e1");
  const auto& l2 = t.FindTableLinkExampleByName("l2");
  EXPECT_EQ(l2.ValueExampleLink(), nullptr);
  EXPECT_EQ(l2.EnumExampleLink(), nullptr) << "whitespace is blank";
  // A blank key never touches the target table, even one that does not exist.
  EXPECT_EQ(AllTables::GetLink("no table", "name", ""), nullptr);
  // Only blank keys give nullptr. A key with text that the target table lacks is an error, so a
  // broken link is not mistaken for an empty one.
  EXPECT_THAT(error_of([] { AllTables::GetLink("valueExample", "name", "missing"); }), HasSubstr("missing"));
}

TEST_F(TablesTest, LinksBeforeAnyBuildRaise) {
  // GetLink is static and searches the current instance, and SetUp has just dropped it. The
  // single-key and list forms must both report this.
  EXPECT_EQ(error_of([] { AllTables::GetLink("valueExample", "name", "v1"); }), "未构建AllTable实例");
  EXPECT_EQ(error_of([] { AllTables::GetLink("valueExample", "name", std::vector<std::string>{"v1"}); }),
            "未构建AllTable实例");
}

TEST_F(TablesTest, Base64FileBuildsTheSameTables) {
  // The file type is read when the tables are built, so it has to be set before the first access.
  TableTool::Config::FileType = TableTool::JsonFileType::Base64;
  std::string b64 = base64(fixture_text());
  // Line breaks, as a wrapping encoder writes them, are tolerated.
  b64.insert(76, "\n");
  serve(b64);
  EXPECT_EQ(TableHelper::AllTables().FindTableLanguageByName("play").Text(EnumLanguageType::Thai), "เล่น");
}

TEST_F(TablesTest, UnbuildableTablesRaiseTheNotBuiltErrorAndLogWhy) {
  // With no loader set and no content pack open, the file cannot be found. The caller gets the
  // general not-built message and the log gets the cause.
  EXPECT_EQ(error_of([] { TableHelper::AllTables(); }), "TableTool未构建,请先构建！");
  EXPECT_THAT(log.str(), HasSubstr("\"TableTool/allInOne\" is missing"));
  TableTool::Config::FileType = TableTool::JsonFileType::Base64;
  serve("this is not base64!");
  // The earlier failure is not remembered: this access tries a new build with the loader and file
  // type set since, and so logs a different cause.
  EXPECT_EQ(error_of([] { TableHelper::AllTables(); }), "TableTool未构建,请先构建！");
  EXPECT_THAT(log.str(), HasSubstr("not valid Base64"));
}

TEST_F(TablesTest, OtherLoadModesRaiseTheirMessages) {
  TableTool::Config::LoadMode = TableTool::LoadMode::Addressable;
  EXPECT_EQ(error_of([] { TableHelper::Build(); }), "Addressable模式下请调用异步方法：BuildAsync()主动构建");
  EXPECT_EQ(error_of([] { TableHelper::AllTables(); }), "Addressable模式下请调用异步方法：BuildAsync()主动构建");
  // The asynchronous call raises at once in this mode instead of returning a task that fails
  // later, so a failure handler attached with then would not see it.
  EXPECT_EQ(error_of([] { TableHelper::BuildAsync(); }), "请重新导表生成对应的TableTool");
  // The cast makes a mode outside the named ones. It must be refused with its number in the
  // message, and with std::invalid_argument as the type.
  TableTool::Config::LoadMode = static_cast<TableTool::LoadMode>(7);
  EXPECT_THAT(error_of([] { TableHelper::Build(); }), HasSubstr("unknown load mode 7"));
  EXPECT_THROW(TableHelper::Build(), std::invalid_argument);
}

TEST_F(TablesTest, BuildAsyncSettlesWhenTheLoadCompletes) {
  engine::Promise<std::string> pending;
  // The loader hands out the task of a promise the test holds, so the load stays open until
  // resolve is called. That lets the state be checked both before and after completion.
  TableHelper::SetAsyncResourceLoader([&](std::string_view) { return pending.task(); });
  bool done = false, failed = false;
  TableHelper::BuildAsync().then([&](const engine::Unit&) { done = true; },
                                 [&](const engine::Error&) { failed = true; });
  EXPECT_FALSE(done);
  EXPECT_FALSE(TableHelper::Built());
  // The parse, the build and the then callback all run inside resolve, so done can be checked on
  // the next line without running a frame.
  pending.resolve(fixture_text());
  EXPECT_TRUE(done);
  EXPECT_FALSE(failed);
  EXPECT_EQ(TableHelper::AllTables().FindTableAALabelById(1).Name, "MX");
}

TEST_F(TablesTest, BuildAsyncReportsAMalformedFileAsFailure) {
  engine::Promise<std::string> pending;
  TableHelper::SetAsyncResourceLoader([&](std::string_view) { return pending.task(); });
  std::string message;
  TableHelper::BuildAsync().then([](const engine::Unit&) {}, [&](const engine::Error& e) { message = e.message; });
  // The load itself succeeds, but its text is a JSON array that is cut off. The build error must
  // therefore reach the failure handler as the general message, with the parse error in the log.
  pending.resolve("[1,2");
  EXPECT_EQ(message, "TableTool未构建,请先构建！");
  EXPECT_THAT(log.str(), HasSubstr("not valid JSON"));
}

TEST_F(TablesTest, FileFromDiskBuilds) {
  EXPECT_TRUE(TableHelper::CreateAllTableFromFile(std::string(CADENZA_SOURCE_DIR) +
                                                  "/tests/src/tables/fixtures/allInOne.json"));
  EXPECT_EQ(TableHelper::AllTables().FindTableMusicTableById(1).Name, "ALL");
  TableHelper::Reset();
  // An unreadable file is reported by the return value, not by an exception.
  EXPECT_FALSE(TableHelper::CreateAllTableFromFile("/nonexistent/allInOne.txt"));
}

// Every malformed file gives a TableError naming the fault; none crashes or half-builds.
TEST_F(TablesTest, MalformedFilesGiveClearErrors) {
  // One malformed input and a fragment its error message must contain.
  struct Case {
    const char* text;
    const char* expected;
  };
  // The cases run from the outside in: text that is not JSON, wrong shapes of file and table, bad
  // row members, repeated names, bad key indexes, then the typed columns. 1e999 is too large for a
  // double and fails in the parser, whereas 99999999999 parses but exceeds the 32-bit maximum of
  // 2147483647 and fails when the member is read. With one row only index 0 is valid, so both 1
  // and -1 are refused. Names that differ only in case count as repeated, because matching ignores
  // case.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"4e3333333352", "not valid JSON"},
      {"{\"AALabel\": {\"Data\": [{\"Id\": 1e999}]}}", "not valid JSON"},
      {"{\"AALabel\": ", "not valid JSON"},
      {"[]", "table file: should be an object, found an array"},
      {"{\"AALabel\": 3}", "table 'AALabel': should be an object, found an integer"},
      {"{\"AALabel\": {}}", "table 'AALabel': has no 'Data' member"},
      {"{\"AALabel\": {\"Data\": {}}}", "table 'AALabel' member 'Data': should be an array"},
      {"{\"AALabel\": {\"Data\": [5]}}", "table 'AALabel' row 0: should be an object, found an integer"},
      {"{\"AALabel\": {\"Data\": [{\"Id\": \"1\"}]}}", "table 'AALabel' row 0 member 'Id': should be an integer, found text"},
      {"{\"AALabel\": {\"Data\": [{\"Id\": 1.5}]}}", "member 'Id': should be an integer, found a fractional number"},
      {"{\"AALabel\": {\"Data\": [{\"Id\": 99999999999}]}}", "integer 99999999999 is out of range"},
      {"{\"AALabel\": {\"Data\": [{\"Name\": 7}]}}", "row 0 member 'Name': should be text, found an integer"},
      {"{\"localClip\": {\"Data\": [{\"AALabel\": \"All\"}]}}", "member 'AALabel': should be an array, found text"},
      {"{\"localClip\": {\"Data\": [{\"AALabel\": [\"a\", 1]}]}}", "member 'AALabel'[1]: should be text"},
      {"{\"AALabel\": {\"Data\": [{\"Name\": \"a\", \"name\": \"b\"}]}}", "member 'name' appears twice"},
      {"{\"AALabel\": {\"Data\": [], \"aalabel\": 1}, \"aaLabel\": {}}", "appears twice"},
      {"{\"AALabel\": {\"Data\": [{}], \"IntKeys\": {\"id\": {\"1\": 1}}}}",
       "member 'IntKeys' column 'id' key '1': row index 1 is outside the 1 rows"},
      {"{\"AALabel\": {\"Data\": [{}], \"IntKeys\": {\"id\": {\"x\": 0}}}}", "key 'x': is not an integer key"},
      {"{\"AALabel\": {\"Data\": [{}], \"IntKeys\": {\"id\": {\"-1\": -1}}}}", "row index -1 is outside"},
      {"{\"AALabel\": {\"Data\": [{}], \"StringKeys\": {\"name\": {\"a\": \"0\"}}}}", "key 'a': should be an integer"},
      {"{\"AALabel\": {\"Data\": [{}], \"StringKeys\": {\"name\": []}}}", "column 'name': should be an object"},
      {"{\"AALabel\": {\"Data\": [{}], \"StringKeys\": 4}}", "member 'StringKeys': should be an object"},
      {"{\"enumExample\": {\"Data\": [{\"Language\": 11}]}}", "language 11 is outside 0..10"},
      {"{\"enumExample\": {\"Data\": [{\"Language\": \"Klingon\"}]}}", "'Klingon' is not a language"},
      {"{\"language\": {\"Data\": [{\"English\": \"Play\"}]}}", "member 'English': should be an object, found text"},
      {"{\"objectExample\": {\"Data\": [{\"Position\": {\"X\": \"1\"}}]}}", "member 'X': should be a number"},
      {"{\"AALabel\": {\"Data\": [{\"Name\": \"\xff\xfe\"}]}}", "not valid JSON"},
  };
  for (const Case& c : cases) {
    // Without the reset, tables built by an earlier input would make the Built check below fail
    // for the wrong case.
    TableHelper::Reset();
    std::string got = error_of([&] { TableHelper::CreateAllTable(c.text, false); });
    EXPECT_THAT(got, HasSubstr(c.expected)) << "input: " << c.text;
    EXPECT_FALSE(TableHelper::Built()) << c.text;
  }
}

TEST_F(TablesTest, MalformedBase64) {
  // Each input breaks one rule: three characters are not a full group of four, the padding sign is
  // followed by another character, and the asterisk is not in the Base64 alphabet.
  const char* cases[][2] = {
      {"abc", "multiple of 4"},
      {"ab=c", "padding in the middle"},
      {"a*bc", "unexpected character"},
  };
  for (auto& c : cases)
    EXPECT_THAT(error_of([&] { TableHelper::CreateAllTable(c[0], true); }), HasSubstr(c[1])) << c[0];
  // Valid Base64 of text that is not JSON is a JSON error.
  EXPECT_THAT(error_of([] { TableHelper::CreateAllTable("aGVsbG8=", true); }), HasSubstr("not valid JSON"));
}

TEST(MultiKeyDictionaryTest, IndexerCreatesInnerMapAndContainsKeyNeedsBoth) {
  MultiKeyDictionary<std::string, int, std::string> d;
  EXPECT_FALSE(d.ContainsKey("a", 1));
  EXPECT_FALSE(d.ContainsKey("a"));
  // Reading through the one-key indexer inserts, so code that only wants to know whether a key
  // exists must use ContainsKey.
  auto& inner = d["a"];
  EXPECT_TRUE(inner.empty());
  EXPECT_TRUE(d.ContainsKey("a")) << "the one-key indexer adds an empty inner map";
  EXPECT_FALSE(d.ContainsKey("a", 1));
  d["a"][1] = "x";
  EXPECT_TRUE(d.ContainsKey("a", 1));
  EXPECT_FALSE(d.ContainsKey("b", 1));
  // Count is the number of outer keys. Asking ContainsKey for b did not add it, so a is the only
  // one.
  EXPECT_EQ(d.Count(), 1u);
}

// The table file the content pipeline ships, read through the content pack like the game does.
TEST_F(TablesTest, ShippedTableFileLoadsFromTheContentPack) {
  engine::ManualClock clock;
  // No loader is set in this test, so the helper falls back to the content pack. The engine and
  // the assets are locals and must exist before the first table access.
  engine::Engine eng(clock);
  engine::Assets assets(std::string(CADENZA_SOURCE_DIR) + "/content/pack");
  AllTables& t = TableHelper::AllTables();
  // Messages about a failed load carry the resource path, which contains TableTool, so its absence
  // from the log means the load raised no complaint.
  EXPECT_EQ(log.str().find("TableTool"), std::string::npos) << log.str();
  // The language values run from 0 to 10, which makes eleven rows.
  EXPECT_EQ(t.languageType.Data.size(), 11u) << "one row per interface language";
  for (const auto& row : t.languageType.Data) {
    EXPECT_TRUE(t.languageType.Has("name", row.Name)) << row.Name;
    EXPECT_LE(static_cast<int>(row.Enum()), 10);
  }
  EXPECT_TRUE(t.MusicTable.Has("name", "ALL"));
  EXPECT_TRUE(t.AALabel.Has("name", "MX"));
  EXPECT_FALSE(t.FindTableAALabelByName("MX").Order.empty());
  // Every text key has all eleven languages.
  for (const auto& row : t.language.Data)
    for (int l = 0; l <= 10; ++l)
      EXPECT_FALSE(row.Text(static_cast<EnumLanguageType>(l)).empty()) << row.Name << " language " << l;
  // Every link of the example table resolves.
  for (const auto& row : t.linkExample.Data) {
    // Links are resolved when these methods are called, so calling them is the check: a key absent
    // from its target table raises. A blank key gives nullptr and passes.
    EXPECT_NO_THROW({
      (void)row.ValueExampleLink();
      (void)row.ArrayExamplesLink();
      (void)row.EnumExampleLink();
    }) << row.Name;
  }
}
