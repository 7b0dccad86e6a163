/*
 * Measures UTF-8 text for layout and picks the font size for best fit. Text hands its string and a
 * TextStyle to the current measurer, which is the installed one or the built-in estimate. The
 * estimate decodes code points, gives each a width in ems and wraps words greedily.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
const TextMeasurer* g_measurer = nullptr;
const EstimateTextMeasurer g_estimate;

// Decodes one code point at s[i], advancing i; invalid bytes decode as themselves.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // A stray continuation byte, an invalid lead or a sequence cut off by the end of the string
  // consumes one byte, so callers' loops still advance. The caller must pass i < s.size().
  if (extra <= 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return b;
  }
  // The mask keeps the lead byte's payload bits: for C3 A9, C3 & 1F is 3, and 3 << 6 | 29 gives E9
  // (all hex).
  std::uint32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

float advance_em(std::uint32_t cp) {
  if (cp == ' ') return 0.3f;
  // CJK, kana, hangul, full-width forms and emoji take a full em.
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
      (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFF60) || cp >= 0x1F300)
    return 1.0f;
  return 0.55f;
}
}  // namespace

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    next_code_point(s, i);
    ++n;
  }
  return n;
}

Vec2 EstimateTextMeasurer::measure(std::string_view text, const TextStyle& style, float max_width) const {
  const float em = static_cast<float>(style.font_size);
  const float line_h = em * 1.2f * style.line_spacing;
  if (text.empty()) return {0, 0};
  float widest = 0, line_w = 0, word_w = 0;
  int lines = 1;
  bool line_has_word = false;
  // Places the pending word, wrapping first if it does not fit. At font size 10 and max_width 40,
  // "aaaa bbb" has 22 + 3 on the line, and 16.5 more makes 41.5, so it wraps: two lines, widest 25
  // with the space counted. A word wider than max_width stays whole on its own line.
  auto end_word = [&] {
    if (max_width > 0 && line_has_word && line_w + word_w > max_width) {
      widest = std::max(widest, line_w);
      ++lines;
      line_w = 0;
      line_has_word = false;
    }
    line_w += word_w;
    line_has_word = line_has_word || word_w > 0;
    word_w = 0;
  };
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = next_code_point(text, i);
    if (cp == '\n') {
      end_word();
      widest = std::max(widest, line_w);
      ++lines;
      line_w = 0;
      line_has_word = false;
      continue;
    }
    float adv = advance_em(cp) * em;
    if (cp == ' ') {
      end_word();
      line_w += adv;
    } else if (advance_em(cp) >= 1.0f) {
      // Wide scripts break between any two characters.
      end_word();
      word_w = adv;
      end_word();
    } else {
      word_w += adv;
    }
  }
  end_word();
  widest = std::max(widest, line_w);
  return {widest, static_cast<float>(lines) * line_h};
}

// The installed measurer is held by plain pointer, so it must outlive its use here or be replaced
// with null first.
const TextMeasurer& Text::measurer() { return g_measurer ? *g_measurer : g_estimate; }
void Text::set_measurer(const TextMeasurer* m) { g_measurer = m; }

Vec2 Text::preferred_size(float max_width) const {
  TextStyle st{&font, font_size, line_spacing};
  return measurer().measure(text, st, max_width);
}

int Text::resolved_font_size() const {
  if (!best_fit) return font_size;
  Vec2 box = rect_transform().size();
  // A wrap width of 0 turns wrapping off, but the unwrapped text must still fit the box's width
  // below.
  const float wrap = horizontal_overflow == HorizontalWrapMode::Wrap ? box.x : 0.0f;
  int lo = std::min(best_fit_min, best_fit_max), hi = std::max(best_fit_min, best_fit_max);
  // Largest size that fits; the minimum when none does. Sizes are monotone, so bisect.
  int best = lo;
  while (lo <= hi) {
    // For the range 10 to 40 the first try is 25; if it fits, the search goes on in 26 to 40,
    // otherwise in 10 to 24.
    int mid = (lo + hi) / 2;
    TextStyle st{&font, mid, line_spacing};
    Vec2 m = measurer().measure(text, st, wrap);
    if (m.x <= box.x + 0.001f && m.y <= box.y + 0.001f) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

Vec2 Text::laid_out_size() const {
  TextStyle st{&font, resolved_font_size(), line_spacing};
  const float wrap = horizontal_overflow == HorizontalWrapMode::Wrap ? rect_transform().size().x : 0.0f;
  return measurer().measure(text, st, wrap);
}

}  // namespace engine
