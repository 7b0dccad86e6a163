#pragma once
// What the player reads on a screen, and the check that every word of it is in the player's
// language: each shown text must be a text of the language table in the current language, a
// number (or symbols without letters), catalogue data (song titles and artists, the languages'
// own names), or a table text followed by a number ("Best score: 1200").
#include <set>
#include <string>
#include <vector>

#include "src/localisation/enum_language_type.hpp"

namespace engine {
class Engine;
}

namespace cadenza::test {

struct ShownText {
  std::string path;  // node names from the scene root, "/"-separated
  std::string text;
};

// Every non-empty text of the persistent and current scenes on an active node, enabled, with an
// opacity above zero after its groups' opacity.
std::vector<ShownText> ShownTexts(const engine::Engine& engine);

// Words the table cannot have given for `language`: the catalogue's and the languages' names.
std::set<std::string> CatalogueTexts();

// The texts of `shown` that are none of the accepted kinds above, for `language`.
std::vector<ShownText> Unlocalised(const std::vector<ShownText>& shown, EnumLanguageType language,
                                   const std::set<std::string>& data);

// "path: text" lines, for a failure message.
std::string Describe(const std::vector<ShownText>& texts);

}  // namespace cadenza::test
