// `cadenza settings get|set`, run as a real process on a temporary data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_cadenza.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

// Each test gets a new fixture and with it its own TempDir. dd() starts with a space so that it
// can be appended straight to a command.
class SettingsCommand : public ::testing::Test {
 protected:
  test::TempDir data;
  std::string dd() const { return " --data-dir " + data.path().string(); }
};

TEST_F(SettingsCommand, SetThenGetInAnotherProcess) {
  // The columns are name, value passed in and text expected back. They differ for lane_keys, which
  // goes in as lower case and is printed in upper case.
  const char* cases[][3] = {
      {"music_volume", "40", "40"},         {"effects_volume", "0", "0"},
      {"audio_offset_ms", "-20", "-20"},    {"visual_offset_ms", "12", "12"},
      {"lane_keys", "s,d,k,l", "S,D,K,L"},  {"fullscreen", "true", "true"},
      {"fps_cap", "144", "144"},
  };
  for (const auto& c : cases) {
    // Set and get are separate processes, so the value has to travel through the data folder.
    auto set = test::run_cadenza(std::string("settings set ") + c[0] + " " + c[1] + dd());
    EXPECT_EQ(set.status, 0) << c[0] << " " << c[1] << ": " << set.err;
    auto get = test::run_cadenza(std::string("settings get ") + c[0] + dd());
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, std::string(c[2]) + "\n") << c[0];
  }
}

TEST_F(SettingsCommand, RefusalsExitNonZeroSayingWhatIsAllowedAndChangeNothing) {
  // Stores a known value first, so that the check after the loop can show that neither refused
  // music_volume row replaced it.
  ASSERT_EQ(test::run_cadenza("settings set music_volume 70" + dd()).status, 0);
  // The third column is a fragment of the error text. The last row is refused for its unknown
  // name, the others for their value.
  const char* cases[][3] = {
      {"music_volume", "170", "an integer from 0 to 100"},
      {"music_volume", "loud", "an integer from 0 to 100"},
      {"fps_cap", "10", "0 (follow the display, vsync) or an integer from 30 to 1000"},
      {"lane_keys", "D,F,F,K", "four different keys"},
      {"fullscreen", "maybe", "true or false"},
      {"loudness", "3", "known settings"},
  };
  for (const auto& c : cases) {
    auto r = test::run_cadenza(std::string("settings set ") + c[0] + " " + c[1] + dd());
    EXPECT_NE(r.status, 0) << c[0] << " " << c[1];
    EXPECT_NE(r.err.find(c[2]), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(test::run_cadenza("settings get music_volume" + dd()).out, "70\n");
  EXPECT_NE(test::run_cadenza("settings get loudness" + dd()).status, 0);
}

TEST_F(SettingsCommand, AnUnusableDataFolderIsAnError) {
  // A regular file stands where the folder should be, so the command cannot keep its data there.
  const auto file = data.write("not-a-folder", "x");
  auto r = test::run_cadenza("settings set music_volume 10 --data-dir " + file.string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("not usable"), std::string::npos) << r.err;
}

TEST_F(SettingsCommand, WithoutASubcommandItStillPrintsTheDeploymentSettings) {
  auto r = test::run_cadenza("settings" + dd());
  EXPECT_EQ(r.status, 0) << r.err;
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(r.out.rfind("# source:", 0), 0u) << r.out;
}

}  // namespace
}  // namespace cadenza
