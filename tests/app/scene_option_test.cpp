// `cadenza --headless --scene NAME`, run as a real process: the start-up runs first (catalogue,
// tables, the language of LANGUAGE or LANG on a first start), then NAME opens instead of the
// hall or the first song; an unknown name is refused with the list of valid ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/storage.hpp"
#include "tests/support/run_cadenza.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

// Sets one environment variable for the scope and clears the other language variables, so the
// child sees only this one.
class LanguageEnvironment {
 public:
  LanguageEnvironment(const char* name, const char* value) {
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
    setenv(name, value, 1);
    name_ = name;
  }
  ~LanguageEnvironment() { unsetenv(name_); }

 private:
  const char* name_;
};

TEST(SceneOption, OpensTheSceneAfterStartUpInTheEnvironmentsLanguage) {
  struct Case {
    const char* scene;
    const char* variable;
    const char* value;
    const char* stored;  // the language the first start chose
  } cases[] = {{"MusicHall", "LANGUAGE", "th", "Thai"},
               {"Settlement", "LANG", "de_DE.UTF-8", "German"},
               {"MusicHall", "LANG", "ja_JP.UTF-8", "English"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.value);
    test::TempDir data;
    const auto shot = data / "shot.png";
    const LanguageEnvironment env(c.variable, c.value);
    // Ten seconds of frames: start-up takes one or two, more on a busy machine, whose loads
    // hold the headless frames back to real time.
    const auto r = test::run_cadenza(std::string("--headless --scene ") + c.scene + " --frames 600 --screenshot " +
                                     shot.string() + " --data-dir " + data.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The scenes in the order they opened: start-up first, then the one asked for.
    const auto root = r.err.find("scene \"GameRoot\"");
    const auto loading = r.err.find("scene \"LoadingHall\"");
    const auto target = r.err.find(std::string("scene \"") + c.scene + "\"");
    ASSERT_NE(root, std::string::npos) << r.err;
    ASSERT_NE(loading, std::string::npos) << r.err;
    ASSERT_NE(target, std::string::npos) << "the scene was not reached:\n" << r.err;
    EXPECT_LT(root, loading);
    EXPECT_LT(loading, target);
    EXPECT_EQ(r.err.find("scene \"MainGame\""), std::string::npos) << "a new player's first song is not played";
    engine::Storage::open(data.path());
    EXPECT_EQ(engine::Storage::secure().get_string("userLanguage"), c.stored);
    engine::Storage::close();
  }
}

TEST(SceneOption, AnUnknownNameIsRefusedWithTheValidOnes) {
  test::TempDir data;
  const auto r = test::run_cadenza("--headless --scene Hall --frames 5 --data-dir " + data.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no scene named 'Hall'"), std::string::npos) << r.err;
  for (const char* scene : {"GameRoot", "LoadingHall", "MusicHall", "LoadingGame", "MainGame", "Settlement"})
    EXPECT_NE(r.err.find(scene), std::string::npos) << scene << " is listed";
}

}  // namespace
}  // namespace cadenza
