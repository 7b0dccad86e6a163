#pragma once
// RectTransform: the rectangle of a UI node inside its parent's rectangle.
//
// Coordinates: layout units, y UP, origin at the lower left of the canvas (see geometry.hpp).
// The rectangle follows the classic anchor model:
//   anchor min/max   fractions of the parent rectangle (0,0 = parent's lower left)
//   pivot            fraction of this rectangle that position, rotation and scale refer to
//   anchored position the pivot's offset from the anchor reference point
//   size delta       this rectangle's size minus the anchors' span (parent size * (max - min))
//   offset min/max   the lower-left / upper-right corners' offsets from their anchors
// A node whose parent has no RectTransform lays out inside the canvas root rectangle
// (Canvas::root_rect()).
//
// For the renderer: world_rect() is the axis-aligned rectangle in canvas units (exact when no
// rotation is in the chain); world_corners() gives the four corners with rotation and scale;
// Canvas::to_window_px() maps a canvas point to window pixels (y down).
//
// World values are cached; any setter anywhere invalidates every cache, and the UI input system
// invalidates once per frame so re-parenting and window resizes are seen. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"

namespace engine {

class RectTransform : public Component {
 public:
  enum class Axis : std::uint8_t { Horizontal, Vertical };

  RectTransform();
  ~RectTransform() override;

  // Anchors, pivot, position (parent space).
  Vec2 anchor_min() const { return anchor_min_; }
  Vec2 anchor_max() const { return anchor_max_; }
  void set_anchor_min(Vec2 v);
  void set_anchor_max(Vec2 v);
  void set_anchors(Vec2 min, Vec2 max);
  Vec2 pivot() const { return pivot_; }
  // Changes the pivot only; the rectangle moves around the new pivot, as in the classic toolkits.
  void set_pivot(Vec2 v);
  Vec2 anchored_position() const { return anchored_position_; }
  void set_anchored_position(Vec2 v);
  void set_anchored_position_x(float x);
  void set_anchored_position_y(float y);

  // Size.
  Vec2 size_delta() const { return size_delta_; }
  void set_size_delta(Vec2 v);
  Vec2 offset_min() const;
  Vec2 offset_max() const;
  void set_offset_min(Vec2 v);
  void set_offset_max(Vec2 v);
  // The rectangle's own size in layout units (parent span times anchor span, plus size delta).
  Vec2 size() const;
  // Makes the rectangle this size with the current anchors (changes size delta).
  void set_size(Vec2 size);
  void set_size_with_current_anchors(Axis axis, float size);
  // The rectangle in its own space: origin at the pivot, so x = -pivot.x * width.
  Rect rect() const;

  // Local transform (relative to the parent's pivot).
  Vec2 local_position() const;
  void set_local_position(Vec2 p);
  Vec2 scale() const { return scale_; }
  void set_scale(Vec2 s);
  // Degrees about the axis facing the viewer; positive turns counter-clockwise (y up).
  float rotation_deg() const { return rotation_deg_; }
  void set_rotation_deg(float deg);

  // World (canvas units).
  const Affine2& local_to_world() const;
  // The pivot's canvas position; set_position moves the node so its pivot lands there.
  Vec2 position() const;
  void set_position(Vec2 world);
  // Lower-left, upper-left, upper-right, lower-right.
  std::array<Vec2, 4> world_corners() const;
  Rect world_rect() const;
  Vec2 world_scale() const;
  float world_rotation_deg() const;
  // Canvas point to this rectangle's own space (origin at the pivot).
  Vec2 world_to_local(Vec2 world) const;
  bool contains_world_point(Vec2 world) const;

  // The parent's RectTransform, or null when this node lays out in the canvas root.
  RectTransform* parent_rect_transform() const;
  // The parent's rectangle in the parent's own space (pivot origin) — the root rectangle for a root.
  Rect parent_rect() const;

  // Forces every cached world value to be recomputed (window resize, re-parenting).
  static void invalidate_all();
  static std::uint64_t generation();

 private:
  struct Cache {
    std::uint64_t generation = 0;
    std::uint64_t structure = 0;  // RectTransforms created or destroyed
    const void* parent_node = nullptr;
    RectTransform* parent_rt = nullptr;
    Affine2 local_to_world;
    Vec2 size;
    Rect parent_rect;
  };
  void changed();
  const Cache& cache() const;
  const Node* node_ptr_parent() const;

  Vec2 anchor_min_{0.5f, 0.5f};
  Vec2 anchor_max_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchored_position_{};
  Vec2 size_delta_{100.0f, 100.0f};
  Vec2 scale_{1.0f, 1.0f};
  float rotation_deg_ = 0.0f;
  mutable Cache cache_;
};

// The node's RectTransform, added (with defaults) when it has none.
RectTransform& rect_transform_of(Node& node);

// A new child of `parent` covering `r` in the parent's units from its lower-left corner (y up),
// pivoted at its centre so it scales and turns in place.
Node& add_child_in_rect(Node& parent, const std::string& name, Rect r);

}  // namespace engine
