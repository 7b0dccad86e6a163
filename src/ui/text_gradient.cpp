#include "src/ui/text_gradient.hpp"

#include <algorithm>
#include <limits>

namespace cadenza {

namespace {
// A flat text (all vertices on one line) has no extent on that axis: treat its ratio as 0.
float ratio(float v, float lo, float hi) { return hi > lo ? (v - lo) / (hi - lo) : 0.0f; }
}  // namespace

float TextGradient::Position(GradientDirection direction, engine::Vec2 p, engine::Vec2 mn, engine::Vec2 mx) {
  float u = 0.0f;
  switch (direction) {
    case GradientDirection::Vertical: u = ratio(p.y, mn.y, mx.y); break;
    case GradientDirection::Horizontal: u = ratio(p.x, mn.x, mx.x); break;
    case GradientDirection::LeftUpToRightDown:
    case GradientDirection::LeftDownToRightUp:
      u = 0.7f * ratio(p.x, mn.x, mx.x) + 1.5f * (1.0f - ratio(p.y, mn.y, mx.y));
      break;
  }
  return std::clamp(u, 0.0f, 1.0f);
}

void TextGradient::modify_mesh(engine::VertexStream& v) {
  if (!active_and_enabled() || v.empty()) return;
  engine::Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  engine::Vec2 mx = -mn;
  for (const auto& vert : v) {
    mn = {std::min(mn.x, vert.position.x), std::min(mn.y, vert.position.y)};
    mx = {std::max(mx.x, vert.position.x), std::max(mx.y, vert.position.y)};
  }
  const engine::Color top = useAlternateColors ? alternateTopColor : topColor;
  const engine::Color bottom = useAlternateColors ? alternateBottomColor : bottomColor;
  for (auto& vert : v) vert.color = engine::lerp(top, bottom, Position(gradientDirection, vert.position, mn, mx));
  if (!useEffect) return;
  // The text goes to the end of the stream (drawn last, on top); its old place becomes the shadow.
  const std::size_t n = v.size();
  v.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) v.push_back(v[i]);
  for (std::size_t i = 0; i < n; ++i) {
    v[i].position += effectDistance;
    v[i].color = effectColor;
  }
}

}  // namespace cadenza
