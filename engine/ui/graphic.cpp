/*
 * Derives from a graphic's node what it is drawn and hit with: the inherited fade, the rectangle
 * and the modifiers that rewrite its triangles.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/mesh.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

Color Graphic::effective_color() const {
  Color c = color;
  c.a *= group_alpha(node());
  return c;
}

RectTransform& Graphic::rect_transform() const { return rect_transform_of(node()); }

bool Graphic::hit(Vec2 canvas_point) const { return rect_transform().contains_world_point(canvas_point); }

void apply_mesh_modifiers(const Node& node, VertexStream& triangles) {
  for (std::size_t i = 0; i < node.component_count(); ++i) {
    Component& c = node.component(i);
    if (!c.active_and_enabled()) continue;
    // MeshModifier does not derive from Component, hence the cast across. Each modifier gets the
    // list as the one before left it.
    if (auto* m = dynamic_cast<MeshModifier*>(&c)) m->modify_mesh(triangles);
  }
}

}  // namespace engine
