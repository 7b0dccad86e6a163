/*
 * Tests how the game's language is chosen, stored and looked up, and how a change reaches the
 * texts on screen. A LanguageManager picks its language while it is constructed, from the stored
 * choice or else from the device, and every later set runs the registered callbacks. SetTextStr
 * depends on those callbacks to rewrite its labels. The fixture reads the shipped tables, so an
 * edit to that data can make these tests fail.
 */
#include "src/localisation/language_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "engine/ui/text.hpp"
#include "src/localisation/set_text_str.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using Ostrel::Excel2Json::Export::TableHelper;

// The shipped table file, so the texts tested are the ones the game shows.
class LanguageTest : public ::testing::Test {
 protected:
  // The tables are global, so they are cleared before the resource folder is set and again in the
  // destructor. `prefs` is ready here because member initialisers run before the constructor body.
  LanguageTest() {
    TableHelper::Reset();
    TableHelper::SetResourceRoot(std::string(CADENZA_SOURCE_DIR) + "/content/pack/resources");
    engine::PrefSecret secret{};
    secret.fill(3);
    secure = std::make_unique<engine::SecurePrefStore>(*prefs, secret);
  }
  ~LanguageTest() override { TableHelper::Reset(); }

  // Builds a manager with a faked device language. Reports are collected as "key=value" in the
  // order they are made, including those made during construction.
  std::unique_ptr<LanguageManager> Make(std::string device) {
    LanguageHooks hooks;
    hooks.DeviceLanguage = [device] { return device; };
    hooks.SetUserProperty = [this](const std::string& k, const std::string& v) { reported.push_back(k + "=" + v); };
    return std::make_unique<LanguageManager>(std::move(hooks), secure.get());
  }

  // The order matters: the database lies in `dir`, and `secure` is built on `prefs`. Destruction
  // runs in reverse, so the wrapper goes before the store it uses.
  test::TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  std::unique_ptr<engine::SecurePrefStore> secure;
  std::vector<std::string> reported;
};

TEST(EnumLanguageTypeTexts, EveryMemberRoundTripsByNameAndShownName) {
  for (int v = 0; v < kLanguageCount; ++v) {
    auto type = static_cast<EnumLanguageType>(v);
    // The text table is indexed by the enum's value, so its rows have to stay in enum order.
    EXPECT_EQ(static_cast<int>(kLanguageTypeTexts[v].type), v);
    EXPECT_EQ(LanguageTypeFromName(LanguageTypeName(type)), type) << v;
    EXPECT_EQ(LanguageTypeFromShowName(LanguageShowName(type)), type) << v;
  }
  EXPECT_EQ(LanguageTypeName(EnumLanguageType::Thai), "Thai");
  EXPECT_EQ(LanguageShowName(EnumLanguageType::Thai), "ประเทศไทย");
  // Valid values end at 10, so 11 is the first one outside and gives an empty name. Names are
  // matched with their case, so "english" is not found.
  EXPECT_EQ(LanguageTypeName(static_cast<EnumLanguageType>(11)), "");
  EXPECT_FALSE(LanguageTypeFromName("english"));
}

