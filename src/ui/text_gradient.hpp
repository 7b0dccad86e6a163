#pragma once
// TextGradient: colours a text's vertices with a two-colour gradient and, optionally, draws one
// drop-shadow copy under it. Runs every time the renderer builds the text's geometry (a mesh
// modifier on the text's node; positions in layout units, y up).
#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/mesh.hpp"

namespace cadenza {

enum class GradientDirection : int { Horizontal = 0, Vertical = 1, LeftUpToRightDown = 2, LeftDownToRightUp = 3 };

class TextGradient : public engine::Component, public engine::MeshModifier {
 public:
  engine::Color topColor = engine::Color::white();
  engine::Color bottomColor = engine::Color::black();
  GradientDirection gradientDirection = GradientDirection::Vertical;
  bool useEffect = false;  // the drop shadow
  int EffectTimes = 1;     // kept for the layouts that set it; one shadow layer is drawn whatever it is
  engine::Color effectColor{0, 0, 0, 0.5f};
  engine::Vec2 effectDistance{1, -1};
  // Editor switch to the alternate (golden) colour pair.
  bool useAlternateColors = false;
  engine::Color alternateTopColor{0.992f, 0.831f, 0.043f, 1.0f};
  engine::Color alternateBottomColor{0.984f, 0.765f, 0.051f, 1.0f};

  void modify_mesh(engine::VertexStream& triangles) override;
  // Gradient position 0 (top colour) .. 1 (bottom colour) of a point in the given bounds.
  static float Position(GradientDirection direction, engine::Vec2 p, engine::Vec2 min, engine::Vec2 max);
};

}  // namespace cadenza
