/*
 * Checks how text in several scripts is measured, drawn and wrapped, and how font faces and pack
 * font keys resolve to font files. The font library finds the files and the text engine is built
 * on it, so the fixture gives both to its tests. The drawing tests compare a surface's size with
 * what measure_line reports and then read its pixels one by one. The font key tests build their
 * own library, load a JSON list into it and look files up by key and face. Expected names are Noto
 * fonts, so those must be installed.
 */
#include "engine/render/text_engine.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.hpp"

namespace {

// Rows and columns that hold any ink (alpha > 0).
struct Ink {
  // Each bound stays -1 until ink is met, which tells a blank surface apart from one with ink in
  // row or column 0.
  int top = -1, bottom = -1, left = -1, right = -1;
};

// Expects 32-bit pixels with alpha in the top byte. Rows are scanned downwards, so the first inked
// row is the top and the latest one is the bottom. Columns need comparing because x starts again
// at 0 on each row.
Ink ink_of(SDL_Surface* s) {
  Ink ink;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // pitch is the row length in bytes and may exceed w * 4, so the address is worked out in
      // bytes before the cast.
      const Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
      if ((p >> 24) == 0) continue;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
    }
  return ink;
}

class TextEngineTest : public ::testing::Test {
 protected:
  // Must stay above the text engine: members are built in declaration order, and the engine's
  // initializer uses the library.
  engine::FontLibrary fonts;
  engine::TextEngine text{fonts};
};

TEST_F(TextEngineTest, FontsForEveryFaceAreFoundInTheSystemFolders) {
  for (auto face : {engine::FontFace::Sans, engine::FontFace::CJK, engine::FontFace::Thai}) {
    const auto& f = fonts.face_file(face);
    ASSERT_TRUE(f.found()) << engine::face_name(face);
    EXPECT_NE(fonts.font(face, 32), nullptr) << f.path;
  }
  EXPECT_EQ(fonts.face_file(engine::FontFace::CJK).path.filename(), "NotoSansCJK-Regular.ttc");
  EXPECT_EQ(fonts.face_file(engine::FontFace::CJK).index, 2);  // Simplified Chinese
  EXPECT_EQ(fonts.face_file(engine::FontFace::Thai).path.filename(), "NotoSansThai-Regular.ttf");
}

TEST_F(TextEngineTest, WidthGrowsWithEveryCharacterInEveryScript) {
  const std::string pieces[] = {"a", "你", "ส", "П", "ế", "ş"};
  for (const auto& piece : pieces) {
    // Starting at 0 means that a single character must already have a positive width.
    int last = 0;
    std::string s;
    for (int n = 1; n <= 6; ++n) {
      s += piece;
      const int w = text.measure_line(s, 40).width;
      EXPECT_GT(w, last) << "'" << s << "'";
      last = w;
    }
  }
  // Bigger sizes are wider.
  EXPECT_GT(text.measure_line("Cadenza", 80).width, text.measure_line("Cadenza", 40).width);
}

TEST_F(TextEngineTest, MixedScriptLineUsesTheTallestFontsHeight) {
  const auto latin = text.measure_line("Cadenza", 40);
  const auto mixed = text.measure_line("Cadenza 你好 สวัสดี", 40);
  EXPECT_GE(mixed.height, latin.height);
  EXPECT_GE(mixed.height, text.measure_line("สวัสดี", 40).height);
  EXPECT_GE(mixed.height, text.measure_line("你好", 40).height);
  EXPECT_GT(mixed.width, latin.width);
}

TEST_F(TextEngineTest, StackedThaiMarksFitInsideTheLine) {
  // Consonant + below vowel + above vowel + tone mark: the tallest stacks Thai has.
  for (const char* s : {"ที่นี่", "ปั้น", "ฟุ้ง", "กี๊ ญี่ปุ่น", "Cadenza ที่"}) {
    const auto m = text.measure_line(s, 48);
    SDL_Surface* surface = text.render_line(s, 48);
    ASSERT_NE(surface, nullptr) << s;
    EXPECT_EQ(surface->h, m.height) << s;
    const Ink ink = ink_of(surface);
    ASSERT_GE(ink.top, 0) << s << ": nothing drawn";
    // Marks cut off at the top would put ink on the first row.
    EXPECT_GT(ink.top, 0) << s;
    // The last row must be blank too, or a below vowel could have been cut off at the bottom.
    EXPECT_LT(ink.bottom, surface->h - 1) << s;
    SDL_FreeSurface(surface);
  }
}

TEST_F(TextEngineTest, RenderedLineIsWhiteWithCoverageInAlpha) {
  SDL_Surface* s = text.render_line("Cadenza 你好", 40);
  ASSERT_NE(s, nullptr);
  int inked = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
      if ((p >> 24) == 0) continue;
      ++inked;
      // Antialiased edges must keep full white and vary only in alpha: 0x80FFFFFF passes,
      // 0x80808080 does not.
      ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "at " << x << "," << y;
    }
  // Without a minimum amount of ink, a blank surface would pass the colour check above.
  EXPECT_GT(inked, 100);
  EXPECT_EQ(s->w, text.measure_line("Cadenza 你好", 40).width);
  SDL_FreeSurface(s);
}