TEST_F(LanguageTest, StartUpSelection) {
  struct Case {
    const char* stored;  // nullptr: first start
    const char* device;
    EnumLanguageType expected;
    std::vector<std::string> reported;
  };
  // A first start reports the device language and then the chosen one, even when they are equal.
  // Unsupported names and wrong case, such as "russian", end in English. Once something is stored
  // the device no longer counts: "Klingon" with a German device gives English, not German, and
  // there is a single report.
  const Case cases[] = {
      {nullptr, "ChineseSimplified", EnumLanguageType::Chinese, {"language=ChineseSimplified", "language=Chinese"}},
      {nullptr, "Chinese", EnumLanguageType::Chinese, {"language=Chinese", "language=Chinese"}},
      {nullptr, "German", EnumLanguageType::German, {"language=German", "language=German"}},
      {nullptr, "Japanese", EnumLanguageType::English, {"language=Japanese", "language=English"}},
      {nullptr, "Unknown", EnumLanguageType::English, {"language=Unknown", "language=English"}},
      {nullptr, "russian", EnumLanguageType::English, {"language=russian", "language=English"}},
      {"Russian", "German", EnumLanguageType::Russian, {"language=Russian"}},
      {"Klingon", "German", EnumLanguageType::English, {"language=English"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(first start)") + " / " + c.device);
    if (c.stored)
      secure->set_string("userLanguage", c.stored);
    else
      secure->delete_key("userLanguage");
    // Cleared before the manager is made, because its constructor already reports.
    reported.clear();
    auto lm = Make(c.device);
    EXPECT_EQ(lm->LanguageType(), c.expected);
    EXPECT_EQ(lm->systemLanguage, c.device);
    // The choice is written back, so the unusable "Klingon" is replaced by "English" in the store.
    EXPECT_EQ(secure->get_string("userLanguage"), LanguageTypeName(c.expected));
    EXPECT_EQ(lm->GetUserLanguageType(), c.expected);
    EXPECT_EQ(lm->GetNowLuaguage(), LanguageTypeName(c.expected));
    EXPECT_EQ(reported, c.reported);
    EXPECT_FALSE(prefs->has_key("userLanguage"));  // only the obfuscating store holds it
  }
}

TEST_F(LanguageTest, LookupByKeyAndIdFallsBackToTheKey) {
  auto lm = Make("French");
  EXPECT_EQ(lm->GetValueToKey(std::string("Easy")), "Facile");
  lm->SetLanguageType(EnumLanguageType::Russian);
  EXPECT_EQ(lm->GetValueToKey(std::string("Easy")), "Легко");
  EXPECT_EQ(lm->GetValueToKey(1), "Легко");
  EXPECT_EQ(lm->GetValueToKey(std::string("NoSuchKey_xyz")), "NoSuchKey_xyz");
  // An unknown id comes back as its digits, just as an unknown key comes back unchanged.
  EXPECT_EQ(lm->GetValueToKey(999999), "999999");
  // A language outside the enum behaves differently: the key exists, so the answer is an empty
  // text and not the key.
  lm->SetLanguageType(static_cast<EnumLanguageType>(12));
  EXPECT_EQ(lm->GetValueToKey(std::string("Easy")), "");
}

TEST_F(LanguageTest, EveryKeyOfTheShippedTableHasAllElevenTexts) {
  const auto& table = TableHelper::AllTables().language;
  ASSERT_GT(table.Data.size(), 0u);
  for (const auto& row : table.Data)
    for (int v = 0; v < kLanguageCount; ++v)
      EXPECT_FALSE(row.Text(static_cast<EnumLanguageType>(v)).empty())
          << row.Name << " has no " << LanguageTypeName(static_cast<EnumLanguageType>(v)) << " text";
  // The language list shows exactly the names of the language-type table.
  const auto& types = TableHelper::AllTables().languageType;
  // The ids in the language-type table have to equal the enum values, and both of its name columns
  // have to match the texts in the code.
  for (int v = 0; v < kLanguageCount; ++v) {
    ASSERT_TRUE(types.Has("id", v)) << v;
    EXPECT_EQ(types.Get("id", v).ShowName, LanguageShowName(static_cast<EnumLanguageType>(v)));
    EXPECT_EQ(types.Get("id", v).EnumName, LanguageTypeName(static_cast<EnumLanguageType>(v)));
  }
}

TEST_F(LanguageTest, CallbacksRunInOrderOncePerOwnerOnEverySet) {
  auto lm = Make("English");
  std::vector<std::string> calls;
  int a = 0, b = 0;
  lm->Add(&a, [&] { calls.push_back("a"); });
  lm->Add(&b, [&] { calls.push_back("b"); });
  // The same owner again: the first callback stays and this one is ignored. Owners are told apart
  // by address alone, so the values of these integers do not matter.
  lm->Add(&a, [&] { calls.push_back("a again"); });
  auto life = std::make_shared<int>(0);
  int c = 0;
  // The optional fourth piece is a lifetime token. The manager must not keep it alive, because
  // resetting `life` below has to be enough to drop this callback.
  lm->Add(&c, [&] { calls.push_back("c"); }, life);
  lm->SetLanguageType(EnumLanguageType::English);  // same language: still called
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
  life.reset();
  calls.clear();
  // InitLan runs the callbacks just as SetLanguageType does. The expired entry is skipped and also
  // removed, which leaves a count of 2.
  lm->InitLan(EnumLanguageType::Thai);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(lm->CallbackCount(), 2u);
}

// Destroying the older manager leaves the newer one current, and so does destroying `second` after
// `third` was made. Only when the last one goes does Current return null, so a destructor must not
// clear it blindly.
TEST_F(LanguageTest, CurrentIsTheLatestLiveManagerWhateverTheOrderOfDestruction) {
  auto first = Make("English");
  auto second = Make("German");
  EXPECT_EQ(LanguageManager::Current(), second.get());
  first.reset();
  EXPECT_EQ(LanguageManager::Current(), second.get());
  auto third = Make("French");
  second.reset();
  EXPECT_EQ(LanguageManager::Current(), third.get());
  third.reset();
  EXPECT_EQ(LanguageManager::Current(), nullptr);
}

TEST(LanguageKeys, TestingKeyLegal) {
  struct Case {
    std::string key;
    bool ok;
    std::string after;
  };
  // A legal key is "Text", one space and a name of letters, digits or underscores; blanks around
  // the whole are ignored. The argument is changed in place, and not only on success: "Text Ea-sy"
  // is refused but has already lost its prefix, while a wrong number of parts leaves the string
  // untouched.
  const Case cases[] = {
      {"Text Easy_2", true, "Easy_2"},
      {"  Text Easy  ", true, "Easy"},
      {"Text  Easy", false, "Text  Easy"},
      {"Text Easy Two", false, "Text Easy Two"},
      {"Label Easy", false, "Label Easy"},
      {"Text Ea-sy", false, "Ea-sy"},
      {"Text", false, "Text"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string key = c.key;
    EXPECT_EQ(LanguageManager::TestingKeyLegal(key), c.ok) << c.key;
    EXPECT_EQ(key, c.after) << c.key;
  }
  // Missing and empty strings are both dropped, and the rest keep their order.
  EXPECT_EQ(LanguageManager::RemovedNullString({std::string("a"), std::nullopt, std::string(""), std::string("b")}),
            (std::vector<std::string>{"a", "b"}));
}

class SetTextStrTest : public LanguageTest {
 protected:
  engine::ManualClock clock;
  engine::Engine engine{clock};
};

TEST_F(SetTextStrTest, SwitchingLanguageRefreshesLiveTextsAndSkipsDestroyedOnes) {
  // The components below are never handed this manager and find it themselves, so it has to exist
  // before they are added.
  auto lm = Make("English");
  engine::Node& a = engine.scene().create("Easy");
  auto& textA = a.add_component<engine::Text>();
  auto& bindA = a.add_component<SetTextStr>();  // wakes now: refreshes with an empty key
  bindA.SettingKey("Easy");
  EXPECT_EQ(textA.text, "Easy");

  engine::Node& b = engine.scene().create("Missing");
  auto& textB = b.add_component<engine::Text>();
  b.add_component<SetTextStr>().SettingKey("NoSuchKey_xyz");
  EXPECT_EQ(textB.text, "NoSuchKey_xyz");

  lm->SetLanguageType(EnumLanguageType::German);
  EXPECT_EQ(textA.text, "Leicht");
  // An unknown key shows as itself in every language, so this label looks the same after the
  // switch.
  EXPECT_EQ(textB.text, "NoSuchKey_xyz");
  EXPECT_EQ(bindA.GetKey(), "Easy");

  b.destroy();
  engine.step();  // destruction happens at the end of the frame
  lm->SetLanguageType(EnumLanguageType::Chinese);
  EXPECT_EQ(textA.text, "简单");
  // One callback is left, that of the first label; the destroyed one no longer counts.
  EXPECT_EQ(lm->CallbackCount(), 1u);
}

TEST_F(SetTextStrTest, SecondTextOnAChildIsWrittenToo) {
  auto lm = Make("Italian");
  engine::Node& label = engine.scene().create("Label");
  engine::Node& child = label.add_child("Rich");
  auto& rich = child.add_component<engine::Text>();
  auto& bind = label.add_component<SetTextStr>();
  // Set before the key, because SettingKey writes the text at once. The label has no text of its
  // own, so the one on the child is the only target.
  bind.m_Content_3D = &rich;
  bind.SettingKey("Easy");
  EXPECT_EQ(bind.m_Content, nullptr);  // no plain text on the label itself
  EXPECT_EQ(rich.text, "Facile");
}

}  // namespace
}  // namespace cadenza
