/*
 * Wraps and measures a text block with the fonts the renderer draws with, and keeps each answer
 * under everything it depends on: text, font, size, width and spacing.
 */
#include "engine/render/ttf_text_measurer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float block_height(int lines, float line_height, float line_spacing) {
  if (lines <= 0) return 0.0f;
  // Three lines of height 20 at spacing 1.5 give 20 + 2 * 20 * 1.5 = 80.
  return line_height + static_cast<float>(lines - 1) * line_height * line_spacing;
}

Vec2 TtfTextMeasurer::measure(std::string_view text, const TextStyle& style, float max_width) const {
  const int size = std::max(1, style.font_size);
  const int max_w = max_width > 0.0f ? static_cast<int>(std::floor(max_width)) : 0;
  const std::string font_key = style.font ? *style.font : std::string();
  auto key = std::make_tuple(std::string(text), font_key, size, max_w, style.line_spacing);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (cache_.size() > 4096) cache_.clear();

  const auto lines = text_.wrap(text, size, max_w, font_key);
  int width = 0;
  int line_h = 0;
  for (const auto& line : lines) {
    const auto m = text_.measure_line(line, size, font_key);
    width = std::max(width, m.width);
    line_h = std::max(line_h, m.height);
  }
  // Blank text can leave no line height, so the font's own is used; with no lines at all
  // block_height still gives 0.
  if (line_h == 0) line_h = text_.line_height(size, font_key);
  Vec2 out{static_cast<float>(width),
           block_height(static_cast<int>(lines.size()), static_cast<float>(line_h), style.line_spacing)};
  cache_.emplace(std::move(key), out);
  return out;
}

}  // namespace engine
