// The desktop player's settings on a real preference store in a temporary folder.
#include "src/core/player_settings.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/pref_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

// The members are declared in the order they need each other: the store lives in the folder and
// the settings work on the store. Destruction runs in reverse, so the store is closed before its
// folder goes.
class PlayerSettingsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open(dir / "prefs.db");
  PlayerSettings settings{*prefs};

  // Every setting as `get` prints it, to show a refused write changed nothing.
  std::vector<std::string> snapshot() const {
    std::vector<std::string> all;
    // Dereferenced without a check because get has a value for each listed key; it is empty only
    // for an unknown name such as "volume".
    for (const auto& k : PlayerSettings::keys()) all.push_back(*settings.get(k.name));
    return all;
  }
};

TEST_F(PlayerSettingsTest, FreshStoreReadsTheDefaults) {
  EXPECT_EQ(settings.music_volume(), 100);
  EXPECT_EQ(settings.effects_volume(), 100);
  EXPECT_EQ(settings.audio_offset_ms(), 0);
  EXPECT_EQ(settings.visual_offset_ms(), 0);
  EXPECT_EQ(settings.lane_keys(), (PlayerSettings::LaneKeys{"D", "F", "J", "K"}));
  EXPECT_FALSE(settings.fullscreen());
  EXPECT_EQ(settings.fps_cap(), 0);
  // Placement has no default value: the optional stays empty until one is stored.
  EXPECT_FALSE(settings.window_placement());
}

// A value that set must take, with the normalized text that get returns for it.
struct Accepted {
  const char* key;
  const char* value;
  const char* stored;  // as get() prints it afterwards
};

TEST_F(PlayerSettingsTest, AcceptedValuesAreStoredAndSurviveReopening) {
  // Input is normalized before it is stored: blanks around numbers and key names are dropped, a
  // plus sign goes, letters in key names become upper case and booleans lower case. Row order
  // matters, because the last row for a key is what the reopened store must hold: audio_offset_ms
  // takes -300 and then +300, so 300 is expected below.
  const Accepted cases[] = {
      {"music_volume", "0", "0"},           {"music_volume", "100", "100"},
      {"effects_volume", " 35 ", "35"},     {"audio_offset_ms", "-300", "-300"},
      {"audio_offset_ms", "+300", "300"},   {"visual_offset_ms", "-17", "-17"},
      {"lane_keys", "a, s ,k,l", "A,S,K,L"}, {"lane_keys", "1,2,;,/", "1,2,;,/"},
      {"fullscreen", "true", "true"},       {"fullscreen", "FALSE", "false"},
      {"fps_cap", "0", "0"},                {"fps_cap", "30", "30"},
      {"fps_cap", "1000", "1000"},
  };
  for (const auto& c : cases) {
    // An empty string means success; a refusal returns its message instead.
    EXPECT_EQ(settings.set(c.key, c.value), "") << c.key << " = " << c.value;
    EXPECT_EQ(settings.get(c.key), c.stored) << c.key << " = " << c.value;
  }
  // Closes the store before the same file is opened again, so the values must come from disk. The
  // fixture's settings object was built on the closed store and must not be used from here on.
  prefs.reset();
  prefs = engine::PrefStore::open(dir / "prefs.db");
  PlayerSettings reopened(*prefs);
  EXPECT_EQ(reopened.get("fps_cap"), "1000");
  EXPECT_EQ(reopened.get("lane_keys"), "1,2,;,/");
  EXPECT_EQ(reopened.audio_offset_ms(), 300);
}

// A value that set must refuse, with a fragment its message has to contain.
struct Refused {
  const char* key;
  const char* value;
  const char* says;  // part of the message: what is allowed, or what is wrong
};

