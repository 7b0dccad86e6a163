#pragma once
// The ui's TextMeasurer backed by the real fonts, so best fit and content sizing agree with what
// the renderer draws. Layout units are measured as pixels at size = font size (one unit per
// pixel); the renderer scales the same way. Main thread only.
#include <map>
#include <string>
#include <tuple>

#include "engine/render/text_engine.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class TtfTextMeasurer final : public TextMeasurer {
 public:
  explicit TtfTextMeasurer(TextEngine& text) : text_(text) {}
  Vec2 measure(std::string_view text, const TextStyle& style, float max_width) const override;

 private:
  TextEngine& text_;
  // Best fit asks the same questions every frame; answers are kept until the cache grows large.
  mutable std::map<std::tuple<std::string, std::string, int, int, float>, Vec2> cache_;
};

// Height of a block of `lines` lines, each `line_height` tall, placed `line_spacing` line heights
// apart: the first line's full height plus one step per further line.
float block_height(int lines, float line_height, float line_spacing);

}  // namespace engine
