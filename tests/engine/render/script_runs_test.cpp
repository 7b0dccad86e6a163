/*
 * Checks how text is cut into runs that share a script and a font face, and how UTF-8 is decoded
 * one code point at a time. Both tests walk a table of inputs. The first compares each run's text,
 * script and face and also requires the runs to cover the input without gaps or overlaps; the
 * second covers valid, truncated and malformed byte sequences.
 */
#include "engine/render/script_runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::FontFace;
using engine::Script;

// Runs come back as byte offsets. The test cuts the input at those offsets, so a case can state
// the text it expects instead of counting bytes.
struct Expected {
  std::string text;  // the run's bytes
  Script script;
  FontFace face;
};

struct Case {
  const char* name;
  std::string input;
  std::vector<Expected> runs;
};

// A space stays with the run before it, and digits at the start take the script of the first
// letters after them. Characters the Thai face lacks become a Common run in Sans: the number
// between two Thai words gives three runs, with the space after the digit kept in "2 ".
TEST(ScriptRuns, TextSplitsIntoRunsWithTheFontThatCoversThem) {
  const Case cases[] = {
      {"latin", "Cadenza", {{"Cadenza", Script::Latin, FontFace::Sans}}},
      {"latin then han", "Cadenza 你好", {{"Cadenza ", Script::Latin, FontFace::Sans}, {"你好", Script::Han, FontFace::CJK}}},
      {"han with full-width punctuation", "你好，世界！", {{"你好，世界！", Script::Han, FontFace::CJK}}},
      {"thai with marks", "สวัสดี", {{"สวัสดี", Script::Thai, FontFace::Thai}}},
      {"thai stacked marks", "ที่นี่", {{"ที่นี่", Script::Thai, FontFace::Thai}}},
      {"cyrillic", "Привет, мир", {{"Привет, мир", Script::Cyrillic, FontFace::Sans}}},
      {"vietnamese precomposed", "Tiếng Việt", {{"Tiếng Việt", Script::Latin, FontFace::Sans}}},
      // e + circumflex + acute as combining marks stays one run.
      {"vietnamese combining", "Tie\xCC\x82\xCC\x81ng", {{"Tie\xCC\x82\xCC\x81ng", Script::Latin, FontFace::Sans}}},
      {"turkish", "Türkçe ıİşğ", {{"Türkçe ıİşğ", Script::Latin, FontFace::Sans}}},
      {"latin then cyrillic share a face but not a run",
       "Cadenza Привет",
       {{"Cadenza ", Script::Latin, FontFace::Sans}, {"Привет", Script::Cyrillic, FontFace::Sans}}},
      {"leading digits join the first run", "123 你好", {{"123 你好", Script::Han, FontFace::CJK}}},
      // The Thai face has no digits or Latin punctuation; spaces and hyphens it has.
      {"punctuation after thai leaves the thai face", "Hi สวัสดี!",
       {{"Hi ", Script::Latin, FontFace::Sans}, {"สวัสดี", Script::Thai, FontFace::Thai}, {"!", Script::Common, FontFace::Sans}}},
      {"a number inside thai", "รับ 2 ชีวิต",
       {{"รับ ", Script::Thai, FontFace::Thai}, {"2 ", Script::Common, FontFace::Sans}, {"ชีวิต", Script::Thai, FontFace::Thai}}},
      {"thai label and score", "คะแนนสูงสุด: 1200",
       {{"คะแนนสูงสุด", Script::Thai, FontFace::Thai}, {": 1200", Script::Common, FontFace::Sans}}},
      {"all demo scripts",
       "Cadenza 你好 สวัสดี Tiếng Việt Привет Türkçe",
       {{"Cadenza ", Script::Latin, FontFace::Sans},
        {"你好 ", Script::Han, FontFace::CJK},
        {"สวัสดี ", Script::Thai, FontFace::Thai},
        {"Tiếng Việt ", Script::Latin, FontFace::Sans},
        {"Привет ", Script::Cyrillic, FontFace::Sans},
        {"Türkçe", Script::Latin, FontFace::Sans}}},
      {"only common", "12 - 34", {{"12 - 34", Script::Common, FontFace::Sans}}},
      {"invalid bytes are common", "\xFF\xFE", {{"\xFF\xFE", Script::Common, FontFace::Sans}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    const auto runs = engine::split_script_runs(c.input);
    // Stops the test here on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.name;
    std::size_t covered = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(c.input.substr(runs[i].begin, runs[i].end - runs[i].begin), c.runs[i].text) << c.name << " run " << i;
      EXPECT_EQ(runs[i].script, c.runs[i].script) << c.name << " run " << i;
      EXPECT_EQ(runs[i].face, c.runs[i].face) << c.name << " run " << i;
      // Each run must begin where the previous one ended. For "Cadenza 你好" the runs are bytes 0 to
      // 8 and 8 to 14, as each Han character takes three bytes.
      EXPECT_EQ(runs[i].begin, covered) << c.name << ": runs must tile the text";
      covered = runs[i].end;
    }
    // Catches a tail left out after the last run. For empty input there are no runs, and 0 equals
    // the size.
    EXPECT_EQ(covered, c.input.size()) << c.name;
  }
}

// A broken sequence gives one U+FFFD per bad byte and decoding resumes at the very next one: the
// two bytes of a cut-off character give two marks, and the "(" after a lone lead byte is kept.
TEST(ScriptRuns, Utf8DecodingHandlesTruncatedAndInvalidSequences) {
  struct DecodeCase {
    std::string bytes;
    std::vector<char32_t> cps;
  } cases[] = {
      {"A", {U'A'}},
      {"\xC3\xBC", {U'ü'}},
      {"\xE4\xBD\xA0", {U'你'}},
      {"\xF0\x9F\x8E\xB5", {U'\U0001F3B5'}},
      {"\xE4\xBD", {0xFFFD, 0xFFFD}},   // cut short
      {"\xC3(", {0xFFFD, U'('}},         // bad continuation
      {"\x80", {0xFFFD}},
  };
  for (const auto& c : cases) {
    std::vector<char32_t> got;
    // Advanced by next_code_point, which has to consume at least one byte even for bad input, or
    // the loop would not end.
    std::size_t pos = 0;
    while (pos < c.bytes.size()) got.push_back(engine::next_code_point(c.bytes, pos));
    EXPECT_EQ(got, c.cps);
  }
}

}  // namespace
