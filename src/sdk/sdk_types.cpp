/*
 * Converts the SDK's enums to names and some of them back, and turns analytics values into JSON or
 * text. The tables are keyed by numeric value: ToString looks the number up, while the FromName
 * functions scan for the name and cast its number to the enum, so table keys must equal the
 * enumerators' values. Unknown input gives an empty view or nullopt rather than an exception.
 */
#include "src/sdk/sdk_types.hpp"

#include <charconv>
#include <cstdlib>

#include <cstdio>

namespace cadenza {
namespace {

using NameTable = std::map<std::int32_t, std::string_view>;

// The views point at string literals, so they stay valid for the whole program; an unlisted number
// gives an empty view, which callers must check for themselves.
std::string_view name_of(const NameTable& t, std::int32_t v) {
  auto it = t.find(v);
  return it == t.end() ? std::string_view{} : it->second;
}

// An exact, case-sensitive scan in key order: "HuaWei_Sea" gives 1182, "Huawei_Sea" nothing. A
// name listed twice would give its lowest number.
std::optional<std::int32_t> value_of(const NameTable& t, std::string_view name) {
  for (auto& [v, n] : t)
    if (n == name) return v;
  return std::nullopt;
}

const NameTable& build_types() {
  static const NameTable t = {
      {0, "Base"},
      {1, "Alpha"},
      {2, "Beta"},
      {3, "RC"},
      {4, "Release"},
  };
  return t;
}
const NameTable& event_levels() {
  static const NameTable t = {
      {0, "Level_0"},
      {1, "Level_1"},
      {2, "Level_2"},
      {3, "Level_3"},
      {4, "Level_4"},
      {5, "Level_5"},
      {6, "Level_6"},
      {7, "Level_7"},
      {8, "Level_8"},
      {9, "Level_9"},
      {10, "Level_10"},
  };
  return t;
}
const NameTable& banner_types() {
  static const NameTable t = {
      {0, "Bottom"},
      {1, "Top"},
  };
  return t;
}

}  // namespace

// The numbers run without a gap from 1 to 26; 0 is no channel here and gives an empty name.
const NameTable& AppChannelNames() {
  static const NameTable t = {
      {1, "Tarn"},
      {2, "Google"},
      {3, "IOSInland"},
      {4, "IOSOverseas"},
      {5, "ByteDanceMiniGame"},
      {6, "Test"},
      {7, "WeChat"},
      {8, "ByteDanceMiniGameIOS"},
      {9, "OppoMini"},
      {10, "VivoMini"},
      {11, "PeloGoogle"},
      {12, "WeChat_BRIM"},
      {13, "Vivo_BRIM"},
      {14, "Oppo_BRIM"},
      {15, "WeChat_ZSDK"},
      {16, "Vivo_ZSDK"},
      {17, "Oppo_ZSDK"},
      {18, "Douyin_ZSDK_Android"},
      {19, "Douyin_ZSDK_IOS"},
      {20, "IOS_VELM_China"},
      {21, "IOS_VELM_Sea"},
      {22, "Android_Light"},
      {23, "Kuaishou_ZSDK_Android"},
      {24, "Huawei_ZSDK"},
      {25, "Bilibili_ZSDK"},
      {26, "Kuaishou_ZSDK"},
  };
  return t;
}

// The numbers have gaps, 1002 for one, so a range check cannot replace a lookup. Names starting
// with a digit carry an underscore, and the lookup needs it: "_360" is found, "360" is not.
const NameTable& ChannelNameNames() {
  static const NameTable t = {
      {-1, "Unknown"},
      {1000, "Vestrian"},
      {1001, "UC"},
      {1003, "_360"},
      {1004, "Baidu"},
      {1005, "XiaoMi"},
      {1006, "_4399"},
      {1007, "Oppo"},
      {1008, "Vivo"},
      {1012, "Huawei"},
      {1019, "Meizu"},
      {1041, "YingYongBao"},
      {1055, "XiaoQi"},
      {1131, "Nubia"},
      {1137, "UCSingle"},
      {1158, "KuaiShou"},
      {1182, "HuaWei_Sea"},
      {1199, "YiJiaEPSDK"},
      {1208, "_233LeYuan"},
      {1238, "GuangGaoQuDao"},
      {1239, "TapTap"},
      {2000, "BanHaoZhuanYong"},
      {2003, "DouYinFaXingRen_AD"},
      {2004, "HaoYouKuaiBao_AD"},
      {2005, "KuaiShou_AD"},
      {2006, "JvLiang_AD"},
      {2007, "Sigmob_AD"},
      {2008, "Mintegral_AD"},
      {2009, "MoMoYu_AD"},
      {2010, "KuKuPao_AD"},
      {2011, "_233_AD"},
      {2012, "KuaiShou_EPSDK"},
      {2013, "JinRiTouTiao_EPSDK"},
      {2014, "Sigmob_EPSDK"},
      {2015, "Mintegral_EPSDK"},
      {2016, "Tencent_EPSDK"},
      {2017, "_7723_EPSDK"},
      {2018, "_7723_AD"},
      {2019, "_4399_AD"},
      {2020, "TapTap_EPSDK"},
      {2021, "MoMoYu_EPSDK"},
      {2022, "HaoYouKuaiBao_EPSDK"},
      {2023, "YingYongHui_EPSDK"},
      {2024, "KuKuPao_EPSDK"},
      {2025, "DouYinFaXingRen_EPSDK"},
      {2026, "_233_EPSDK"},
      {2027, "HuaWeiYingYong"},
      {2028, "TapTap_AD"},
      {2029, "DouYinZhiBo_Unite"},
      {2030, "BaiZeHuDong"},
      {2034, "MiGu_EPSDK"},
      {2035, "Ohayoo_AD"},
      {2037, "Honor_Sea"},
      {2038, "BiliBili"},
      {2039, "MoMoYu_Unite"},
      {2046, "WuFanYouXiTing"},
  };
  return t;
}

std::string_view ToString(AppChannel v) { return name_of(AppChannelNames(), static_cast<std::int32_t>(v)); }
std::string_view ToString(BuildType v) { return name_of(build_types(), static_cast<std::int32_t>(v)); }
std::string_view ToString(ChannelName v) { return name_of(ChannelNameNames(), static_cast<std::int32_t>(v)); }
std::string_view ToString(EventLevel v) { return name_of(event_levels(), static_cast<std::int32_t>(v)); }
std::string_view ToString(BannerType v) { return name_of(banner_types(), static_cast<std::int32_t>(v)); }

std::optional<AppChannel> AppChannelFromName(std::string_view name) {
  auto v = value_of(AppChannelNames(), name);
  return v ? std::optional<AppChannel>(static_cast<AppChannel>(*v)) : std::nullopt;
}
std::optional<BuildType> BuildTypeFromName(std::string_view name) {
  auto v = value_of(build_types(), name);
  return v ? std::optional<BuildType>(static_cast<BuildType>(*v)) : std::nullopt;
}
std::optional<ChannelName> ChannelNameFromName(std::string_view name) {
  auto v = value_of(ChannelNameNames(), name);
  return v ? std::optional<ChannelName>(static_cast<ChannelName>(*v)) : std::nullopt;
}
// Checks the table before casting, since a cast alone would accept unlisted numbers: 1007 gives
// Oppo, 1002 gives nullopt, and -1 gives the listed Unknown rather than nullopt.
std::optional<ChannelName> ChannelNameFromValue(std::int32_t value) {
  if (ChannelNameNames().count(value) == 0) return std::nullopt;
  return static_cast<ChannelName>(value);
}

// Points at the stored value, not a copy; null means the key is absent.
const KVValue* KVItems::Get(std::string_view key) const {
  auto it = items_.find(std::string(key));
  return it == items_.end() ? nullptr : &it->second;
}

nlohmann::json KVItems::ToJsonObject() const {
  // Starting from an object makes an empty set serialise as {} rather than null.
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : items_) {
    if (const float* f = std::get_if<float>(&v)) {
      // The float's shortest text read as a double: 83.0866 stays 83.0866, not 83.08660125732422.
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
      // to_chars writes no terminator, so the digits go through a std::string before strtod; if
      // the conversion fails, the plainly widened value is used.
      j[k] = ec == std::errc{} ? std::strtod(std::string(buf, end).c_str(), nullptr) : static_cast<double>(*f);
    } else {
      // A structured binding is captured through an init-capture: clang 14 cannot capture one.
      std::visit([&j, &key = k](auto&& x) { j[key] = x; }, v);
    }
  }
  return j;
}

// Each alternative has its own overload, so a bool reads True or False instead of 1 or 0, and an
// unset argument gives an empty text.
std::string KVArgText(const KVArg& arg) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const {
      char buf[32];
      // %g keeps six significant digits: 83.0866 prints whole, 1234.567 becomes 1234.57 and
      // 1234567 becomes 1.23457e+06. Output this short fits the buffer with room to spare.
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
      return buf;
    }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
  };
  return std::visit(Visitor{}, arg);
}

}  // namespace cadenza
