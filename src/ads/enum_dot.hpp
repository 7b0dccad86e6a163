/*
 * Declares three separate sets of constants with conversions to and from text. Being enum classes,
 * they may share member names such as `home` and `revive` without clashing, and ToString picks the
 * right table by the argument's type. Values run from 0 without gaps because they serve as table
 * indexes.
 */
#pragma once
// The analytics vocabulary: event names, keys and values. The member name is what is sent, so
// each enumeration has one table (enum_dot.cpp) mapping members to their texts.
#include <optional>
#include <string_view>

namespace cadenza {

// Add new members at the end, together with a table entry at the same position and a higher count
// below.
enum class EnumDotEvent : int {
  home = 0,
  shop = 1,
  install = 2,
  game_play = 3,
  revive = 4,
  game_result = 5,
  rating = 6,
  startAPP_loading = 7,
  game_play_loading = 8,
  AD_video_loading = 9,
  xa = 10,
  user_state = 11,
  new_songs = 12,
};

// The spelling of each member is repeated in its table, so a rename has to be made in both places.
enum class EnumDotItem : int {
  music_name = 0,
  action = 1,
  play_btn_click = 2,
  car_use_click = 3,
  car_unlock_adclick = 4,
  vibrate_switch = 5,
  sound_switch = 6,
  language_switch = 7,
  rate_us_action = 8,
  about_us_action = 9,
  music_number = 10,
  music_fps = 11,
  level_seat = 12,
  skin_window_action = 13,
  dead_seat_v2 = 14,
  view_state = 15,
  level_time = 16,
  loading_time = 17,
  scenc = 18,
  game_performance = 19,
  fps_scope = 20,
  music_expend_unlock = 21,
  music_expend_played = 22,
  music_expend_done = 23,
  music_expend_undone = 24,
  rc_musiclist = 25,
  music_duration = 26,
  source = 27,
};

// Shares `home`, `shop`, `install`, `game_play` and `revive` with EnumDotEvent, under different
// numbers: `shop` is 31 here and 1 there. Don't cast between the two.
enum class EnumDotData : int {
  view_show = 0,
  shop_click = 1,
  install_click = 2,
  search_click = 3,
  reward_ad = 4,
  coins = 5,
  free_play = 6,
  home_click = 7,
  on = 8,
  off = 9,
  rate_click = 10,
  back_click = 11,
  skin_click = 12,
  reward_start = 13,
  reward_end = 14,
  skin_unlock_adclick = 15,
  skin_use_click = 16,
  review_adclick = 17,
  timeover = 18,
  win = 19,
  lose = 20,
  playnext_click = 21,
  return_click = 22,
  rating_click = 23,
  fast = 24,
  end = 25,
  loading_failed = 26,
  loading_start = 27,
  loading_ture = 28,
  loading_false = 29,
  home = 30,
  shop = 31,
  install = 32,
  game_play = 33,
  revive = 34,
  best = 35,
  high = 36,
  middle = 37,
  low = 38,
  less_than10 = 39,
  fps_10_20 = 40,
  fps_20_30 = 41,
  fps_30_40 = 42,
  fps_40_50 = 43,
  fps_50_60 = 44,
  More_than60 = 45,
  qvdr_list_XX = 46,
  qvdr_list_defaultXX = 47,
  free_click = 48,
  musiclist_play = 49,
  musiclist_adclick = 50,
  musiclist_coins = 51,
  error = 52,
  twohealth_adclick = 53,
  game_over = 54,
  play_click = 55,
  close_click = 56,
};

// Each count is the last value plus one, for example 56 + 1 = 57 for EnumDotData, and equals the
// size of its table.
inline constexpr int kEnumDotEventCount = 13;
inline constexpr int kEnumDotItemCount = 28;
inline constexpr int kEnumDotDataCount = 57;

// A value outside the enumeration, such as one cast from an int, gives an empty view.
std::string_view ToString(EnumDotEvent e);
std::string_view ToString(EnumDotItem e);
std::string_view ToString(EnumDotData e);
// nullopt when no member has exactly this text; case matters. For each declared member, converting
// to text and back gives the same member.
std::optional<EnumDotEvent> EnumDotEventFromName(std::string_view name);
std::optional<EnumDotItem> EnumDotItemFromName(std::string_view name);
std::optional<EnumDotData> EnumDotDataFromName(std::string_view name);

}  // namespace cadenza
