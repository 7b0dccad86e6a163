#pragma once
// Vertex streams and mesh modifiers. When the renderer builds the geometry of a Graphic (glyph
// quads of a Text, the quads of an Image) it hands the triangle list to every enabled
// MeshModifier component on the same node, in component order, before drawing it.
// Positions are canvas units, y up; the list is drawn in order (later triangles on top).
// Colour order: build the vertices with Graphic::color (times a Button's tint), run the
// modifiers (they may replace colours outright, as gradients do), then multiply every vertex's
// alpha by group_alpha(node) so visibility groups still fade what the modifiers coloured.
#include <vector>

#include "engine/ui/geometry.hpp"

namespace engine {

class Node;

struct UiVertex {
  Vec2 position;
  Color color;
  Vec2 uv;  // texture coordinates, 0..1, v down
};

// Triangles: every three vertices form one.
using VertexStream = std::vector<UiVertex>;

class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void modify_mesh(VertexStream& triangles) = 0;
};

// Runs the node's enabled mesh modifiers over `triangles` (for the renderer).
void apply_mesh_modifiers(const Node& node, VertexStream& triangles);

}  // namespace engine
