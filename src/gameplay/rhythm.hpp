#pragma once
// One note-chart entry.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cadenza {

// Entry kinds (`pressKey`), compared case-sensitively.
namespace rhythm_kind {
inline constexpr std::string_view light = "light";      // one short tile
inline constexpr std::string_view heavy = "heavy";      // two short tiles at one moment
inline constexpr std::string_view SPheavy = "SPheavy";  // heavy; the first switches the colour
inline constexpr std::string_view tag01 = "tag01";      // long tile start
inline constexpr std::string_view tag02 = "tag02";      // long tile end
inline constexpr std::string_view tag03 = "tag03";      // double long tile start
inline constexpr std::string_view tag04 = "tag04";      // double long tile end
inline constexpr std::string_view startHigh = "startHigh";
inline constexpr std::string_view endHigh = "endHigh";
}  // namespace rhythm_kind

struct Rhythm {
  float time = 0.0f;      // ms on the play timeline: chart time + 2000 ms lead-in
  std::string pressKey;   // entry kind, empty for "no kind"
  std::int32_t index = 0;  // carried from the chart; no play logic reads it
  std::int32_t style = 0;  // carried from the chart; no play logic reads it
  std::array<float, 3> pos{};  // position slot, left at zero

  Rhythm() = default;
  Rhythm(float time_ms, std::string kind, std::int32_t index_value, std::int32_t style_value,
         std::array<float, 3> position)
      : time(time_ms),
        pressKey(std::move(kind)),
        index(index_value),
        style(style_value),
        pos(position) {}

  bool is(std::string_view kind) const { return pressKey == kind; }
  friend bool operator==(const Rhythm&, const Rhythm&) = default;
};

}  // namespace cadenza
