#pragma once
// Text: a UTF-8 string drawn in the node's rectangle. The renderer owns fonts and shaping; it
// installs a TextMeasurer so layout (best fit, preferred sizes, content fitting) agrees with what
// is drawn. Without one, a fallback estimate keeps layout working headless.
//
// Vertex colours: the renderer builds the glyph quads (canvas units, y up) with every vertex
// coloured `color`, runs the node's MeshModifier components, then applies the group alpha (see
// mesh.hpp) — that is how gradients and drop shadows reach the screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/graphic.hpp"

namespace engine {

enum class TextAnchor : std::uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };

struct TextStyle {
  const std::string* font = nullptr;  // font key; empty = the renderer's default font
  int font_size = 0;                  // layout units (em height)
  float line_spacing = 1.0f;          // multiple of the font's line height
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Size in layout units of `text` laid out with `style`; lines wrap at max_width when
  // max_width > 0 (words kept whole where possible), and break at '\n' always.
  virtual Vec2 measure(std::string_view text, const TextStyle& style, float max_width) const = 0;
};

// Headless estimate: advance 0.55 em for narrow characters, 1 em for CJK and other wide ones;
// line height 1.2 em times line spacing; greedy word wrap.
class EstimateTextMeasurer final : public TextMeasurer {
 public:
  Vec2 measure(std::string_view text, const TextStyle& style, float max_width) const override;
};

class Text : public Graphic {
 public:
  Text() = default;
  explicit Text(std::string s) : text(std::move(s)) {}

  std::string text;   // UTF-8
  std::string font;   // font key; empty = default font
  int font_size = 36; // layout units
  TextAnchor alignment = TextAnchor::UpperLeft;
  float line_spacing = 1.0f;
  HorizontalWrapMode horizontal_overflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_overflow = VerticalWrapMode::Truncate;
  // Best fit: the largest size in [min, max] at which the text fits the rectangle.
  bool best_fit = false;
  int best_fit_min = 10;
  int best_fit_max = 40;
  // Outline drawn around the glyphs; width 0 = none (layout units).
  Color outline_color = Color::black();
  float outline_width = 0.0f;

  // The size the renderer should draw at (best fit resolved against the current rectangle).
  int resolved_font_size() const;
  // Measured size of the whole text at font_size, wrapping at `max_width` (<= 0: no wrap).
  Vec2 preferred_size(float max_width = 0.0f) const;
  // Measured with the resolved size and the current rectangle's width when wrapping.
  Vec2 laid_out_size() const;

  // The measurer in use: the installed one, or the estimate.
  static const TextMeasurer& measurer();
  // Installed by the renderer (not owned; pass null to go back to the estimate).
  static void set_measurer(const TextMeasurer* measurer);
};

// Number of UTF-8 code points (invalid bytes count as one each).
std::size_t utf8_length(std::string_view s);

}  // namespace engine