TEST_F(PlayerSettingsTest, RefusedValuesSayWhatIsAllowedAndChangeNothing) {
  // Two settings start away from their defaults, so a refusal that fell back to the default would
  // show up as a change.
  ASSERT_EQ(settings.set("audio_offset_ms", "25"), "");
  ASSERT_EQ(settings.set("lane_keys", "Q,W,E,R"), "");
  // Number rows sit just outside a limit, such as 101 for 0 to 100, or are not whole numbers. The
  // eleven-digit offset does not fit 32 bits and gets its own message. For fps_cap, 0 is allowed
  // but 1 to 29 are not. Lane keys are compared after upper-casing, so D,F,d,K binds D twice.
  const Refused cases[] = {
      {"music_volume", "101", "from 0 to 100"},
      {"effects_volume", "-1", "from 0 to 100"},
      {"music_volume", "50%", "not an integer"},
      {"audio_offset_ms", "301", "from -300 to 300"},
      {"visual_offset_ms", "-301", "from -300 to 300"},
      {"visual_offset_ms", "", "not an integer"},
      {"audio_offset_ms", "99999999999", "out of range"},
      {"fps_cap", "29", "30 to 1000"},
      {"fps_cap", "1001", "30 to 1000"},
      {"fps_cap", "60.5", "not an integer"},
      {"fullscreen", "1", "true or false"},
      {"fullscreen", "yes", "true or false"},
      {"lane_keys", "D,F,J", "fewer than four"},
      {"lane_keys", "D,F,J,K,L", "more than four"},
      {"lane_keys", "D,F,d,K", "binds D to lanes 1 and 3"},
      {"lane_keys", "D,F,Escape,K", "'Escape', which cannot be a lane key"},
      {"lane_keys", "D,,J,K", "'', which cannot be a lane key"},
      {"volume", "50", "known settings: music_volume effects_volume"},
  };
  const auto before = snapshot();
  for (const auto& c : cases) {
    const std::string msg = settings.set(c.key, c.value);
    EXPECT_NE(msg.find(c.says), std::string::npos) << c.key << " = '" << c.value << "' gave: " << msg;
    // Compares all settings, not just the named one, so a write that landed on another key is
    // caught too.
    EXPECT_EQ(snapshot(), before) << c.key << " = '" << c.value << "' changed a setting";
  }
  EXPECT_FALSE(settings.get("volume"));
}

TEST_F(PlayerSettingsTest, RebindingOneLaneRefusesAKeyAnotherLaneHas) {
  EXPECT_EQ(settings.set_lane_key(0, "s"), "");
  EXPECT_EQ(settings.lane_keys(), (PlayerSettings::LaneKeys{"S", "F", "J", "K"}));
  // The call counts lanes from 0 and the message from 1: index 3 is lane 4, and F already sits at
  // index 1, which is lane 2.
  const std::string conflict = settings.set_lane_key(3, "F");
  EXPECT_NE(conflict.find("binds F to lanes 2 and 4"), std::string::npos) << conflict;
  EXPECT_EQ(settings.lane_keys(), (PlayerSettings::LaneKeys{"S", "F", "J", "K"}));
  EXPECT_EQ(settings.reset_lane_keys(), "");
  EXPECT_EQ(settings.get("lane_keys"), "D,F,J,K");
}

TEST_F(PlayerSettingsTest, OutOfRangeStoredValuesReadAsDefaults) {
  // As an older build or a hand edit could leave them.
  prefs->set_int("music_volume", 250);
  prefs->set_int("fps_cap", 12);
  prefs->set_int("audio_offset_ms", -1000);
  // Writing to the store directly bypasses the checks in set, so the getters have to check again
  // when reading. A duplicate key spoils the whole binding, and all four lanes read as the
  // default.
  prefs->set_string("lane_keys", "D,D,J,K");
  EXPECT_EQ(settings.music_volume(), 100);
  EXPECT_EQ(settings.fps_cap(), 0);
  EXPECT_EQ(settings.audio_offset_ms(), 0);
  EXPECT_EQ(settings.get("lane_keys"), "D,F,J,K");
}

TEST_F(PlayerSettingsTest, ListenersHearEachStoredChangeOnly) {
  std::vector<std::string> heard;
  // The listener gets the name of the setting and not its value. Rebinding one lane is reported as
  // lane_keys, and the refused 400 and D,D,D,D are not reported.
  settings.changed.add([&](std::string_view key) { heard.emplace_back(key); });
  settings.set_music_volume(40);
  settings.set_music_volume(400);
  settings.set("lane_keys", "D,D,D,D");
  settings.set_lane_key(1, "G");
  EXPECT_EQ(heard, (std::vector<std::string>{"music_volume", "lane_keys"}));
}

TEST_F(PlayerSettingsTest, WindowPlacementRoundTrips) {
  // A negative position is legitimate, as on a monitor left of the main one, and must come back
  // unchanged.
  settings.set_window_placement({-20, 40, 900, 600});
  auto p = settings.window_placement();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, -20);
  EXPECT_EQ(p->y, 40);
  EXPECT_EQ(p->width, 900);
  EXPECT_EQ(p->height, 600);
}

}  // namespace
}  // namespace cadenza
