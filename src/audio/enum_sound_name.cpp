/*
 * Converts sound effects to their texts and back through the shared table.
 */
#include "src/audio/enum_sound_name.hpp"

namespace cadenza {

// Uses the value as a row index, so the rows must follow the member values from 0 without gaps. A
// negative value wraps to a huge size_t and fails the range check.
std::string_view SoundNameText(EnumSoundName sound) {
  const auto i = static_cast<std::size_t>(sound);
  if (i >= kEnumSoundNameTexts.size()) return {};
  return kEnumSoundNameTexts[i].second;
}

std::optional<EnumSoundName> SoundNameFromText(std::string_view text) {
  for (const auto& [member, member_text] : kEnumSoundNameTexts)
    if (member_text == text) return member;
  return std::nullopt;
}

}  // namespace cadenza
