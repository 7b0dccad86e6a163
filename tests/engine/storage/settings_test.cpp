/*
 * Checks where a setting's value comes from: the environment first, then one JSON file, then a
 * built-in default. The tests write settings files into a data folder and a folder beside the
 * binary, load them, and read values back with typed getters. The fixture remembers the
 * environment variables a test sets and removes them afterwards, because they would otherwise
 * carry over into later tests in the same process.
 */
#include <cstdlib>
#include <fstream>

#include "engine/storage/settings.hpp"
#include "storage_fixture.hpp"

using engine::Settings;

namespace {

struct SettingsTest : TempDir {
  std::vector<std::string> set_vars;
  // Hides the global function of the same name inside the fixture, so the real one has to be
  // called with a leading ::.
  void setenv(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    set_vars.push_back(name);
  }
  void TearDown() override {
    for (auto& v : set_vars) ::unsetenv(v.c_str());
    TempDir::TearDown();
  }
  void write(const std::filesystem::path& p, const std::string& text) {
    // An ofstream does not create missing folders, and the temporary folder starts out empty.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
};

}  // namespace

TEST_F(SettingsTest, EnvironmentOverFileOverDefault) {
  write(dir / "data" / "settings.json",
        R"({"channel": "Android", "cos_region": "ap-guangzhou", "cos_credential_lifetime_sec": 600})");
  setenv("CADENZA_COS_REGION", "eu-frankfurt");
  Settings s = Settings::load_default(dir / "data", dir / "bin");
  EXPECT_EQ(s.get_string("channel"), "Android") << "file over default";
  EXPECT_EQ(s.get_string("cos_region"), "eu-frankfurt") << "environment over file";
  EXPECT_EQ(s.get_int("cos_credential_lifetime_sec"), 600);
  EXPECT_EQ(s.get_string("analytics"), "NoAnalytics") << "documented default";
  EXPECT_EQ(s.get_string("unknown_key", "fallback"), "fallback");
  // Set after loading and still effective, so the environment is consulted at each read and not
  // copied at load time.
  setenv("CADENZA_ANALYTICS", "GravityEngine");
  EXPECT_EQ(s.get_string("analytics"), "GravityEngine");
}

TEST_F(SettingsTest, DataFolderFileWinsOverFileBesideBinary) {
  write(dir / "bin" / "settings.json", R"({"channel": "Ios", "cos_bucket": "b1"})");
  // The data folder has no settings file yet, so the one beside the binary is used.
  Settings only_bin = Settings::load_default(dir / "data", dir / "bin");
  EXPECT_EQ(only_bin.get_string("channel"), "Ios");
  write(dir / "data" / "settings.json", R"({"channel": "WeiXin"})");
  Settings s = Settings::load_default(dir / "data", dir / "bin");
  EXPECT_EQ(s.get_string("channel"), "WeiXin");
  EXPECT_EQ(s.get_string("cos_bucket"), "") << "one file is read, not merged";
  EXPECT_EQ(s.source(), dir / "data" / "settings.json");
}

TEST_F(SettingsTest, MalformedFileIsIgnoredWithALog) {
  // The exponent is far beyond the range of a double, so parsing fails although the text is shaped
  // like JSON. No other file exists here, which leaves the built-in default.
  write(dir / "data" / "settings.json", "{\"channel\": 4e3333333352}");
  EXPECT_EQ(Settings::load_default(dir / "data", dir / "nowhere").get_string("channel"), "NoAd")
      << "a number too large for JSON is a malformed file, not a crash";
  write(dir / "data" / "settings.json", "{ not json");
  write(dir / "bin" / "settings.json", R"({"channel": "TiKTok"})");
  Settings s = Settings::load_default(dir / "data", dir / "bin");
  // A malformed file is skipped and the search goes on to the next folder, instead of stopping at
  // the defaults.
  EXPECT_EQ(s.get_string("channel"), "TiKTok");
  EXPECT_NE(logged().find("not a JSON object"), std::string::npos);
}

TEST_F(SettingsTest, TypedReadsParseOrFallBack) {
  Settings s;
  // "Yes" shows that capitals are accepted. "0" is a real false that beats the default of true,
  // while "maybe" cannot be parsed and yields the default.
  s.set("flag_yes", "Yes");
  s.set("flag_zero", "0");
  s.set("flag_bad", "maybe");
  s.set("n_bad", "12abc");
  s.set("n", "-40");
  EXPECT_TRUE(s.get_bool("flag_yes"));
  EXPECT_FALSE(s.get_bool("flag_zero", true));
  EXPECT_TRUE(s.get_bool("flag_bad", true));
  // The whole text must be a number: "12abc" gives the default 7, not 12.
  EXPECT_EQ(s.get_int("n_bad", 7), 7);
  EXPECT_EQ(s.get_int("n"), -40);
  // With nothing set and no default passed, the built-in default is used, not zero.
  EXPECT_EQ(s.get_int("cos_credential_lifetime_sec"), 1800);
}

TEST_F(SettingsTest, SecretsAreNeverLoggedOrDescribed) {
  setenv("CADENZA_COS_SECRET_KEY", "TOPSECRET-value-123");
  Settings s;
  s.set("cos_secret_key", "file-secret");  // environment wins
  s.set("cos_secret_id", "not-a-number-SECRETID");
  EXPECT_EQ(s.get_string("cos_secret_key"), "TOPSECRET-value-123");
  // Reading this as a number fails on purpose, since a parse failure is a likely place for a value
  // to slip into the log. The log is searched for it below.
  EXPECT_EQ(s.get_int("cos_secret_id", 1), 1);
  std::string text = s.describe();
  // Secrets are described only by whether they are set.
  EXPECT_NE(text.find("cos_secret_key=(set)"), std::string::npos) << text;
  EXPECT_NE(text.find("prefs_secret=(not set)"), std::string::npos) << text;
  EXPECT_EQ(text.find("TOPSECRET"), std::string::npos);
  EXPECT_EQ(logged().find("SECRETID"), std::string::npos) << logged();
  EXPECT_EQ(engine::setting_env_name("cos_secret_key"), "CADENZA_COS_SECRET_KEY");
}
