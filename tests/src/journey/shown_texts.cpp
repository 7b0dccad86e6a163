/*
 * Walks the node trees to gather the texts on screen, then sifts out those the chosen language
 * cannot account for. ShownTexts feeds Unlocalised, which compares whole strings with the language
 * table, with the caller's data (CatalogueTexts plus what the caller adds) and with the number
 * forms; Describe prints the remainder. The tables and the catalogue are read afresh on each call,
 * so the language may change between two calls.
 */
#include "tests/src/journey/shown_texts.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/text.hpp"
#include "src/shell/game_manager.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza::test {

namespace {

using Ostrel::Excel2Json::Export::TableHelper;

void collect(const engine::Node& n, const std::string& path, std::vector<ShownText>& out) {
  // An inactive node ends the walk for its whole subtree. Ancestors were checked on the way down,
  // so the node's own flag is enough here.
  if (!n.active_self()) return;
  const std::string here = path.empty() ? n.name() : path + "/" + n.name();
  if (auto* t = n.get_component<engine::Text>(); t && t->enabled() && !t->text.empty() && t->effective_color().a > 0)
    out.push_back({here, t->text});
  for (std::size_t i = 0; i < n.child_count(); ++i) collect(*n.child(i), here, out);
}

bool has_letter(std::string_view s) {
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    // The Unicode property also covers scripts without upper and lower case, so a Thai or Chinese
    // word counts as letters. The step below is one or two UTF-16 units, which keeps surrogate
    // pairs whole.
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    i += U16_LENGTH(c);
  }
  return false;
}

// Digits and symbols only, or a count written "X12" / "x12".
bool numeric(std::string_view s) {
  if (!has_letter(s)) return true;
  // "X12" passes because "12" has no letter; a lone "X" fails the size test and counts as a word.
  return s.size() > 1 && (s[0] == 'X' || s[0] == 'x') && !has_letter(s.substr(1));
}

}  // namespace

std::vector<ShownText> ShownTexts(const engine::Engine& engine) {
  std::vector<ShownText> out;
  // The cast only reaches the root nodes; the walk reads and changes nothing.
  auto& eng = const_cast<engine::Engine&>(engine);
  collect(eng.persistent().root(), "", out);
  collect(eng.scene().root(), "", out);
  return out;
}

std::set<std::string> CatalogueTexts() {
  std::set<std::string> out;
  // Before the catalogue exists only the languages' own names are returned.
  if (auto* gm = GameManager::Instance(); gm && gm->musicCenter)
    for (const auto& [id, info] : gm->musicCenter->MusicList_) {
      out.insert(info->musicName);
      out.insert(info->singerName);
    }
  for (const auto& row : TableHelper::AllTables().languageType.Data) out.insert(row.ShowName);
  return out;
}

std::vector<ShownText> Unlocalised(const std::vector<ShownText>& shown, EnumLanguageType language,
                                   const std::set<std::string>& data) {
  std::set<std::string> values;
  for (const auto& row : TableHelper::AllTables().language.Data) values.insert(row.Text(language));
  std::vector<ShownText> out;
  for (const ShownText& s : shown) {
    if (values.count(s.text) || numeric(s.text) || data.count(s.text)) continue;
    // The remainder must be non-empty and numeric: with the value "Level ", "Level 12" and "Level
    // x3" pass, while "Level up" is reported.
    bool valueThenNumber = false;
    for (const std::string& v : values)
      if (!v.empty() && s.text.size() > v.size() && s.text.compare(0, v.size(), v) == 0 &&
          numeric(std::string_view(s.text).substr(v.size())))
        valueThenNumber = true;
    if (!valueThenNumber) out.push_back(s);
  }
  return out;
}

std::string Describe(const std::vector<ShownText>& texts) {
  std::string out;
  for (const ShownText& t : texts) out += "  " + t.path + ": \"" + t.text + "\"\n";
  return out;
}

}  // namespace cadenza::test
