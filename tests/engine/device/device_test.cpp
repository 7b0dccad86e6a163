/*
 * Checks what the device layer reports about its surroundings: the language name, an installation
 * id kept on disk, the safe area, network reachability and vibration counts. Inputs are mostly
 * supplied by the test, as locale strings, a lookup function in place of the real environment, or
 * setters and overrides, so that results don't depend on the host. The id tests work on real files
 * and create fresh objects or repeat the call to show that the id comes back from storage.
 */
#include "engine/device/device.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch folder named after the process id and the running test, so parallel test processes
// don't collide. Two instances in one test resolve to the same path, and the second empties it on
// construction.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("cadenza_device_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// The encoding and modifier after "." or "@" don't affect the name, and the region matters only
// for Chinese: CN, SG and Hans give the simplified form, TW, HK and Hant the traditional one, and
// a bare "zh" stays plain "Chinese". Both "_" and "-" separate the parts.
TEST(DeviceLanguage, LocaleNamesMapToEnglishLanguageNames) {
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {
      {"en_US.UTF-8", "English"},      {"en_GB", "English"},
      {"zh_CN.UTF-8", "ChineseSimplified"}, {"zh_SG", "ChineseSimplified"},
      {"zh-Hans", "ChineseSimplified"}, {"zh_TW.UTF-8", "ChineseTraditional"},
      {"zh_HK", "ChineseTraditional"}, {"zh-Hant-TW", "ChineseTraditional"},
      {"zh", "Chinese"},               {"pt_BR.UTF-8", "Portuguese"},
      {"pt_PT", "Portuguese"},         {"es_ES.UTF-8", "Spanish"},
      {"vi_VN", "Vietnamese"},         {"de_DE.UTF-8@euro", "German"},
      {"it_IT", "Italian"},            {"fr_CA.UTF-8", "French"},
      {"tr_TR.UTF-8", "Turkish"},      {"th_TH.UTF-8", "Thai"},
      {"ru_RU.KOI8-R", "Russian"},     {"ja_JP.UTF-8", "Japanese"},
      {"ko_KR", "Korean"},             {"C", "Unknown"},
      {"C.UTF-8", "Unknown"},          {"POSIX", "Unknown"},
      {"", "Unknown"},                 {"xx_YY", "Unknown"},
      {"EN_us", "English"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::Device::language_name_from_locale(c.locale), c.name) << "locale '" << c.locale << "'";
}

// LANGUAGE may hold a list, and "ru:en" yields its first entry. Unlike the other variables it is
// also tried when a locale is set, and takes precedence if it names a known language.
TEST(DeviceLanguage, EnvironmentOrderIsLanguageThenLcAllThenLcMessagesThenLang) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* name;
  } cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "German"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "French"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "th_TH.UTF-8"}}, "Thai"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ru:en"}}, "Russian"},
      // An empty or unknown LANGUAGE falls through to the locale.
      {{{"LANG", "vi_VN.UTF-8"}, {"LANGUAGE", ""}}, "Vietnamese"},
      {{{"LC_ALL", "zh_CN.UTF-8"}, {"LANGUAGE", "xx"}}, "ChineseSimplified"},
      {{}, "Unknown"},
  };
  for (const auto& c : cases) {
    auto name = engine::Device::language_name_from_env([&](const char* k) -> const char* {
      auto it = c.env.find(k);
      // Mirrors getenv: null means unset, while a variable that is set but empty gives "". The
      // pointer stays valid because the map outlives the call.
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(name, c.name);
  }
}

TEST(DeviceLanguage, OverrideWinsOverEnvironment) {
  engine::Device d;
  d.set_language_override("Turkish");
  EXPECT_EQ(d.language_name(), "Turkish");
  d.clear_language_override();
  // The host's language is unknown to the test, so the expected value is computed from the same
  // environment.
  EXPECT_EQ(d.language_name(), engine::Device::language_name_from_env([](const char* k) { return std::getenv(k); }));
}

TEST(DeviceId, StableAcrossCallsAndRestartsAndStoredInDataFolder) {
  TempDir dir;
  std::string first;
  {
    // The scope ends this Device before the next one is made, so the second can't answer from the
    // first one's memory.
    engine::Device d;
    d.set_data_dir(dir.path);
    first = d.device_id();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(d.device_id(), first);
  }
  // A new process sees the file, not a new random id.
  engine::Device again;
  again.set_data_dir(dir.path);
  EXPECT_EQ(again.device_id(), first);
  std::ifstream in(dir.path / "device_id");
  std::string stored;
  std::getline(in, stored);
  EXPECT_EQ(stored, first);
  EXPECT_FALSE(fs::exists(dir.path / "device_id.tmp"));
}

TEST(DeviceId, DifferentInstallationsGetDifferentIds) {
  TempDir a;
  TempDir b;
  // Both TempDir objects share one path, so the subfolder is what makes this a second
  // installation.
  fs::create_directories(b.path / "other");
  EXPECT_NE(engine::load_or_create_device_id(a.path), engine::load_or_create_device_id(b.path / "other"));
}

TEST(DeviceId, MalformedFileIsReplacedWithAFreshValidId) {
  TempDir dir;
  { std::ofstream(dir.path / "device_id") << "not-an-id"; }
  // The writing stream was closed at the end of its block, so the bad text is already on disk when
  // this reads it.
  auto id = engine::load_or_create_device_id(dir.path);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_NE(id, "not-an-id");
  // The replacement was written back: a second load returns the same id instead of making another.
  EXPECT_EQ(engine::load_or_create_device_id(dir.path), id);
}

TEST(DeviceScreen, SafeAreaIsFullScreenUntilSet) {
  engine::Device d;
  d.set_screen_size(1080, 2340);
  EXPECT_EQ(d.safe_area(), (engine::ScreenRect{0, 0, 1080, 2340}));
  d.set_safe_area({0, 60, 1080, 2200});
  EXPECT_EQ(d.safe_area(), (engine::ScreenRect{0, 60, 1080, 2200}));
  d.clear_safe_area();
  d.set_screen_size(720, 1600);
  // Once cleared, the safe area follows the current screen size, so it shows 720 by 1600 and not
  // the size in force when it was set.
  EXPECT_EQ(d.safe_area(), (engine::ScreenRect{0, 0, 720, 1600}));
}

TEST(DeviceReachability, OverrideTextsAndOverrideWins) {
  using R = engine::NetworkReachability;
  EXPECT_EQ(engine::Device::parse_reachability("none"), R::NotReachable);
  EXPECT_EQ(engine::Device::parse_reachability("LAN"), R::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(engine::Device::parse_reachability("carrier"), R::ReachableViaCarrierDataNetwork);
  // Unknown text gives no value at all, so a caller can tell it from a real "not reachable".
  EXPECT_EQ(engine::Device::parse_reachability("maybe"), std::nullopt);
  engine::Device d;
  d.set_reachability_override(R::NotReachable);
  EXPECT_EQ(d.internet_reachability(), R::NotReachable);
  d.set_reachability_override(R::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(d.internet_reachability(), R::ReachableViaCarrierDataNetwork);
}

TEST(DeviceHaptics, VibrationsAreCountedByKind) {
  engine::Device d;
  d.vibrate();
  d.vibrate();
  d.vibrate_failure();
  // Stays at 2, not 3: a failure vibration has its own counter and doesn't add to this one.
  EXPECT_EQ(d.vibrations(), 2);
  EXPECT_EQ(d.failure_vibrations(), 1);
}

}  // namespace
