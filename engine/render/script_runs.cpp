#include "engine/render/script_runs.hpp"

namespace engine {

char32_t next_code_point(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || pos + static_cast<std::size_t>(len) > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  if (len == 1) {
    ++pos;
    return b0;
  }
  char32_t cp = b0 & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += static_cast<std::size_t>(len);
  return cp;
}

namespace {
bool is_combining(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
}
}  // namespace

Script script_of(char32_t cp) {
  if (cp < 0x80) {
    const bool letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    return letter ? Script::Latin : Script::Common;
  }
  if (cp >= 0x00C0 && cp <= 0x024F && cp != 0xD7 && cp != 0xF7) return Script::Latin;
  if (cp >= 0x1E00 && cp <= 0x1EFF) return Script::Latin;  // Vietnamese precomposed letters
  if (cp >= 0x0370 && cp <= 0x03FF) return Script::Greek;
  if (cp >= 0x0400 && cp <= 0x052F) return Script::Cyrillic;
  if (cp >= 0x0E00 && cp <= 0x0E7F) return Script::Thai;
  if ((cp >= 0x2E80 && cp <= 0x2FDF) ||   // radicals
      (cp >= 0x3000 && cp <= 0x303F) ||   // CJK punctuation
      (cp >= 0x3040 && cp <= 0x30FF) ||   // kana
      (cp >= 0x3100 && cp <= 0x31FF) ||   // bopomofo, kana extensions
      (cp >= 0x3200 && cp <= 0x4DBF) ||   // enclosed, compatibility, extension A
      (cp >= 0x4E00 && cp <= 0x9FFF) ||   // unified ideographs
      (cp >= 0xAC00 && cp <= 0xD7AF) ||   // hangul
      (cp >= 0xF900 && cp <= 0xFAFF) ||   // compatibility ideographs
      (cp >= 0xFF00 && cp <= 0xFFEF) ||   // full-width forms
      (cp >= 0x20000 && cp <= 0x3134F))
    return Script::Han;
  return Script::Common;
}

FontFace face_for(Script script) {
  switch (script) {
    case Script::Han: return FontFace::CJK;
    case Script::Thai: return FontFace::Thai;
    default: return FontFace::Sans;
  }
}

const char* script_tag(Script script) {
  switch (script) {
    case Script::Latin: return "Latn";
    case Script::Cyrillic: return "Cyrl";
    case Script::Greek: return "Grek";
    case Script::Thai: return "Thai";
    case Script::Han: return "Hani";
    case Script::Common: break;
  }
  return "Zyyy";
}

const char* face_name(FontFace face) {
  switch (face) {
    case FontFace::Sans: return "Sans";
    case FontFace::CJK: return "CJK";
    case FontFace::Thai: return "Thai";
  }
  return "?";
}

namespace {
// The common characters the Thai face has glyphs for.
bool thai_face_draws(char32_t cp) {
  return cp == U' ' || cp == U'-' || cp == 0xA0 || (cp >= 0x200B && cp <= 0x200D) || cp == 0x2010;
}
}  // namespace

std::vector<TextRun> split_script_runs(std::string_view text) {
  std::vector<TextRun> runs;
  std::size_t pos = 0;
  // Common characters before the first real letter are held and join the first run.
  std::size_t pending_begin = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t cp = next_code_point(text, pos);
    Script s = script_of(cp);
    if (s == Script::Common || is_combining(cp)) {
      if (runs.empty()) continue;
      // The Thai face draws spaces and hyphens but no digits or Latin punctuation: those leave
      // its run for the sans face.
      if (runs.back().face == FontFace::Thai && !is_combining(cp) && !thai_face_draws(cp))
        runs.push_back({at, pos, Script::Common, FontFace::Sans});
      else
        runs.back().end = pos;
      continue;
    }
    // Latin, Greek and Cyrillic share a face, but shaping wants the right script tag per run.
    if (!runs.empty() && runs.back().script == s) {
      runs.back().end = pos;
      continue;
    }
    if (runs.empty()) {
      runs.push_back({pending_begin, pos, s, face_for(s)});
    } else {
      runs.push_back({at, pos, s, face_for(s)});
    }
  }
  if (runs.empty() && !text.empty()) runs.push_back({0, text.size(), Script::Common, FontFace::Sans});
  return runs;
}

}  // namespace engine
