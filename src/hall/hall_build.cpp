/*
 * Creates child nodes with their rectangles already set, as building blocks for screens. Place and
 * Fill lay out a bare node; Label and Icon build on Place and return the component they add, which
 * takes no raycasts, so taps reach what lies behind it. FitOneLine adjusts a text and returns it,
 * so it can wrap a Label call.
 */
#include "src/hall/hall_build.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/localisation/set_text_str.hpp"

namespace cadenza::hall_ui {

engine::Node& Place(engine::Node& parent, const char* name, Box b) {
  engine::Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 1}, {0, 1});
  rt.set_pivot({0, 1});
  // Boxes count y downwards but anchored positions count it upwards: a box at y 150 is placed at
  // -150.
  rt.set_anchored_position({b.x, -b.y});
  rt.set_size_delta({b.w, b.h});
  return n;
}

engine::Node& Fill(engine::Node& parent, const char* name) {
  engine::Node& n = parent.add_child(name);
  auto& rt = engine::rect_transform_of(n);
  rt.set_anchors({0, 0}, {1, 1});
  // With the anchors on opposite corners the size is relative to the parent, so zero means exactly
  // as large.
  rt.set_size_delta({0, 0});
  return n;
}

engine::Text& Label(engine::Node& parent, const char* name, Box b, const std::string& key, int size,
                    engine::TextAnchor align, engine::Color c) {
  auto& t = Place(parent, name, b).add_component<engine::Text>();
  t.font_size = size;
  t.alignment = align;
  t.color = c;
  t.raycast_target = false;
  if (!key.empty()) SetTextStr::Bind(t, key);
  return t;
}

engine::Text& FitOneLine(engine::Text& text, int smallest) {
  text.horizontal_overflow = engine::HorizontalWrapMode::Overflow;
  text.best_fit = true;
  text.best_fit_min = smallest;
  // The present font size becomes the upper limit, so it has to be set before this call.
  text.best_fit_max = text.font_size;
  return text;
}

engine::Image& Icon(engine::Node& parent, const char* name, Box b, const std::string& path, engine::Color tint) {
  auto& img = Place(parent, name, b).add_component<engine::Image>();
  img.sprite.texture = "res:" + path;
  img.color = tint;
  img.preserve_aspect = true;
  img.raycast_target = false;
  return img;
}

std::string IconPath(const char* name) { return std::string(kIconFolder) + name; }

}  // namespace cadenza::hall_ui
