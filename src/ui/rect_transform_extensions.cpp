/*
 * Translates between named anchor and pivot presets and the numbers a rectangle holds, and adds
 * small helpers for finding nodes and showing panels. The setters read the tables kAnchors and
 * kPivots forwards and the getters search the same tables backwards, so a changed row affects both
 * directions.
 */
#include "src/ui/rect_transform_extensions.hpp"

#include <spdlog/spdlog.h>

#include "engine/ui/canvas_group.hpp"

namespace cadenza {

namespace {
struct AnchorRow {
  AnchorPresets preset;
  engine::Vec2 min, max;
};
// BottomStretch has no row: it never changes the anchors.
constexpr AnchorRow kAnchors[] = {
    {AnchorPresets::TopLeft, {0, 1}, {0, 1}},           {AnchorPresets::TopCenter, {0.5f, 1}, {0.5f, 1}},
    {AnchorPresets::TopRight, {1, 1}, {1, 1}},          {AnchorPresets::MiddleLeft, {0, 0.5f}, {0, 0.5f}},
    {AnchorPresets::MiddleCenter, {0.5f, 0.5f}, {0.5f, 0.5f}}, {AnchorPresets::MiddleRight, {1, 0.5f}, {1, 0.5f}},
    {AnchorPresets::BottomLeft, {0, 0}, {0, 0}},        {AnchorPresets::BottomCenter, {0.5f, 0}, {0.5f, 0}},
    {AnchorPresets::BottomRight, {1, 0}, {1, 0}},       {AnchorPresets::VertStretchLeft, {0, 0}, {0, 1}},
    {AnchorPresets::VertStretchRight, {1, 0}, {1, 1}},  {AnchorPresets::VertStretchCenter, {0.5f, 0}, {0.5f, 1}},
    {AnchorPresets::HorStretchTop, {0, 1}, {1, 1}},     {AnchorPresets::HorStretchMiddle, {0, 0.5f}, {1, 0.5f}},
    {AnchorPresets::HorStretchBottom, {0, 0}, {1, 0}},  {AnchorPresets::StretchAll, {0, 0}, {1, 1}},
};

// Indexed by the numeric value of PivotPresets, so the order must match that enumeration's;
// SetPivot and GetPivotPresets both rely on it.
constexpr engine::Vec2 kPivots[] = {
    {0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0},
};

// Compares the squared distance, so points match when under 1e-5 apart: 0.5 and 0.500001 match,
// 0.5 and 0.501 do not.
bool same(engine::Vec2 a, engine::Vec2 b) {
  engine::Vec2 d = a - b;
  return d.x * d.x + d.y * d.y < 1e-10f;
}

// Tests the node itself, then each child's subtree in order, so a deep match under an early child
// wins over a shallower one later. A destroyed node is not matched, but its children are still
// searched.
engine::Node* find_depth_first(engine::Node& n, std::string_view name) {
  if (!n.destroyed() && n.name() == name) return &n;
  for (std::size_t i = 0; i < n.child_count(); ++i)
    if (engine::Node* f = find_depth_first(*n.child(i), name)) return f;
  return nullptr;
}
}  // namespace

void RectTransformExtensions::SetAnchor(engine::RectTransform& rect, AnchorPresets preset, float offsetX, float offsetY) {
  // The offset is applied even for a preset without a row, which leaves the anchors alone.
  rect.set_anchored_position({offsetX, offsetY});
  for (const AnchorRow& row : kAnchors) {
    if (row.preset == preset) {
      rect.set_anchors(row.min, row.max);
      return;
    }
  }
}

void RectTransformExtensions::SetPivot(engine::RectTransform& rect, PivotPresets preset) {
  int i = static_cast<int>(preset);
  if (i < 0 || i > 8) return;
  rect.set_pivot(kPivots[i]);
}

AnchorPresets RectTransformExtensions::GetAnchorPresets(const engine::RectTransform& rect) {
  for (const AnchorRow& row : kAnchors)
    if (same(rect.anchor_min(), row.min) && same(rect.anchor_max(), row.max)) return row.preset;
  // Anchors that fit no row also give MiddleCenter, so the result cannot tell custom anchors from
  // centred ones.
  return AnchorPresets::MiddleCenter;
}

PivotPresets RectTransformExtensions::GetPivotPresets(const engine::RectTransform& rect) {
  for (int i = 0; i < 9; ++i)
    if (same(rect.pivot(), kPivots[i])) return static_cast<PivotPresets>(i);
  return PivotPresets::MiddleCenter;
}

void RectTransformExtension::SetAnchoredPositionX(engine::RectTransform& rect, float x) { rect.set_anchored_position_x(x); }
void RectTransformExtension::SetAnchoredPositionY(engine::RectTransform& rect, float y) { rect.set_anchored_position_y(y); }

engine::Node* RectTransformExtension::FindChildTransform(engine::Node& obj, std::string_view childName) {
  if (engine::Node* n = find_depth_first(obj, childName)) return n;
  spdlog::warn("{}里找不到名为{}的子对象", obj.name(), childName);
  return nullptr;
}

void RectTransformExtension::PanelAppearance(engine::Node& t, bool on_off, bool active) {
  auto& group = GetOrAddComponent<engine::CanvasGroup>(t);
  group.alpha = on_off ? 1.0f : 0.0f;
  group.interactable = on_off;
  group.blocks_raycasts = on_off;
  // With on_off false and active true the node stays active but is transparent and takes no taps.
  t.set_active(on_off || active);
}

}  // namespace cadenza
