#pragma once
// The interface languages. The enumeration itself is the table file's (its values are the
// language table's column order); this file holds the one table of member names (persisted under
// "userLanguage", reported to analytics) and the names the language list shows.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "src/tables/table_rows.hpp"

namespace cadenza {

using EnumLanguageType = Ostrel::Excel2Json::Export::EnumLanguageType;

inline constexpr int kLanguageCount = 11;

// Member, member name, shown name; in value order.
struct LanguageTypeText {
  EnumLanguageType type;
  std::string_view member;
  std::string_view shown;
};
inline constexpr std::array<LanguageTypeText, kLanguageCount> kLanguageTypeTexts{{
    {EnumLanguageType::Chinese, "Chinese", "简体中文"},
    {EnumLanguageType::English, "English", "English"},
    {EnumLanguageType::Portuguese, "Portuguese", "Português"},
    {EnumLanguageType::Spanish, "Spanish", "Español"},
    {EnumLanguageType::Vietnamese, "Vietnamese", "Tiếng Việt"},
    {EnumLanguageType::German, "German", "Deutsch"},
    {EnumLanguageType::Italian, "Italian", "Italiano"},
    {EnumLanguageType::French, "French", "Français"},
    {EnumLanguageType::Turkish, "Turkish", "Türkçe"},
    {EnumLanguageType::Thai, "Thai", "ประเทศไทย"},
    {EnumLanguageType::Russian, "Russian", "русский"},
}};

// True for the values 0 to 10.
bool IsLanguageType(EnumLanguageType type);
// The member name ("Chinese"); empty for a value outside the enumeration.
std::string_view LanguageTypeName(EnumLanguageType type);
// Exact (case-sensitive) member name to member.
std::optional<EnumLanguageType> LanguageTypeFromName(std::string_view name);
// The name the language list shows ("简体中文"); empty outside the enumeration.
std::string_view LanguageShowName(EnumLanguageType type);
std::optional<EnumLanguageType> LanguageTypeFromShowName(std::string_view shown);

}  // namespace cadenza
