/*
 * Reads and writes the player's settings in the preference store, as typed values or as text.
 * set() parses text and hands it to the typed setters, so both routes meet the same checks. Those
 * setters validate, then store, then invoke changed, and return empty text on success. Typed reads
 * check again and fall back to a default, since the store may hold a value no setter wrote.
 */
#include "src/core/player_settings.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <variant>

#include "engine/storage/pref_store.hpp"

namespace cadenza {

namespace {

constexpr std::string_view kMusicVolume = "music_volume";
constexpr std::string_view kEffectsVolume = "effects_volume";
constexpr std::string_view kAudioOffset = "audio_offset_ms";
constexpr std::string_view kVisualOffset = "visual_offset_ms";
constexpr std::string_view kLaneKeys = "lane_keys";
constexpr std::string_view kFullscreen = "fullscreen";
constexpr std::string_view kFpsCap = "fps_cap";

// An empty allowed text is how set() recognises an unknown key, so a new entry needs a non-empty
// one, plus its own branch in get() and set(). This order is also the order in which the
// unknown-setting message lists the names.
constexpr PlayerSettings::Key kKeys[] = {
    {kMusicVolume, "an integer from 0 to 100"},
    {kEffectsVolume, "an integer from 0 to 100"},
    {kAudioOffset, "an integer from -300 to 300 (milliseconds)"},
    {kVisualOffset, "an integer from -300 to 300 (milliseconds)"},
    {kLaneKeys, "four different keys separated by commas, each a letter, a digit or one of ;',./[]-=` (e.g. D,F,J,K)"},
    {kFullscreen, "true or false"},
    {kFpsCap, "0 (follow the display, vsync) or an integer from 30 to 1000"},
};

const PlayerSettings::LaneKeys kDefaultLaneKeys{"D", "F", "J", "K"};
constexpr std::string_view kLaneKeyPunctuation = ";',./[]-=`";

// Window placement: remembered, not offered to the player.
constexpr std::string_view kWindowX = "window_x";
constexpr std::string_view kWindowY = "window_y";
constexpr std::string_view kWindowW = "window_width";
constexpr std::string_view kWindowH = "window_height";

std::string_view allowed_for(std::string_view key) {
  for (const auto& k : kKeys)
    if (k.name == key) return k.allowed;
  return {};
}

// Gives rejected values one message shape. A volume of 101 reads: music_volume: '101' is out of
// range; allowed: an integer from 0 to 100.
std::string refusal(std::string_view key, std::string_view value, std::string_view why) {
  std::string msg(key);
  msg += ": '";
  msg += value;
  msg += "' ";
  msg += why;
  msg += "; allowed: ";
  msg += allowed_for(key);
  return msg;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Accepts the whole trimmed text or nothing: '12ms' stops from_chars before the end and gives
// nullopt, as does a number too large for long long.
std::optional<long long> parse_int(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<bool> parse_bool(std::string_view text) {
  std::string lower(trim(text));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

// The keys upper-cased and checked (each a possible lane key, no key on two lanes), or the
// refusal text.
std::variant<PlayerSettings::LaneKeys, std::string> normalise_lane_keys(const PlayerSettings::LaneKeys& keys) {
  PlayerSettings::LaneKeys normal;
  const std::string all = PlayerSettings::FormatLaneKeys(keys);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto k = PlayerSettings::NormaliseLaneKey(keys[i]);
    if (!k) return refusal(kLaneKeys, all, "has '" + keys[i] + "', which cannot be a lane key");
    // Compares with names already upper-cased, so 'd' on lane 1 and 'D' on lane 2 clash. There i
    // is 1 and j is 0, and the message says lanes 1 and 2.
    for (std::size_t j = 0; j < i; ++j)
      if (normal[j] == *k)
        return refusal(kLaneKeys, all, "binds " + *k + " to lanes " + std::to_string(j + 1) + " and " + std::to_string(i + 1));
    normal[i] = std::move(*k);
  }
  return normal;
}

// "D,F,J,K" (spaces around names allowed) to four checked keys, or the refusal text.
std::variant<PlayerSettings::LaneKeys, std::string> parse_lane_keys(std::string_view text) {
  PlayerSettings::LaneKeys keys;
  std::size_t n = 0;
  // Each pass takes the text up to the next comma; the last piece has none, and substr with npos
  // takes all that is left. Empty text still yields one empty name, so it is refused as fewer than
  // four.
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    // Must come before the assignment below, since a fifth name would write past the array.
    if (n == keys.size()) return refusal(kLaneKeys, text, "names more than four keys");
    keys[n++] = std::string(trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (n != keys.size()) return refusal(kLaneKeys, text, "names fewer than four keys");
  return normalise_lane_keys(keys);
}

}  // namespace

std::span<const PlayerSettings::Key> PlayerSettings::keys() { return kKeys; }

PlayerSettings::PlayerSettings(engine::PrefStore& store) : store_(store) {}

std::optional<std::string> PlayerSettings::NormaliseLaneKey(std::string_view name) {
  // Exactly one byte and no trimming: ' D', 'Space' and letters that take two bytes in UTF-8 are
  // refused.
  if (name.size() != 1) return std::nullopt;
  const auto c = static_cast<unsigned char>(name.front());
  if (std::isalpha(c)) return std::string(1, static_cast<char>(std::toupper(c)));
  if (std::isdigit(c) || kLaneKeyPunctuation.find(static_cast<char>(c)) != std::string_view::npos)
    return std::string(name);
  return std::nullopt;
}

std::string PlayerSettings::FormatLaneKeys(const LaneKeys& keys) {
  std::string out;
  for (const auto& k : keys) {
    if (!out.empty()) out += ',';
    out += k;
  }
  return out;
}

// A missing key gives def without a warning. A value outside lo..hi also gives def but is not
// corrected in the store, so the warning returns on each read.
int PlayerSettings::get_int_in(std::string_view key, int def, int lo, int hi) const {
  if (!store_.has_key(key)) return def;
  const int v = store_.get_int(key, def);
  if (v < lo || v > hi) {
    spdlog::warn("stored {} = {} is outside {}..{}; using {}", key, v, lo, hi, def);
    return def;
  }
  return v;
}

// The write comes before the event, so a listener that reads the setting back gets the new value.
// A refused write raises no event.
std::string PlayerSettings::store_int(std::string_view key, int value) {
  if (!store_.set_int(key, value)) return std::string(key) + ": the preference store refused the write";
  changed.invoke(key);
  return {};
}

int PlayerSettings::music_volume() const { return get_int_in(kMusicVolume, kMaxVolume, 0, kMaxVolume); }
int PlayerSettings::effects_volume() const { return get_int_in(kEffectsVolume, kMaxVolume, 0, kMaxVolume); }
int PlayerSettings::audio_offset_ms() const { return get_int_in(kAudioOffset, 0, -kOffsetLimitMs, kOffsetLimitMs); }
int PlayerSettings::visual_offset_ms() const { return get_int_in(kVisualOffset, 0, -kOffsetLimitMs, kOffsetLimitMs); }
bool PlayerSettings::fullscreen() const { return get_int_in(kFullscreen, 0, 0, 1) == 1; }

int PlayerSettings::fps_cap() const {
  const int v = get_int_in(kFpsCap, 0, 0, kMaxFpsCap);
  // The range 0..1000 cannot leave out the gap between 0 and the minimum, so 1..29 is caught here:
  // a stored 20 reads as 0.
  return v != 0 && v < kMinFpsCap ? 0 : v;
}

PlayerSettings::LaneKeys PlayerSettings::lane_keys() const {
  const auto text = store_.find_string(kLaneKeys);
  if (!text) return kDefaultLaneKeys;
  // Stored text passes through the same parser as typed text, so 'd, f, j, k' in the store reads
  // as D, F, J and K.
  auto parsed = parse_lane_keys(*text);
  if (auto* keys = std::get_if<LaneKeys>(&parsed)) return *keys;
  spdlog::warn("stored lane_keys '{}' are not four distinct keys; using D,F,J,K", *text);
  return kDefaultLaneKeys;
}

namespace {
std::string range_check(std::string_view key, int value, int lo, int hi) {
  if (value >= lo && value <= hi) return {};
  return refusal(key, std::to_string(value), "is out of range");
}
}  // namespace

std::string PlayerSettings::set_music_volume(int percent) {
  if (auto e = range_check(kMusicVolume, percent, 0, kMaxVolume); !e.empty()) return e;
  return store_int(kMusicVolume, percent);
}

std::string PlayerSettings::set_effects_volume(int percent) {
  if (auto e = range_check(kEffectsVolume, percent, 0, kMaxVolume); !e.empty()) return e;
  return store_int(kEffectsVolume, percent);
}

std::string PlayerSettings::set_audio_offset_ms(int ms) {
  if (auto e = range_check(kAudioOffset, ms, -kOffsetLimitMs, kOffsetLimitMs); !e.empty()) return e;
  return store_int(kAudioOffset, ms);
}

std::string PlayerSettings::set_visual_offset_ms(int ms) {
  if (auto e = range_check(kVisualOffset, ms, -kOffsetLimitMs, kOffsetLimitMs); !e.empty()) return e;
  return store_int(kVisualOffset, ms);
}

std::string PlayerSettings::set_fullscreen(bool on) { return store_int(kFullscreen, on ? 1 : 0); }

std::string PlayerSettings::set_fps_cap(int fps) {
  // 0 lies outside the limits but is a choice of its own, so it is let through first.
  if (fps != 0 && (fps < kMinFpsCap || fps > kMaxFpsCap)) return refusal(kFpsCap, std::to_string(fps), "is out of range");
  return store_int(kFpsCap, fps);
}

std::string PlayerSettings::set_lane_keys(const LaneKeys& keys) {
  auto checked = normalise_lane_keys(keys);
  if (auto* error = std::get_if<std::string>(&checked)) return *error;
  // Stores the upper-cased copy, not the caller's. Listeners get one event for the whole set, even
  // when a single lane changed.
  if (!store_.set_string(kLaneKeys, FormatLaneKeys(std::get<LaneKeys>(checked))))
    return "lane_keys: the preference store refused the write";
  changed.invoke(kLaneKeys);
  return {};
}

std::string PlayerSettings::set_lane_key(int lane, std::string_view key) {
  // Lanes count from 0 here and from 1 in messages: lane 4 is answered with 'there is no lane 5'.
  if (lane < 0 || lane >= static_cast<int>(kDefaultLaneKeys.size())) return "lane_keys: there is no lane " + std::to_string(lane + 1);
  LaneKeys keys = lane_keys();
  keys[static_cast<std::size_t>(lane)] = std::string(key);
  // The whole set is checked again: with D,F,J,K stored, binding lane 0 to F is refused. Swapping
  // two lanes therefore needs one set_lane_keys call holding both changes.
  return set_lane_keys(keys);
}

std::string PlayerSettings::reset_lane_keys() { return set_lane_keys(kDefaultLaneKeys); }

// Goes through the typed reads, so an out-of-range stored value shows as its default, and
// fullscreen as true or false rather than 1 or 0.
std::optional<std::string> PlayerSettings::get(std::string_view key) const {
  if (key == kMusicVolume) return std::to_string(music_volume());
  if (key == kEffectsVolume) return std::to_string(effects_volume());
  if (key == kAudioOffset) return std::to_string(audio_offset_ms());
  if (key == kVisualOffset) return std::to_string(visual_offset_ms());
  if (key == kLaneKeys) return FormatLaneKeys(lane_keys());
  if (key == kFullscreen) return fullscreen() ? "true" : "false";
  if (key == kFpsCap) return std::to_string(fps_cap());
  return std::nullopt;
}

std::string PlayerSettings::set(std::string_view key, std::string_view value) {
  if (allowed_for(key).empty()) {
    std::string msg = "unknown setting '" + std::string(key) + "'; known settings:";
    for (const auto& k : kKeys) msg.append(" ").append(k.name);
    return msg;
  }
  if (key == kLaneKeys) {
    auto parsed = parse_lane_keys(value);
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
    return set_lane_keys(std::get<LaneKeys>(parsed));
  }
  if (key == kFullscreen) {
    auto on = parse_bool(value);
    return on ? set_fullscreen(*on) : refusal(key, value, "is not true or false");
  }
  auto number = parse_int(value);
  if (!number) return refusal(key, value, "is not an integer");
  // Checked before narrowing: 3000000000 fits long long but not int, and the cast would hand the
  // setters a different number.
  if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
    return refusal(key, value, "is out of range");
  const int n = static_cast<int>(*number);
  if (key == kMusicVolume) return set_music_volume(n);
  if (key == kEffectsVolume) return set_effects_volume(n);
  if (key == kAudioOffset) return set_audio_offset_ms(n);
  if (key == kVisualOffset) return set_visual_offset_ms(n);
  // Only fps_cap can reach this point, as unknown keys were refused at the top. A new integer
  // setting needs its own line above, or its value would land in the frame cap.
  return set_fps_cap(n);
}

std::optional<PlayerSettings::WindowPlacement> PlayerSettings::window_placement() const {
  if (!store_.has_key(kWindowW) || !store_.has_key(kWindowH)) return std::nullopt;
  WindowPlacement p{store_.get_int(kWindowX), store_.get_int(kWindowY), store_.get_int(kWindowW), store_.get_int(kWindowH)};
  // A size of zero or less counts as no placement. The position is not checked, so negative
  // coordinates are returned as stored.
  if (p.width <= 0 || p.height <= 0) return std::nullopt;
  return p;
}

// Takes the placement unchecked, leaving the size test to window_placement(), and does not invoke
// changed.
void PlayerSettings::set_window_placement(const WindowPlacement& p) {
  engine::PrefStore::Batch batch(store_);
  store_.set_int(kWindowX, p.x);
  store_.set_int(kWindowY, p.y);
  store_.set_int(kWindowW, p.width);
  store_.set_int(kWindowH, p.height);
}

}  // namespace cadenza
