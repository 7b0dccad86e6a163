/*
 * Maps each configuration field to a lookup in the current settings. The accessors pass their
 * field name and a default to one of three typed helpers, which derive the key through SettingKey.
 * CHANNEL and BUILD_TYPE go further and turn the text into an enum member, logging an error and
 * using a fixed member when it fits none. Nothing is cached, so a caller that needs a stable value
 * must keep its own copy.
 */
#include "src/sdk/app_config.hpp"

#include <spdlog/spdlog.h>

#include <cctype>
#include <charconv>

#include "engine/storage/settings.hpp"

namespace cadenza {
namespace {

// The returned string is the caller's own copy, so a later change of settings does not affect it.
std::string text(std::string_view field, std::string_view def) {
  return engine::Settings::current().get_string(AppConfig::SettingKey(field), def);
}
std::int32_t integer(std::string_view field, std::int32_t def) {
  // The setting is narrowed to 32 bits, so values have to fit that range.
  return static_cast<std::int32_t>(engine::Settings::current().get_int(AppConfig::SettingKey(field), def));
}
bool flag(std::string_view field, bool def) {
  return engine::Settings::current().get_bool(AppConfig::SettingKey(field), def);
}
// Accepts a number only if it takes up the whole text: "12" gives 12, while "12a" stops at the "a"
// and gives nothing. Empty text, a leading space or plus sign, and values beyond 32 bits give
// nothing either.
std::optional<std::int32_t> as_number(std::string_view s) {
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string AppConfig::SettingKey(std::string_view field) {
  std::string key = "sdk_";
  // tolower requires a value in unsigned char range, and a plain char may be negative, hence the
  // cast.
  for (char c : field) key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return key;
}

AppChannel AppConfig::CHANNEL() {
  std::string v = text("CHANNEL", "Tarn");
  if (auto c = AppChannelFromName(v)) return *c;
  // Tried after the name. A number counts only if ToString has a name for it, so an arbitrary
  // integer cannot become an enum value that no member stands for.
  if (auto n = as_number(v); n && !ToString(static_cast<AppChannel>(*n)).empty()) return static_cast<AppChannel>(*n);
  spdlog::error("setting sdk_channel names no channel: {}; using Tarn", v);
  return AppChannel::Tarn;
}
std::string AppConfig::VERSION() { return text("VERSION", "1.0.0"); }
// Resolved in the same order as CHANNEL: name, then number, then the default with an error in the
// log.
BuildType AppConfig::BUILD_TYPE() {
  std::string v = text("BUILD_TYPE", "Release");
  if (auto b = BuildTypeFromName(v)) return *b;
  if (auto n = as_number(v); n && !ToString(static_cast<BuildType>(*n)).empty()) return static_cast<BuildType>(*n);
  spdlog::error("setting sdk_build_type names no build type: {}; using Release", v);
  return BuildType::Release;
}
std::string AppConfig::BUILD_DATE_TIME() { return text("BUILD_DATE_TIME", "230830"); }

// For the channel ids from here on, -1 is what an unset field reads as.
std::int32_t AppConfig::BYTE_DANCE_ANDROID_CHANNEL_ID() { return integer("BYTE_DANCE_ANDROID_CHANNEL_ID", -1); }
std::int32_t AppConfig::DOUYIN_ZSDK_CHANNEL_ID() { return integer("DOUYIN_ZSDK_CHANNEL_ID", -1); }
std::int32_t AppConfig::KUAISHOU_ZSDK_CHANNEL_ID() { return integer("KUAISHOU_ZSDK_CHANNEL_ID", -1); }
std::int32_t AppConfig::HUAWEI_ZSDK_CHANNEL_ID() { return integer("HUAWEI_ZSDK_CHANNEL_ID", -1); }
std::int32_t AppConfig::WX_ZSDK_CHANNEL_ID() { return integer("WX_ZSDK_CHANNEL_ID", -1); }
std::int32_t AppConfig::VIVO_ZSDK_CHANNEL_ID() { return integer("VIVO_ZSDK_CHANNEL_ID", -1); }
std::int32_t AppConfig::OPPO_ZSDK_CHANNEL_ID() { return integer("OPPO_ZSDK_CHANNEL_ID", -1); }
std::int32_t AppConfig::BILIBILI_ZSDK_CHANNEL_ID() { return integer("BILIBILI_ZSDK_CHANNEL_ID", -1); }
std::string AppConfig::KUAISHOU_APP_ID() { return text("KUAISHOU_APP_ID", ""); }
std::string AppConfig::HUAWEI_APP_ID() { return text("HUAWEI_APP_ID", ""); }
std::string AppConfig::HUAWEI_ZSDK_VERSION_NAME() { return text("HUAWEI_ZSDK_VERSION_NAME", ""); }
// The defaults of the four switches differ: this one and the next are on when unset, the two after
// them off.
bool AppConfig::KUAISHOU_GE_IS_ON() { return flag("KUAISHOU_GE_IS_ON", true); }
bool AppConfig::BYTE_DANCE_GE_IS_ON() { return flag("BYTE_DANCE_GE_IS_ON", true); }
bool AppConfig::HUAWEI_KUAIGAME_GE_IS_ON() { return flag("HUAWEI_KUAIGAME_GE_IS_ON", false); }
bool AppConfig::BILIBILI_GE_IS_ON() { return flag("BILIBILI_GE_IS_ON", false); }
std::string AppConfig::KUAISHOU_GE_ACCESS_TOKEN() { return text("KUAISHOU_GE_ACCESS_TOKEN", ""); }
std::string AppConfig::BYTE_DANCE_GE_ACCESS_TOKEN() { return text("BYTE_DANCE_GE_ACCESS_TOKEN", ""); }
std::string AppConfig::BYTE_DANCE_GE_AES_KEY() { return text("BYTE_DANCE_GE_AES_KEY", ""); }
std::string AppConfig::HUAWEI_KUAIGAME_GE_ACCESS_TOKEN() { return text("HUAWEI_KUAIGAME_GE_ACCESS_TOKEN", ""); }
std::string AppConfig::BILIBILI_GE_ACCESS_TOKEN() { return text("BILIBILI_GE_ACCESS_TOKEN", ""); }
std::int32_t AppConfig::KUAISHOU_GE_VERSION() { return integer("KUAISHOU_GE_VERSION", 1); }
std::int32_t AppConfig::HUAWEI_KUAIGAME_GE_VERSION() { return integer("HUAWEI_KUAIGAME_GE_VERSION", 1); }
std::int32_t AppConfig::BILIBILI_GE_VERSION() { return integer("BILIBILI_GE_VERSION", 1); }
// Defaults to 0, unlike the three versions above, which default to 1.
std::int32_t AppConfig::BYTE_DANCE_GE_VERSION() { return integer("BYTE_DANCE_GE_VERSION", 0); }

}  // namespace cadenza
