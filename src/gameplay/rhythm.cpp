#include "src/gameplay/rhythm.hpp"

namespace cadenza {

namespace {

struct KindText {
  RhythmKind kind;
  std::string_view text;
};
constexpr KindText kKindTexts[] = {
    {RhythmKind::none, ""},
    {RhythmKind::light, "light"},
    {RhythmKind::heavy, "heavy"},
    {RhythmKind::SPheavy, "SPheavy"},
    {RhythmKind::tag01, "tag01"},
    {RhythmKind::tag02, "tag02"},
    {RhythmKind::tag03, "tag03"},
    {RhythmKind::tag04, "tag04"},
    {RhythmKind::startHigh, "startHigh"},
    {RhythmKind::endHigh, "endHigh"},
    {RhythmKind::other, "other"},
};

}  // namespace

std::string_view RhythmKindText(RhythmKind kind) {
  for (const KindText& k : kKindTexts)
    if (k.kind == kind) return k.text;
  return "other";
}

RhythmKind RhythmKindOf(std::string_view text) {
  // From light to endHigh: the empty text and "other" name no kind a chart can hold.
  for (const KindText& k : kKindTexts)
    if (k.kind != RhythmKind::none && k.kind != RhythmKind::other && k.text == text) return k.kind;
  return RhythmKind::other;
}

}  // namespace cadenza
