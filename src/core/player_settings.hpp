#pragma once
// The desktop player's own settings, kept in the plain preference store of the data folder:
//
//   key                 stored as   allowed                         default
//   "music_volume"      integer     0..100 (percent)                100
//   "effects_volume"    integer     0..100 (percent)                100
//   "audio_offset_ms"   integer     -300..300 (ms, + = sound late)  0
//   "visual_offset_ms"  integer     -300..300 (ms, + = tiles late)  0
//   "lane_keys"         text        four distinct key names         "D,F,J,K"
//   "fullscreen"        integer     0 / 1                           0
//   "fps_cap"           integer     0 (vsync) or 30..1000           0
//
// Every write is validated first: a value out of range, of the wrong type, or (lane keys) naming
// one key twice or a key the game reserves is refused with a message saying what is allowed, and
// nothing is stored. A stored value that is out of range (an older build, a hand edit) reads as
// the default. Window placement is kept here as well but is not a player-editable setting.
//
// The same keys and texts serve `cadenza settings get|set` and the Settings panel, so the two
// can never disagree. Main thread only.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/ui/listeners.hpp"

namespace engine {
class PrefStore;
}

namespace cadenza {

class PlayerSettings {
 public:
  using LaneKeys = std::array<std::string, 4>;

  static constexpr int kMaxVolume = 100;
  static constexpr int kOffsetLimitMs = 300;
  static constexpr int kMinFpsCap = 30;
  static constexpr int kMaxFpsCap = 1000;

  // One editable setting: its key and what it accepts, in the words error messages use.
  struct Key {
    std::string_view name;
    std::string_view allowed;
  };
  static std::span<const Key> keys();

  // Where the window was when the game last closed (pixels; the size is the windowed size).
  struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  explicit PlayerSettings(engine::PrefStore& store);

  // Typed reads (stored value, or the default when absent or out of range).
  int music_volume() const;
  int effects_volume() const;
  int audio_offset_ms() const;
  int visual_offset_ms() const;
  LaneKeys lane_keys() const;
  bool fullscreen() const;
  int fps_cap() const;  // 0: follow the display's refresh (vsync)

  // Typed writes. Each returns the refusal message, or an empty text when the value was stored.
  std::string set_music_volume(int percent);
  std::string set_effects_volume(int percent);
  std::string set_audio_offset_ms(int ms);
  std::string set_visual_offset_ms(int ms);
  std::string set_lane_keys(const LaneKeys& keys);
  // Binds one lane, refusing a key another lane already has (the message names that lane).
  std::string set_lane_key(int lane, std::string_view key);
  std::string reset_lane_keys();
  std::string set_fullscreen(bool on);
  std::string set_fps_cap(int fps);

  // By key name, values as text (the command line). get() is nullopt for an unknown key.
  std::optional<std::string> get(std::string_view key) const;
  std::string set(std::string_view key, std::string_view value);

  // Not editable by the player: remembered by the window itself.
  std::optional<WindowPlacement> window_placement() const;
  void set_window_placement(const WindowPlacement& placement);

  // Called with the key after every stored change (volumes applied at once, keys rebound).
  engine::Listeners<std::string_view> changed;

  // Lane key names as the input layer names them ("D", "0", ";"); letters in upper case.
  // Nullopt for a name that cannot be a lane key.
  static std::optional<std::string> NormaliseLaneKey(std::string_view name);
  static std::string FormatLaneKeys(const LaneKeys& keys);

 private:
  int get_int_in(std::string_view key, int def, int lo, int hi) const;
  std::string store_int(std::string_view key, int value);

  engine::PrefStore& store_;
};

}  // namespace cadenza
