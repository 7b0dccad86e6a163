#pragma once
// The sound effects. A member's text is the key its clip registers under, so the effect clips
// shipped in the asset packages are named after these members.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace cadenza {

enum class EnumSoundName : int {
  返回 = 0,
  复活倒计时 = 1,
  功能切换 = 2,  // the default click of buttons and toggles
  开始按钮 = 3,
  胜利结算 = 4,
  失败红色琴键 = 5,
  失败结算 = 6,
  金币获得 = 7,
  金币收集 = 8,
  金币出现 = 9,
  奖励进度积累 = 10,
  绿点点亮叮 = 11,
};

// The one table of members and their texts, in member order.
inline constexpr std::array<std::pair<EnumSoundName, std::string_view>, 12> kEnumSoundNameTexts{{
    {EnumSoundName::返回, "返回"},
    {EnumSoundName::复活倒计时, "复活倒计时"},
    {EnumSoundName::功能切换, "功能切换"},
    {EnumSoundName::开始按钮, "开始按钮"},
    {EnumSoundName::胜利结算, "胜利结算"},
    {EnumSoundName::失败红色琴键, "失败红色琴键"},
    {EnumSoundName::失败结算, "失败结算"},
    {EnumSoundName::金币获得, "金币获得"},
    {EnumSoundName::金币收集, "金币收集"},
    {EnumSoundName::金币出现, "金币出现"},
    {EnumSoundName::奖励进度积累, "奖励进度积累"},
    {EnumSoundName::绿点点亮叮, "绿点点亮叮"},
}};

// The member's text; empty for a value outside the enumeration.
std::string_view SoundNameText(EnumSoundName sound);
std::optional<EnumSoundName> SoundNameFromText(std::string_view text);

}  // namespace cadenza
