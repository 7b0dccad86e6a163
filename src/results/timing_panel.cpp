/*
 * Turns one play's hit errors and rating counts into the panel's texts, bar heights and offset
 * button. Show keeps its own copy of the errors and ApplyOffset works from that copy, so Show has
 * to run before the button can have an effect. Both take the change from SuggestedShift_ms, so the
 * figure on the button is the one added to the setting.
 */
#include "src/results/timing_panel.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/storage/storage.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "src/core/player_settings.hpp"
#include "src/localisation/set_text_str.hpp"

namespace cadenza {

namespace {
// Milliseconds with their sign; the unit is in the labels' words.
std::string signed_ms(float ms) {
  // Rounding comes before the sign is chosen, so 0.4 reads "0" and not "+0"; negative values get
  // their minus from to_string.
  const int v = static_cast<int>(std::lround(ms));
  return (v > 0 ? "+" : "") + std::to_string(v);
}
}  // namespace

float TimingPanel::AccuracyPercent(const Counts& c) {
  const int32_t judged = c.perfect + c.great + c.miss;
  if (judged <= 0) return 0.0f;
  // With 2 perfect, 1 great and no miss this is 2.5 / 3 = 0.8333, which the next line rounds to
  // 83.3.
  const float v = (static_cast<float>(c.perfect) + 0.5f * static_cast<float>(c.great)) / static_cast<float>(judged);
  return std::round(v * 1000.0f) / 10.0f;
}

int TimingPanel::SuggestedShift_ms(const HitErrors& e) {
  if (e.Count() < kMinTapsForOffset) return 0;
  // The mean is rounded before the threshold test, so 2.5 becomes 3 and is offered, while 2.4
  // becomes 2 and yields 0.
  const int shift = static_cast<int>(std::lround(e.Mean_ms()));
  return std::abs(shift) < kMinShift_ms ? 0 : shift;
}

void TimingPanel::Show(const HitErrors& errors, const Counts& c) {
  errors_ = errors;
  if (MissCount) MissCount->text = std::to_string(c.miss);
  if (Accuracy) Accuracy->text = fmt::format("{:.1f}%", AccuracyPercent(c));
  if (MaxCombo) MaxCombo->text = std::to_string(c.maxCombo);
  // At least 1, so a play without taps does not divide by zero below.
  const int32_t tallest = std::max(errors.Tallest(), 1);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (!bars[i]) continue;
    auto& rt = bars[i]->rect_transform();
    // A bin with half the tallest count gets half of barsHeight; an empty one still keeps a 2-unit
    // stub.
    const float h = barsHeight * static_cast<float>(errors.Bins()[i]) / static_cast<float>(tallest);
    rt.set_size_delta({rt.size_delta().x, std::max(h, 2.0f)});
  }
  const bool timed = errors.Count() > 0;
  const auto show = [](engine::Text* t, const char* key, const std::string& value) {
    if (t) SetTextStr::Bind(*t, key, " " + value);
  };
  // A dash tells "no taps" apart from a measured mean of 0.
  show(Mean, "Mean", timed ? signed_ms(errors.Mean_ms()) : "-");
  show(Spread, "Spread", timed ? std::to_string(std::lround(errors.Spread_ms())) : "-");
  show(EarlyCount, "Early", std::to_string(errors.Early()));
  show(LateCount, "Late", std::to_string(errors.Late()));
  const int shift = SuggestedShift_ms(errors);
  if (applyButton) applyButton->set_active(shift != 0);
  if (applyLabel) SetTextStr::Bind(*applyLabel, "Offset (ms)", " " + signed_ms(static_cast<float>(shift)));
}

void TimingPanel::ApplyOffset() {
  const int shift = SuggestedShift_ms(errors_);
  if (shift == 0) return;
  PlayerSettings settings(engine::Storage::prefs());
  const int to = std::clamp(settings.visual_offset_ms() + shift, -PlayerSettings::kOffsetLimitMs,
                            PlayerSettings::kOffsetLimitMs);
  // A non-empty result is the reason for refusal. Returning then leaves errors_ intact, so the
  // button can be pressed again.
  const std::string refused = settings.set_visual_offset_ms(to);
  if (!refused.empty()) {
    spdlog::error("results: {}", refused);
    return;
  }
  spdlog::info("results: visual offset now {} ms (this play's mean error {} ms)", to, shift);
  if (applyLabel) SetTextStr::Bind(*applyLabel, "Visual offset (ms)", " " + signed_ms(static_cast<float>(to)));
  // Applied once: the same play's error is not added twice.
  errors_.Clear();
}

}  // namespace cadenza
