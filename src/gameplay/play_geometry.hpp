#pragma once
// Play-area geometry and the tempo values derived from a chart, as plain numbers (layout units
// of the play area, seconds), so tools and tests need no screen.
#include <cmath>

namespace cadenza {

struct PlayGeometry {
  float width = 0.0f;               // play area
  float height = 0.0f;
  float sliderWidth = 0.0f;         // lane width: width × 0.25
  float sliderHeight = 0.0f;        // short tile height: 2 × sliderWidth
  float decisionLineHeight = 0.0f;  // above the bottom: height × 0.29

  static PlayGeometry FromArea(float width, float height) {
    PlayGeometry g;
    g.width = width;
    g.height = height;
    g.sliderWidth = width * 0.25f;
    g.sliderHeight = 2.0f * g.sliderWidth;
    g.decisionLineHeight = height * 0.29f;
    return g;
  }
};

struct TempoValues {
  float mintime = 0.0f;            // s: smallest playable gap
  float min_speed = 0.0f;          // units/s: sliderHeight / mintime
  float backtime = 0.0f;           // s: decisionLineHeight / min_speed
  float newPlayerBacktime = 0.0f;  // s: sliderWidth / min_speed

  // From minTimeCount's result (ms) and the geometry.
  static TempoValues From(float min_time_ms, float sliderWidth, float sliderHeight,
                          float decisionLineHeight) {
    TempoValues t;
    t.mintime = min_time_ms / 1000.0f;
    t.min_speed = sliderHeight / t.mintime;
    t.backtime = decisionLineHeight / t.min_speed;
    t.newPlayerBacktime = sliderWidth / t.min_speed;
    return t;
  }
  static TempoValues From(float min_time_ms, const PlayGeometry& g) {
    return From(min_time_ms, g.sliderWidth, g.sliderHeight, g.decisionLineHeight);
  }

  // A chart whose times overflow gives an infinite gap and a zero speed; such a field never moves.
  bool playable() const { return std::isfinite(min_speed) && min_speed > 0.0f; }
};

}  // namespace cadenza
