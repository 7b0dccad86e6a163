#pragma once
// The build's SDK configuration. Each field is a setting (engine/storage Settings, key "sdk_" +
// the field name in lower case, e.g. "sdk_channel", "sdk_build_date_time"); a field the settings
// leave unset reads its default. Read at each access, so a test or tool that changes the current
// settings is seen at once. Access tokens and keys are secret settings and are never logged.
#include <cstdint>
#include <string>
#include <string_view>

#include "src/sdk/sdk_types.hpp"

namespace cadenza {

class AppConfig {
 public:
  // Read by the facade.
  static AppChannel CHANNEL();      // a member name ("Tarn") or its number ("1"); default Tarn
  static std::string VERSION();     // "1.0.0"
  static BuildType BUILD_TYPE();    // a member name or number; default Release
  static std::string BUILD_DATE_TIME();  // "230830"

  // Per-channel identifiers, read by channel implementations.
  static std::int32_t BYTE_DANCE_ANDROID_CHANNEL_ID();
  static std::int32_t DOUYIN_ZSDK_CHANNEL_ID();
  static std::int32_t KUAISHOU_ZSDK_CHANNEL_ID();
  static std::int32_t HUAWEI_ZSDK_CHANNEL_ID();
  static std::int32_t WX_ZSDK_CHANNEL_ID();
  static std::int32_t VIVO_ZSDK_CHANNEL_ID();
  static std::int32_t OPPO_ZSDK_CHANNEL_ID();
  static std::int32_t BILIBILI_ZSDK_CHANNEL_ID();
  static std::string KUAISHOU_APP_ID();
  static std::string HUAWEI_APP_ID();
  static std::string HUAWEI_ZSDK_VERSION_NAME();
  static bool KUAISHOU_GE_IS_ON();
  static bool BYTE_DANCE_GE_IS_ON();
  static bool HUAWEI_KUAIGAME_GE_IS_ON();
  static bool BILIBILI_GE_IS_ON();
  static std::string KUAISHOU_GE_ACCESS_TOKEN();
  static std::string BYTE_DANCE_GE_ACCESS_TOKEN();
  static std::string BYTE_DANCE_GE_AES_KEY();
  static std::string HUAWEI_KUAIGAME_GE_ACCESS_TOKEN();
  static std::string BILIBILI_GE_ACCESS_TOKEN();
  static std::int32_t KUAISHOU_GE_VERSION();
  static std::int32_t HUAWEI_KUAIGAME_GE_VERSION();
  static std::int32_t BILIBILI_GE_VERSION();
  static std::int32_t BYTE_DANCE_GE_VERSION();

  // "CHANNEL" -> "sdk_channel"
  static std::string SettingKey(std::string_view field);
};

}  // namespace cadenza
