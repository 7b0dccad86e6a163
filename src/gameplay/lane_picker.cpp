/*
 * Walks a lane index from tile to tile: CalculatePos returns the point for this tile and stores
 * the lane for the next call. calculatingRaceline must fill the points first, and ResetAfterCoins
 * puts the walk back on lane 2 with coin mode off.
 */
#include "src/gameplay/lane_picker.hpp"

#include <spdlog/spdlog.h>

#include "src/core/static_utlis.hpp"

namespace cadenza {

LanePicker::LanePicker() : LanePicker(UniformSource{}) {}

LanePicker::LanePicker(UniformSource uniform) : uniform_(std::move(uniform)) {
  // Calling an empty function would throw in CalculatePos, so the default generator takes its
  // place.
  if (!uniform_) uniform_ = [](float lo, float hi) { return StaticUtlis::RandomRange(lo, hi); };
}

void LanePicker::calculatingRaceline(float fieldWidth, float height, float sliderWidth) {
  const float a = fieldWidth * 0.125f;
  initialx = a;
  const float y = height * 0.5f + sliderWidth;
  raceLine.clear();
  for (float k : {-3.0f, -1.0f, 1.0f, 3.0f}) raceLine.push_back(LanePoint{k * a, y, 0.0f});
}

LanePoint LanePicker::CalculatePos(bool if_double, bool /*if_NeedToBeSide*/) {
  // An out-of-range lane (state set from outside) is brought back before it is used as an index.
  if (raceLineIndex < 0 || raceLineIndex > 3) raceLineIndex = ((raceLineIndex % 4) + 4) % 4;
  const int L = raceLineIndex;
  int lane = L;  // lane of this tile
  int next = L;

  if (posSwitch) {
    lastIndex = L;
    // From lane 3 this gives 5, which the wrap below turns into 0.
    next = L == 2 ? 1 : L + 2;
  } else if (if_double) {
    // State 3 puts this tile in lane 1 and leaves 3 for the next call.
    if (L >= 2) lane = L - 2;
    next = lane + 2;
    switchLessRL = 0;
    switchLessLR = 0;
  } else {
    switch (L) {
      case 0:
        switchLessRL = switchLessLR = 0;
        next = 1;
        break;
      case 3:
        switchLessRL = switchLessLR = 0;
        next = 2;
        break;
      case 1:
        // A third of the range is negative: lane 0 one time in three, otherwise lane 2.
        next = uniform_(-0.5f, 1.0f) < 0.0f ? 0 : 2;
        break;
      default:
        next = uniform_(-1.0f, 0.5f) < 0.0f ? 1 : 3;
        break;
    }
    switchLessRL = next == L + 1 ? switchLessRL + 1 : 0;
    switchLessLR = next == L - 1 ? switchLessLR + 1 : 0;
    // After lanes 0, 1, 2 the count is 2; a draw of 3 raises it to 3, so the walk turns back to 1.
    if (switchLessRL >= 3 && next == L + 1) {
      next = L - 1;
      switchLessRL = 0;
    }
    if (switchLessLR >= 3 && next == L - 1) {
      next = L + 1;
      switchLessLR = 0;
    }
    lastIndex = L;
  }

  if (next >= 4) next = 0;
  if (next < 0) next = 3;
  raceLineIndex = next;

  if (raceLine.size() < 4) {
    spdlog::error("CalculatePos before calculatingRaceline");
    return LanePoint{};
  }
  return raceLine[static_cast<std::size_t>(lane)];
}

void LanePicker::ResetAfterCoins() {
  raceLineIndex = 2;
  lastIndex = 0;
  switchLessRL = 0;
  switchLessLR = 0;
  posSwitch = false;
}

}  // namespace cadenza
