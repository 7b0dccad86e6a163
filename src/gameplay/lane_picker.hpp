#pragma once
// The four lane points and the lane walk that chooses each tile's lane.
//
// Single tiles always move by one lane, lean towards the middle lanes and never make three
// one-lane steps in the same direction in a row; the two tiles of a pair land two lanes apart,
// in (0, 2) or (1, 3). In coin mode the lanes cycle 2, 1, 3, 0.
#include <functional>
#include <vector>


namespace cadenza {

struct LanePoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  friend bool operator==(const LanePoint&, const LanePoint&) = default;
};

class LanePicker {
 public:
  // Draws a float uniformly from [lo, hi]. The default draws from the game's generator
  // (StaticUtlis::RandomRange), which StaticUtlis::SeedRandom makes repeatable.
  using UniformSource = std::function<float(float lo, float hi)>;

  LanePicker();
  explicit LanePicker(UniformSource uniform);

  // Fills `raceLine` with the lane centres, measured from the tile field's centre:
  // x = −3a, −a, a, 3a with a = fieldWidth / 8, y = height / 2 + sliderWidth.
  void calculatingRaceline(float fieldWidth, float height, float sliderWidth);

  // The lane point for the tile being spawned; advances the lane state. `if_NeedToBeSide` is
  // accepted and not used.
  LanePoint CalculatePos(bool if_double, bool if_NeedToBeSide = false);

  // Lane picker reset after the coin rows are placed.
  void ResetAfterCoins();

  std::vector<LanePoint> raceLine;
  float initialx = 0.0f;
  int raceLineIndex = 2;  // lane of the next tile
  int lastIndex = -1;     // lane of the previous single tile
  int switchLessRL = 0;   // consecutive one-lane steps to the right
  int switchLessLR = 0;   // consecutive one-lane steps to the left
  bool posSwitch = false;  // coin mode

 private:
  UniformSource uniform_;
};

}  // namespace cadenza
