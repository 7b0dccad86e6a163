#pragma once
// Anchor and pivot presets, position setters, child lookup and panel show/hide for UI
// rectangles. Anchors are fractions of the parent, x then y, origin at the parent's lower left.
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

enum class AnchorPresets : int {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
  BottomStretch = 9,  // position only: the anchors stay as they are
  VertStretchLeft = 10,
  VertStretchRight = 11,
  VertStretchCenter = 12,
  HorStretchTop = 13,
  HorStretchMiddle = 14,
  HorStretchBottom = 15,
  StretchAll = 16,
};

// The same nine points, as a pivot.
enum class PivotPresets : int {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};

struct RectTransformExtensions {
  // Sets the anchored position to (offsetX, offsetY), then the anchors from the preset table;
  // BottomStretch and values outside the table only set the position.
  static void SetAnchor(engine::RectTransform& rect, AnchorPresets preset, float offsetX = 0, float offsetY = 0);
  static void SetPivot(engine::RectTransform& rect, PivotPresets preset);
  // The preset whose anchors match (squared distance below 1e-10 per corner); MiddleCenter when
  // none does.
  static AnchorPresets GetAnchorPresets(const engine::RectTransform& rect);
  // The matching pivot preset; MiddleCenter when none matches.
  static PivotPresets GetPivotPresets(const engine::RectTransform& rect);
};

struct RectTransformExtension {
  static void SetAnchoredPositionX(engine::RectTransform& rect, float x);
  static void SetAnchoredPositionY(engine::RectTransform& rect, float y);

  // The first node named childName among obj and all its descendants, depth first (obj first).
  // Logs obj-name + "里找不到名为" + childName + "的子对象" and returns null when there is none.
  static engine::Node* FindChildTransform(engine::Node& obj, std::string_view childName);

  template <class T>
  static T& GetOrAddComponent(engine::Node& node) {
    if (T* t = node.get_component<T>()) return *t;
    return node.add_component<T>();
  }
  // On the named descendant (see FindChildTransform); null when it does not exist.
  template <class T>
  static T* GetOrAddComponentInChildren(engine::Node& t, std::string_view childName) {
    engine::Node* child = FindChildTransform(t, childName);
    return child ? &GetOrAddComponent<T>(*child) : nullptr;
  }

  // Shows (on_off) or hides a panel through its visibility group: on = opaque and taking taps,
  // off = transparent and letting taps through. The node stays active when on_off or active.
  static void PanelAppearance(engine::Node& t, bool on_off, bool active);
};

}  // namespace cadenza
