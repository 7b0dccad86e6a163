/*
 * Translates channel and analytics names to enum values and back through two small tables, and
 * fills GameSetting from the settings when it is constructed. The tables serve both directions, so
 * a new enum member needs a row there to be read or named.
 */
#include "src/core/game_setting.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <utility>

#include "engine/storage/settings.hpp"

namespace cadenza {

namespace {
constexpr std::array<std::pair<std::string_view, ChannelType>, 5> kChannels{{
    {"Android", ChannelType::Android},
    {"Ios", ChannelType::Ios},
    {"WeiXin", ChannelType::WeiXin},
    {"TiKTok", ChannelType::TiKTok},
    {"NoAd", ChannelType::NoAd},
}};
constexpr std::array<std::pair<std::string_view, AnalyticsType>, 2> kAnalytics{{
    {"NoAnalytics", AnalyticsType::NoAnalytics},
    {"GravityEngine", AnalyticsType::GravityEngine},
}};
}  // namespace

ChannelType ChannelTypeFromName(std::string_view name, ChannelType fallback) {
  // The match is exact, case included: "android" finds no row, so it is logged and gives the
  // fallback, NoAd by default.
  for (auto& [n, v] : kChannels)
    if (n == name) return v;
  spdlog::warn("unknown channel '{}'; using {}", name, ChannelTypeName(fallback));
  return fallback;
}

std::string_view ChannelTypeName(ChannelType type) {
  for (auto& [n, v] : kChannels)
    if (v == type) return n;
  // Reached only for a value without a row, such as an integer cast to the enum.
  return "";
}

AnalyticsType AnalyticsTypeFromName(std::string_view name, AnalyticsType fallback) {
  for (auto& [n, v] : kAnalytics)
    if (n == name) return v;
  spdlog::warn("unknown analytics back end '{}'; using {}", name, AnalyticsTypeName(fallback));
  return fallback;
}

std::string_view AnalyticsTypeName(AnalyticsType type) {
  for (auto& [n, v] : kAnalytics)
    if (v == type) return n;
  return "";
}

GameSetting::GameSetting() {
  const auto& s = engine::Settings::current();
  appChannelType = ChannelTypeFromName(s.get_string("channel"));
  analyticsType = AnalyticsTypeFromName(s.get_string("analytics"));
}

}  // namespace cadenza
