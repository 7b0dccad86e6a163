#pragma once
// Text folded for search: the form two texts share when a player would call them the same word.
// Accents and other marks shared by all scripts are dropped (Ó → o, ắ → a, ü → u), letters
// with a stroke or a ligature that have no decomposition are spelled out (đ → d, ø → o, ł → l,
// æ → ae), compatibility forms are unified (full-width Ａ, ﬁ) and case is fully folded (ß → ss,
// İ → i). Marks that belong to one script (Thai vowel and tone signs) are kept, since they
// change the word. Thread-safe.
#include <string>
#include <string_view>

namespace cadenza {

// UTF-8 in, UTF-8 out; invalid bytes become U+FFFD.
std::string FoldForSearch(std::string_view text);

// True when the folded `needle` occurs in the folded `haystack`; an empty needle matches.
bool FoldedContains(std::string_view haystack, std::string_view foldedNeedle);

}  // namespace cadenza
