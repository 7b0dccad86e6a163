#pragma once
// One note-chart entry.
#include <array>
#include <cstdint>
#include <string_view>

namespace cadenza {

// Entry kinds (`pressKey`). A chart names them by text, compared case-sensitively; `none` is the
// kind of an empty entry, `other` any text that names no kind (charts have none).
enum class RhythmKind : std::uint8_t {
  none,
  light,      // one short tile
  heavy,      // two short tiles at one moment
  SPheavy,    // heavy; the first switches the colour
  tag01,      // long tile start
  tag02,      // long tile end
  tag03,      // double long tile start
  tag04,      // double long tile end
  startHigh,  // climax on
  endHigh,    // climax off
  other,
};
namespace rhythm_kind {
using enum RhythmKind;
}  // namespace rhythm_kind

// The chart text of a kind ("" for none, "other" for other), and the kind a chart text names.
std::string_view RhythmKindText(RhythmKind kind);
RhythmKind RhythmKindOf(std::string_view text);

struct Rhythm {
  float time = 0.0f;                       // ms on the play timeline: chart time + 2000 ms lead-in
  RhythmKind pressKey = RhythmKind::none;  // entry kind
  std::int32_t index = 0;                  // carried from the chart; no play logic reads it
  std::int32_t style = 0;                  // carried from the chart; no play logic reads it
  std::array<float, 3> pos{};              // position slot, left at zero

  Rhythm() = default;
  Rhythm(float time_ms, RhythmKind kind, std::int32_t index_value, std::int32_t style_value,
         std::array<float, 3> position)
      : time(time_ms), pressKey(kind), index(index_value), style(style_value), pos(position) {}
  // The kind by its chart text.
  Rhythm(float time_ms, std::string_view kind, std::int32_t index_value, std::int32_t style_value,
         std::array<float, 3> position)
      : Rhythm(time_ms, RhythmKindOf(kind), index_value, style_value, position) {}

  bool is(RhythmKind kind) const { return pressKey == kind; }
  friend bool operator==(const Rhythm&, const Rhythm&) = default;
};

}  // namespace cadenza
