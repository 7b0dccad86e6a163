/*
 * Converts languages to and from two texts, the persisted name and the shown one: forward by
 * indexing the shared table with the enum value, backward by scanning it.
 */
#include "src/localisation/enum_language_type.hpp"

namespace cadenza {

bool IsLanguageType(EnumLanguageType type) {
  int v = static_cast<int>(type);
  return v >= 0 && v < kLanguageCount;
}

std::string_view LanguageTypeName(EnumLanguageType type) {
  // The value doubles as the row index, so the table rows must stay in value order.
  return IsLanguageType(type) ? kLanguageTypeTexts[static_cast<int>(type)].member : std::string_view{};
}

std::optional<EnumLanguageType> LanguageTypeFromName(std::string_view name) {
  for (const auto& row : kLanguageTypeTexts)
    if (row.member == name) return row.type;
  return std::nullopt;
}

std::string_view LanguageShowName(EnumLanguageType type) {
  return IsLanguageType(type) ? kLanguageTypeTexts[static_cast<int>(type)].shown : std::string_view{};
}

std::optional<EnumLanguageType> LanguageTypeFromShowName(std::string_view shown) {
  for (const auto& row : kLanguageTypeTexts)
    if (row.shown == shown) return row.type;
  return std::nullopt;
}

}  // namespace cadenza
