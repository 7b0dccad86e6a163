#pragma once
// Small builders the hall's screens share. Boxes are laid out as on paper: (x, y) is the top-left
// corner's offset from the parent's top-left corner, y downwards, in layout units.
#include <string>

#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/text.hpp"

namespace engine {
class Image;
}

namespace cadenza::hall_ui {

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};

// A child anchored and pivoted at the parent's top-left corner, covering `b`.
engine::Node& Place(engine::Node& parent, const char* name, Box b);
// A child covering the whole parent.
engine::Node& Fill(engine::Node& parent, const char* name);
// A text in a new child; `key` binds it to the language table (SetTextStr), an empty key leaves
// it for the screen to fill (numbers, catalogue data).
engine::Text& Label(engine::Node& parent, const char* name, Box b, const std::string& key, int size,
                    engine::TextAnchor align = engine::TextAnchor::MiddleLeft, engine::Color c = engine::Color::white());
// One line that shrinks (down to `smallest`) until it fits its box: labels, tabs, buttons.
engine::Text& FitOneLine(engine::Text& text, int smallest);
// An image of a built-in resource ("res:" + path), tinted.
engine::Image& Icon(engine::Node& parent, const char* name, Box b, const std::string& path,
                    engine::Color tint = engine::Color::white());

// The hall's icons (white line art, tinted where shown).
inline constexpr const char* kIconFolder = "09主界面+搜索/图标/";
std::string IconPath(const char* name);

}  // namespace cadenza::hall_ui
