/*
 * Converts the analytics enumerations to their texts and back. Each table is indexed by the
 * enumerator's value, so one array serves both directions: name_of reads a slot and value_of
 * searches for the slot holding a text. The public functions only pair an enumeration with its
 * table.
 */
#include "src/ads/enum_dot.hpp"

#include <array>

namespace cadenza {
namespace {

// Position is meaning: entry i must be the name of the enumerator with value i. Inserting in the
// middle shifts every later name.
constexpr std::array<std::string_view, 13> kEnumDotEventNames = {
    "home",
    "shop",
    "install",
    "game_play",
    "revive",
    "game_result",
    "rating",
    "startAPP_loading",
    "game_play_loading",
    "AD_video_loading",
    "xa",
    "user_state",
    "new_songs",
};

// The declared size rejects surplus entries at compile time, but a missing one would leave an
// empty text at the end.
constexpr std::array<std::string_view, 28> kEnumDotItemNames = {
    "music_name",
    "action",
    "play_btn_click",
    "car_use_click",
    "car_unlock_adclick",
    "vibrate_switch",
    "sound_switch",
    "language_switch",
    "rate_us_action",
    "about_us_action",
    "music_number",
    "music_fps",
    "level_seat",
    "skin_window_action",
    "dead_seat_v2",
    "view_state",
    "level_time",
    "loading_time",
    "scenc",
    "game_performance",
    "fps_scope",
    "music_expend_unlock",
    "music_expend_played",
    "music_expend_done",
    "music_expend_undone",
    "rc_musiclist",
    "music_duration",
    "source",
};

// Some texts also occur among the events: "home" is 30 here and 0 there, so a text identifies a
// value only within its own table.
constexpr std::array<std::string_view, 57> kEnumDotDataNames = {
    "view_show",
    "shop_click",
    "install_click",
    "search_click",
    "reward_ad",
    "coins",
    "free_play",
    "home_click",
    "on",
    "off",
    "rate_click",
    "back_click",
    "skin_click",
    "reward_start",
    "reward_end",
    "skin_unlock_adclick",
    "skin_use_click",
    "review_adclick",
    "timeover",
    "win",
    "lose",
    "playnext_click",
    "return_click",
    "rating_click",
    "fast",
    "end",
    "loading_failed",
    "loading_start",
    "loading_ture",
    "loading_false",
    "home",
    "shop",
    "install",
    "game_play",
    "revive",
    "best",
    "high",
    "middle",
    "low",
    "less_than10",
    "fps_10_20",
    "fps_20_30",
    "fps_30_40",
    "fps_40_50",
    "fps_50_60",
    "More_than60",
    "qvdr_list_XX",
    "qvdr_list_defaultXX",
    "free_click",
    "musiclist_play",
    "musiclist_adclick",
    "musiclist_coins",
    "error",
    "twohealth_adclick",
    "game_over",
    "play_click",
    "close_click",
};

template <class E, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& t, E e) {
  // A negative value turns into a huge unsigned one, so the single upper-bound test below covers
  // both ends; anything outside gives an empty view.
  auto i = static_cast<std::size_t>(e);
  return i < N ? t[i] : std::string_view{};
}

// Linear, exact and case-sensitive. E appears only in the return type, so callers must name it,
// while N is deduced from the table.
template <class E, std::size_t N>
std::optional<E> value_of(const std::array<std::string_view, N>& t, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (t[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view ToString(EnumDotEvent e) { return name_of(kEnumDotEventNames, e); }
std::string_view ToString(EnumDotItem e) { return name_of(kEnumDotItemNames, e); }
std::string_view ToString(EnumDotData e) { return name_of(kEnumDotDataNames, e); }
std::optional<EnumDotEvent> EnumDotEventFromName(std::string_view n) { return value_of<EnumDotEvent>(kEnumDotEventNames, n); }
std::optional<EnumDotItem> EnumDotItemFromName(std::string_view n) { return value_of<EnumDotItem>(kEnumDotItemNames, n); }
std::optional<EnumDotData> EnumDotDataFromName(std::string_view n) { return value_of<EnumDotData>(kEnumDotDataNames, n); }

}  // namespace cadenza
