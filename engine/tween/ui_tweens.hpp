#pragma once
// Tweens of UI values. Each is bound to the animated component's node (it dies with it) and
// uses TweenManager::current(). Durations in seconds (or units per second with speed_based).
#include <functional>

#include "engine/tween/tween.hpp"
#include "engine/ui/geometry.hpp"

namespace engine {

class RectTransform;
class Graphic;
class CanvasGroup;
class Image;

Tween tween_position(RectTransform& rt, Vec2 to, float duration_sec);           // world (canvas)
Tween tween_local_position(RectTransform& rt, Vec2 to, float duration_sec);
Tween tween_anchored_position(RectTransform& rt, Vec2 to, float duration_sec);
Tween tween_anchored_position_x(RectTransform& rt, float to, float duration_sec);
Tween tween_anchored_position_y(RectTransform& rt, float to, float duration_sec);
Tween tween_size(RectTransform& rt, Vec2 to, float duration_sec);               // size delta
Tween tween_scale(RectTransform& rt, Vec2 to, float duration_sec);
Tween tween_rotation(RectTransform& rt, float to_deg, float duration_sec);
Tween tween_color(Graphic& g, Color to, float duration_sec);
Tween tween_alpha(Graphic& g, float to, float duration_sec);
Tween tween_alpha(CanvasGroup& g, float to, float duration_sec);
Tween tween_fill_amount(Image& image, float to, float duration_sec);
// A plain float, bound to nothing (bind with set_bound when it drives a node).
Tween tween_float(float from, float to, float duration_sec, std::function<void(float)> setter);

}  // namespace engine
