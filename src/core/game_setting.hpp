#pragma once
// Which distribution channel and analytics back end this build is for. Placed in the first scene;
// its values come from the settings "channel" and "analytics" (docs/settings.md), read when the
// component is created. The publisher-SDK layer reads them.
#include <string_view>

#include "src/core/singletons.hpp"

namespace cadenza {

enum class ChannelType : int { Android = 0, Ios = 1, WeiXin = 2, TiKTok = 3, NoAd = 4 };
enum class AnalyticsType : int { NoAnalytics = 0, GravityEngine = 1 };

// Member name <-> value; unknown names read as the given fallback (and are logged).
ChannelType ChannelTypeFromName(std::string_view name, ChannelType fallback = ChannelType::NoAd);
std::string_view ChannelTypeName(ChannelType type);
AnalyticsType AnalyticsTypeFromName(std::string_view name, AnalyticsType fallback = AnalyticsType::NoAnalytics);
std::string_view AnalyticsTypeName(AnalyticsType type);

class GameSetting : public PlacedSingleton<GameSetting> {
 public:
  // Reads the settings.
  GameSetting();

  ChannelType appChannelType = ChannelType::NoAd;
  AnalyticsType analyticsType = AnalyticsType::NoAnalytics;

  bool IsAndroid() const { return appChannelType == ChannelType::Android; }
  bool IsIos() const { return appChannelType == ChannelType::Ios; }
  bool IsWeiXin() const { return appChannelType == ChannelType::WeiXin; }
  bool IsTiKTok() const { return appChannelType == ChannelType::TiKTok; }
  bool IsNoAd() const { return appChannelType == ChannelType::NoAd; }
  bool isGravityEngine() const { return analyticsType == AnalyticsType::GravityEngine; }
};

}  // namespace cadenza
