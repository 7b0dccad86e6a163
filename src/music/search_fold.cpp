/*
 * Reduces text to a bare search form and tests whether one text occurs in another. Text passes
 * through canonical decomposition, removal of shared accents, compatibility case folding and a
 * small table of spelled-out letters, in that order. Decomposing first is what exposes an accent
 * as a mark of its own, and the table can hold lower-case letters alone because folding has
 * already run.
 */
#include "src/music/search_fold.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <spdlog/spdlog.h>

namespace cadenza {

namespace {

// Letters that neither decompose nor fold to a plain Latin letter, lower case (the fold runs first).
struct Spelled {
  UChar32 letter;
  const char16_t* as;
};
constexpr Spelled kSpelled[] = {
    {U'đ', u"d"}, {U'ð', u"d"}, {U'ø', u"o"}, {U'ł', u"l"}, {U'ħ', u"h"}, {U'ŧ', u"t"},
    {U'ı', u"i"}, {U'ɨ', u"i"}, {U'ƀ', u"b"}, {U'ǥ', u"g"}, {U'ƶ', u"z"}, {U'æ', u"ae"},
    {U'œ', u"oe"}, {U'þ', u"th"},
};

const char16_t* spelled(UChar32 c) {
  for (const Spelled& s : kSpelled)
    if (s.letter == c) return s.as;
  return nullptr;
}

// A nonspacing mark that no single script owns: the combining accents.
bool shared_mark(UChar32 c) {
  if (u_charType(c) != U_NON_SPACING_MARK) return false;
  UErrorCode err = U_ZERO_ERROR;
  return uscript_getScript(c, &err) == USCRIPT_INHERITED && U_SUCCESS(err);
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(err);
  // One check covers both lookups, since ICU functions return at once when err already holds a
  // failure.
  if (U_FAILURE(err)) {
    spdlog::error("search fold: ICU normalisers unavailable ({})", u_errorName(err));
    return std::string(text);
  }
  const icu::UnicodeString decomposed =
      nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), err);
  icu::UnicodeString bare;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    // A character outside the basic plane takes two UTF-16 units, so i moves by the character's
    // length.
    i += U16_LENGTH(c);
    if (!shared_mark(c)) bare.append(c);
  }
  const icu::UnicodeString folded = fold->normalize(bare, err);
  icu::UnicodeString out;
  for (int32_t i = 0; i < folded.length();) {
    const UChar32 c = folded.char32At(i);
    i += U16_LENGTH(c);
    if (const char16_t* s = spelled(c))
      out.append(icu::UnicodeString(s));
    else
      out.append(c);
  }
  // Covers both normalize calls; on failure the caller gets the text back unfolded.
  if (U_FAILURE(err)) {
    spdlog::error("search fold: {} ({})", text, u_errorName(err));
    return std::string(text);
  }
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

// The haystack alone is folded here, so the caller folds the needle first: "Điện" becomes "dien",
// which "die" matches and "Điệ" does not.
bool FoldedContains(std::string_view haystack, std::string_view foldedNeedle) {
  return FoldForSearch(haystack).find(foldedNeedle) != std::string::npos;
}

}  // namespace cadenza
