#pragma once
// TimingPanel: how the song just played was timed, on the results screen. Miss count, accuracy
// (a perfect counts 1, a great ½, a miss 0), the longest run of perfects, and the hit-error graph:
// one bar per bin of HitErrors (early on the left, late on the right, the tallest bar full
// height) with the mean, spread and early/late counts beneath. With enough taps to say, a button
// moves the player's visual offset by this play's mean error, so the next song's taps centre on
// the line. Elements are set by the scene builder; any may be null. Main thread only.
#include <array>
#include <cstdint>

#include "engine/core/component.hpp"
#include "src/gameplay/hit_errors.hpp"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

namespace cadenza {

class TimingPanel : public engine::Component {
 public:
  struct Counts {
    int32_t perfect = 0, great = 0, miss = 0, maxCombo = 0;
  };
  // Fewest taps whose mean error is worth acting on.
  static constexpr int32_t kMinTapsForOffset = 8;
  // Smaller mean errors are within what one play can tell apart from noise.
  static constexpr int kMinShift_ms = 3;

  engine::Text* MissCount = nullptr;
  engine::Text* Accuracy = nullptr;
  engine::Text* MaxCombo = nullptr;
  // Beneath the graph, each in the player's language: "mean +4", "spread 23", "early 9",
  // "late 12" (milliseconds, as the graph's axis says).
  engine::Text* Mean = nullptr;
  engine::Text* Spread = nullptr;
  engine::Text* EarlyCount = nullptr;
  engine::Text* LateCount = nullptr;
  std::array<engine::Image*, HitErrors::kBins> bars{};
  float barsHeight = 0.0f;          // layout units of the tallest bar
  engine::Node* applyButton = nullptr;
  engine::Text* applyLabel = nullptr;

  void Show(const HitErrors& errors, const Counts& counts);
  // Adds this play's mean error to the visual offset (kept within its range) and says so.
  void ApplyOffset();

  // Percent, one decimal; 0 with nothing judged.
  static float AccuracyPercent(const Counts& counts);
  // The offset change the play suggests, in whole milliseconds; 0 with too few taps or too small
  // a mean.
  static int SuggestedShift_ms(const HitErrors& errors);
  const HitErrors& Shown() const { return errors_; }

 private:
  HitErrors errors_;
};

}  // namespace cadenza
