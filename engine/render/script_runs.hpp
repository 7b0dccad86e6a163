#pragma once
// Splits UTF-8 text into runs of one script each, so every run can be shaped with a font that
// covers it. Spaces, digits and punctuation join the run they sit in; combining marks stay with
// the letter they follow. Pure functions, any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Script : std::uint8_t { Common, Latin, Cyrillic, Greek, Thai, Han };

// The font family that draws a script. Latin, Greek and Cyrillic (Vietnamese and Turkish
// included) share one face.
enum class FontFace : std::uint8_t { Sans, CJK, Thai };
inline constexpr int kFontFaceCount = 3;

struct TextRun {
  std::size_t begin = 0;  // byte offsets into the text
  std::size_t end = 0;
  Script script = Script::Common;
  FontFace face = FontFace::Sans;
  bool operator==(const TextRun&) const = default;
};

// Decodes one code point at `pos` and advances it; invalid bytes read as U+FFFD, one byte each.
char32_t next_code_point(std::string_view text, std::size_t& pos);
Script script_of(char32_t cp);
FontFace face_for(Script script);
// ISO 15924 tag HarfBuzz wants for the script ("Latn", "Cyrl", "Thai", "Hani", ...).
const char* script_tag(Script script);
const char* face_name(FontFace face);

std::vector<TextRun> split_script_runs(std::string_view text);

}  // namespace engine
