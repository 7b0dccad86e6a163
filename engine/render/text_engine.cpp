/*
 * Measuring, wrapping and drawing share one path: the text is split into script runs, each run
 * gets a font from the library, and the font is prepared for the run's script before use. Wrapping
 * relies on measured widths, and drawing takes its canvas size and baseline from the same
 * measurement, so both must treat runs alike. Outlines never affect the layout: positions come
 * from the plain font, and the outline only adds a margin around the image.
 */
#include "engine/render/text_engine.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {

namespace {

struct ShapedRun {
  TTF_Font* font = nullptr;
  std::string text;
  int width = 0;
};

// Script and direction are settings kept on the font itself, and the library owns the font, so
// this runs before each sizing or drawing call instead of relying on what an earlier run left
// behind.
void prepare(TTF_Font* font, Script script) {
  // Common-only text (digits, punctuation) shapes as Latin.
  TTF_SetFontScriptName(font, script == Script::Common ? "Latn" : script_tag(script));
  TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
}

// Code points that wrap() must not part from the one before: combining accents, Thai upper and
// lower vowels and tone marks, the zero width joiner and variation selectors.
bool is_mark(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||
         (cp >= 0x0E47 && cp <= 0x0E4E) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
}

}  // namespace

int TextEngine::line_height(int size_px, const std::string& font_key) {
  TTF_Font* f = fonts_.font(FontFace::Sans, size_px, 0, font_key);
  return f ? TTF_FontHeight(f) : size_px;
}

LineMetrics TextEngine::measure_line(std::string_view text, int size_px, const std::string& font_key) {
  LineMetrics m;
  int descent = 0;
  // Starting from the Sans font gives empty text a real height. SDL_ttf reports descent as a
  // negative number, hence the sign change.
  if (TTF_Font* base = fonts_.font(FontFace::Sans, size_px, 0, font_key)) {
    m.ascent = TTF_FontAscent(base);
    descent = -TTF_FontDescent(base);
  }
  for (const auto& run : split_script_runs(text)) {
    TTF_Font* font = fonts_.font(run.face, size_px, 0, font_key);
    if (!font) continue;
    prepare(font, run.script);
    std::string piece(text.substr(run.begin, run.end - run.begin));
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, piece.c_str(), &w, &h) == 0) m.width += w;
    m.ascent = std::max(m.ascent, TTF_FontAscent(font));
    descent = std::max(descent, -TTF_FontDescent(font));
  }
  // Ascent and descent are maximised separately: fonts of 30/8 and 28/12 give a height of 42, more
  // than either font alone.
  m.height = m.ascent + descent;
  return m;
}

std::vector<std::string> TextEngine::wrap(std::string_view text, int size_px, int max_width_px,
                                         const std::string& font_key) {
  // Measures the whole candidate line each time, because shaping and script runs can make a joined
  // width differ from the sum of its words.
  auto width = [&](std::string_view s) { return measure_line(s, size_px, font_key).width; };
  std::vector<std::string> lines;
  std::size_t start = 0;
  // One pass per paragraph. Empty text gives one empty line, and a trailing '\n' gives an empty
  // last line.
  while (true) {
    auto nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (max_width_px <= 0 || width(para) <= max_width_px) {
      lines.emplace_back(para);
    } else {
      // Greedy: take words while they fit; a lone word too wide is split by characters.
      std::string line;
      std::size_t pos = 0;
      while (pos < para.size()) {
        std::size_t word_end = para.find(' ', pos);
        if (word_end == std::string_view::npos) word_end = para.size();
        std::string word(para.substr(pos, word_end - pos));
        std::string candidate = line.empty() ? word : line + " " + word;
        if (width(candidate) <= max_width_px) {
          line = std::move(candidate);
        } else if (!line.empty() && width(word) <= max_width_px) {
          // The space at the break is dropped, since the word starts the new line without it.
          lines.push_back(std::move(line));
          line = std::move(word);
        } else {
          // The word is too wide for any line, so it starts on a fresh one. Its last piece stays
          // in `line`, and later words may join it.
          if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
          }
          std::size_t p = 0;
          while (p < word.size()) {
            std::size_t q = p;
            next_code_point(word, q);
            // Keep following marks with their base character.
            while (q < word.size()) {
              std::size_t r = q;
              if (!is_mark(next_code_point(word, r))) break;
              q = r;
            }
            std::string next = line + word.substr(p, q - p);
            // A cluster wider than the limit is still placed when the line is empty; otherwise an
            // empty line would be pushed before it.
            if (!line.empty() && width(next) > max_width_px) {
              lines.push_back(std::move(line));
              line = word.substr(p, q - p);
            } else {
              line = std::move(next);
            }
            p = q;
          }
        }
        // Steps over one space only; a second one in a row then reads as an empty word.
        pos = word_end < para.size() ? word_end + 1 : word_end;
      }
      lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

SDL_Surface* TextEngine::render_line(std::string_view text, int size_px, int outline_px,
                                     const std::string& font_key) {
  if (text.empty()) return nullptr;
  const LineMetrics m = measure_line(text, size_px, font_key);
  struct Piece {
    SDL_Surface* surface;
    int ascent;
    int advance;
  };
  std::vector<Piece> pieces;
  int width = 0;
  for (const auto& run : split_script_runs(text)) {
    TTF_Font* font = fonts_.font(run.face, size_px, outline_px, font_key);
    if (!font) continue;
    prepare(font, run.script);
    std::string piece(text.substr(run.begin, run.end - run.begin));
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
      spdlog::warn("cannot draw text run '{}': {}", piece, TTF_GetError());
      continue;
    }
    // With an outline the glyphs sit outline_px further right and down; the advance is the
    // plain font's, so the runs keep the spacing the measurement promised.
    TTF_Font* plain = fonts_.font(run.face, size_px, 0, font_key);
    // Stays in use when there is no plain font: the image width less the outline on both sides.
    int advance = s->w - 2 * outline_px;
    if (plain) {
      prepare(plain, run.script);
      int h = 0;
      TTF_SizeUTF8(plain, piece.c_str(), &advance, &h);
    }
    pieces.push_back({s, TTF_FontAscent(plain ? plain : font), advance});
    width += advance;
  }
  const int pad = outline_px;
  // The margin on each side holds the outline; a 100x40 line with a 3 pixel outline becomes
  // 106x46.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width + 2 * pad), m.height + 2 * pad, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    for (auto& p : pieces) SDL_FreeSurface(p.surface);
    return nullptr;
  }
  SDL_FillRect(out, nullptr, 0);
  int x = 0;
  for (auto& [s, ascent, advance] : pieces) {
    // Outlined pieces are wider than their advance and overlap their neighbours, so they are
    // blended; a plain copy would erase the previous run's edge.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    // Lowers runs with a smaller ascent onto the shared baseline: 35 for the line and 30 for the
    // run puts it 5 pixels down.
    SDL_Rect dst{x, m.ascent - ascent, s->w, s->h};
    SDL_BlitSurface(s, nullptr, out, &dst);
    SDL_FreeSurface(s);
    x += advance;
  }
  // Blending onto transparent black darkens the colour channels; the texture is tinted later,
  // so it must be pure white with the coverage in alpha.
  SDL_LockSurface(out);
  for (int y = 0; y < out->h; ++y) {
    // Rows are stepped by pitch, which is in bytes and may include padding.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    for (int i = 0; i < out->w; ++i) row[i] = (row[i] & 0xFF000000u) | (row[i] ? 0x00FFFFFFu : 0u);
  }
  SDL_UnlockSurface(out);
  return out;
}

}  // namespace engine