TEST_F(TextEngineTest, WrapBreaksAtSpacesAndSplitsOverlongWordsOutsideClusters) {
  const int size = 40;
  // Exactly two words wide, so the test also fixes that a line as wide as the limit still fits.
  const int limit = text.measure_line("Cadenza Cadenza", size).width;
  auto lines = text.wrap("Cadenza Cadenza Cadenza Cadenza", size, limit);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Cadenza Cadenza");
  EXPECT_EQ(lines[1], "Cadenza Cadenza");
  // A width of 0 sets no limit: only the newline breaks the text.
  EXPECT_EQ(text.wrap("one\ntwo", size, 0), (std::vector<std::string>{"one", "two"}));
  // Thai has no spaces: the word is split between clusters, never before a mark.
  const std::string thai = "ที่นี่ที่นี่ที่นี่ที่นี่";
  // One of the four repeated groups fits exactly, so the whole string needs more than one line.
  const int narrow = text.measure_line("ที่นี่", size).width;
  lines = text.wrap(thai, size, narrow);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(text.measure_line(l, size).width, narrow) << l;
    std::size_t pos = 0;
    const char32_t first = engine::next_code_point(l, pos);
    EXPECT_FALSE(first == 0x0E48 || first == 0x0E35 || first == 0x0E34) << "line starts with a mark: " << l;
    joined += l;
  }
  // Joining the lines gives back the input, so splitting inside a word neither drops nor adds
  // characters.
  EXPECT_EQ(joined, thai);
}

}  // namespace

namespace {

TEST(FontKeys, PackFontListMapsKeysToFamiliesPerFace) {
  cadenza::test::TempDir dir;
  // "Broken" has no family and "Font/Mono" names a fallback that does not exist. Neither makes the
  // load fail; the lookups below fall back to the default files instead.
  const auto list = dir.write("fonts.json", R"({
    "Font/Title": {"family": "Noto Sans CJK SC", "style": "Bold",
                   "fallback": ["Noto Sans:Bold", "Noto Sans Thai:Bold"]},
    "Font/Mono": {"family": "Noto Sans Mono CJK SC", "style": "Bold",
                  "fallback": ["No Such Family:Bold"]},
    "Broken": {"style": "Bold"}
  })");
  engine::FontLibrary fonts;
  ASSERT_TRUE(fonts.load_font_list(list));
  using F = engine::FontFace;
  EXPECT_EQ(fonts.key_face_file("Font/Title", F::CJK).path.filename(), "NotoSansCJK-Bold.ttc");
  EXPECT_EQ(fonts.key_face_file("Font/Title", F::CJK).index, 2);
  EXPECT_EQ(fonts.key_face_file("Font/Title", F::Sans).path.filename(), "NotoSans-Bold.ttf");
  EXPECT_EQ(fonts.key_face_file("Font/Title", F::Thai).path.filename(), "NotoSansThai-Bold.ttf");
  EXPECT_EQ(fonts.key_face_file("Font/Mono", F::CJK).index, 7);
  // Faces a key does not cover, and unknown keys, use the defaults.
  EXPECT_EQ(fonts.key_face_file("Font/Mono", F::Sans).path, fonts.face_file(F::Sans).path);
  EXPECT_EQ(fonts.key_face_file("Broken", F::Sans).path, fonts.face_file(F::Sans).path);
  EXPECT_EQ(fonts.key_face_file("Font/Nope", F::Thai).path, fonts.face_file(F::Thai).path);

  engine::TextEngine text(fonts);
  // The bold face is wider than the default one, which shows that the key reaches measuring and
  // not just the file lookup.
  EXPECT_GT(text.measure_line("Cadenza Cadenza", 40, "Font/Title").width, text.measure_line("Cadenza Cadenza", 40).width);
}

TEST(FontKeys, UnreadableOrMalformedListIsRefused) {
  cadenza::test::TempDir dir;
  engine::FontLibrary fonts;
  EXPECT_FALSE(fonts.load_font_list(dir / "missing.json"));
  // Cut-off JSON is refused here, and the next case is valid JSON whose top level is an array
  // instead of an object.
  EXPECT_FALSE(fonts.load_font_list(dir.write("bad.json", "[1, 2")));
  EXPECT_FALSE(fonts.load_font_list(dir.write("array.json", "[]")));
}

TEST(FontKeys, TheShippedFontListResolves) {
  engine::FontLibrary fonts;
  ASSERT_TRUE(fonts.load_font_list(std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack/resources/Font/fonts.json"));
  EXPECT_EQ(fonts.key_face_file("Font/cangeryumo", engine::FontFace::CJK).path.filename(), "NotoSansCJK-Bold.ttc");
  EXPECT_EQ(fonts.key_face_file("Arial.ttf", engine::FontFace::Sans).path.filename(), "NotoSans-Regular.ttf");
}

}  // namespace
