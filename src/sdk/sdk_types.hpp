#pragma once
// The SDK layer's enumerations and the event payload type. Member names double as reported
// texts, so each enumeration has one table mapping members to their names (sdk_types.cpp).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace cadenza {

enum class AppChannel : std::int32_t {
  Tarn = 1, Google = 2, IOSInland = 3, IOSOverseas = 4, ByteDanceMiniGame = 5, Test = 6, WeChat = 7,
  ByteDanceMiniGameIOS = 8, OppoMini = 9, VivoMini = 10, PeloGoogle = 11, WeChat_BRIM = 12,
  Vivo_BRIM = 13, Oppo_BRIM = 14, WeChat_ZSDK = 15, Vivo_ZSDK = 16, Oppo_ZSDK = 17,
  Douyin_ZSDK_Android = 18, Douyin_ZSDK_IOS = 19, IOS_VELM_China = 20, IOS_VELM_Sea = 21,
  Android_Light = 22, Kuaishou_ZSDK_Android = 23, Huawei_ZSDK = 24, Bilibili_ZSDK = 25,
  Kuaishou_ZSDK = 26,
};

enum class BuildType : std::int32_t { Base = 0, Alpha = 1, Beta = 2, RC = 3, Release = 4 };

// The store or sub-channel a channel SDK reports.
enum class ChannelName : std::int32_t {
  Unknown = -1, Vestrian = 1000, UC = 1001, _360 = 1003, Baidu = 1004, XiaoMi = 1005, _4399 = 1006,
  Oppo = 1007, Vivo = 1008, Huawei = 1012, Meizu = 1019, YingYongBao = 1041, XiaoQi = 1055,
  Nubia = 1131, UCSingle = 1137, KuaiShou = 1158, HuaWei_Sea = 1182, YiJiaEPSDK = 1199,
  _233LeYuan = 1208, GuangGaoQuDao = 1238, TapTap = 1239, BanHaoZhuanYong = 2000,
  DouYinFaXingRen_AD = 2003, HaoYouKuaiBao_AD = 2004, KuaiShou_AD = 2005, JvLiang_AD = 2006,
  Sigmob_AD = 2007, Mintegral_AD = 2008, MoMoYu_AD = 2009, KuKuPao_AD = 2010, _233_AD = 2011,
  KuaiShou_EPSDK = 2012, JinRiTouTiao_EPSDK = 2013, Sigmob_EPSDK = 2014, Mintegral_EPSDK = 2015,
  Tencent_EPSDK = 2016, _7723_EPSDK = 2017, _7723_AD = 2018, _4399_AD = 2019, TapTap_EPSDK = 2020,
  MoMoYu_EPSDK = 2021, HaoYouKuaiBao_EPSDK = 2022, YingYongHui_EPSDK = 2023, KuKuPao_EPSDK = 2024,
  DouYinFaXingRen_EPSDK = 2025, _233_EPSDK = 2026, HuaWeiYingYong = 2027, TapTap_AD = 2028,
  DouYinZhiBo_Unite = 2029, BaiZeHuDong = 2030, MiGu_EPSDK = 2034, Ohayoo_AD = 2035,
  Honor_Sea = 2037, BiliBili = 2038, MoMoYu_Unite = 2039, WuFanYouXiTing = 2046,
};

enum class EventLevel : std::int32_t {
  Level_0 = 0, Level_1, Level_2, Level_3, Level_4, Level_5, Level_6, Level_7, Level_8, Level_9, Level_10,
};

enum class BannerType : std::int32_t { Bottom = 0, Top = 1 };

enum class CallBackCode : std::int32_t { IntersOnClose = 0 };

// Member name <-> value. Names are exact ("Douyin_ZSDK_Android", "_360"); unknown values give "".
std::string_view ToString(AppChannel v);
std::string_view ToString(BuildType v);
std::string_view ToString(ChannelName v);
std::string_view ToString(EventLevel v);
std::string_view ToString(BannerType v);
std::optional<AppChannel> AppChannelFromName(std::string_view name);
std::optional<BuildType> BuildTypeFromName(std::string_view name);
std::optional<ChannelName> ChannelNameFromName(std::string_view name);
std::optional<ChannelName> ChannelNameFromValue(std::int32_t value);
// Every member, in declaration order (for round-trip tests and tools).
const std::map<std::int32_t, std::string_view>& AppChannelNames();
const std::map<std::int32_t, std::string_view>& ChannelNameNames();

// One value of an event or user-property payload.
using KVValue = std::variant<std::string, std::int32_t, float, bool>;

// A string-keyed map of event or user-property values.
class KVItems {
 public:
  KVItems() = default;
  KVItems(std::initializer_list<std::pair<const std::string, KVValue>> items) : items_(items) {}

  void Add(std::string key, KVValue value) { items_[std::move(key)] = std::move(value); }
  bool Has(std::string_view key) const { return items_.find(std::string(key)) != items_.end(); }
  const KVValue* Get(std::string_view key) const;
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const std::map<std::string, KVValue>& items() const { return items_; }
  bool operator==(const KVItems&) const = default;

  // {"key": value, ...} with numbers and bools as JSON numbers and bools.
  nlohmann::json ToJsonObject() const;
  std::string ToJson() const { return ToJsonObject().dump(); }

 private:
  std::map<std::string, KVValue> items_;
};

// A payload value given as a flat array element: text, integer, float or bool; a missing value
// (std::monostate) is allowed where the callers permit it.
using KVArg = std::variant<std::monostate, std::string, std::int32_t, float, bool>;
// Text form of an array element, as used for keys ("" for a missing element).
std::string KVArgText(const KVArg& arg);

}  // namespace cadenza
