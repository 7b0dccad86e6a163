#pragma once
// Measures and rasterises text in several scripts: the text is split into script runs, each run
// is shaped (HarfBuzz, through SDL2_ttf) with the font of its face, and the runs are laid side by
// side on one baseline. The line height is that of the tallest font used, so stacked Thai marks
// and CJK glyphs fit. Sizes are pixels at 72 dpi (one point per pixel). `font_key` picks the
// families (FontLibrary font keys; empty: the defaults). Main thread only.
#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font_library.hpp"

namespace engine {

struct LineMetrics {
  int width = 0;
  int height = 0;  // ascent + descent of the tallest font in the line
  int ascent = 0;  // baseline from the top
};

class TextEngine {
 public:
  explicit TextEngine(FontLibrary& fonts) : fonts_(fonts) {}

  FontLibrary& fonts() { return fonts_; }

  // One line (no line breaks inside).
  LineMetrics measure_line(std::string_view text, int size_px, const std::string& font_key = {});
  // Line height for a size when the text is not known yet (the Sans face's).
  int line_height(int size_px, const std::string& font_key = {});
  // Splits at '\n' and wraps at spaces so each line fits `max_width_px` (<= 0: no wrapping);
  // a word wider than the line is broken between characters, never inside a cluster.
  std::vector<std::string> wrap(std::string_view text, int size_px, int max_width_px,
                                const std::string& font_key = {});

  // The line drawn in white with coverage in alpha, ARGB8888, `outline_px` thick outline only
  // when outline_px > 0 (the glyphs grown by that much). Caller frees. Null for empty text.
  SDL_Surface* render_line(std::string_view text, int size_px, int outline_px = 0,
                           const std::string& font_key = {});

 private:
  FontLibrary& fonts_;
};

}  // namespace engine
