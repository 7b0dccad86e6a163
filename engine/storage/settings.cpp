/*
 * Looks up text settings by key in layers: a process environment variable, then values read from
 * one JSON file, then a built-in table of defaults. Loading flattens JSON scalars to text, and the
 * typed reads parse that text again on each call, so a bad value shows up when it is read and not
 * at load. An empty result makes the integer and boolean reads fall back to the caller's default.
 * One process-wide instance starts empty and is replaced as a whole, normally before other code
 * reads it.
 */
#include "engine/storage/settings.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/storage/atomic_file.hpp"

namespace engine {

// The table is built on the first call and lives until the process ends, so pointers to its rows
// stay valid. The third field drives masking: a row marked true has its value withheld by
// describe() and by the warning in get_int(). A row with an empty default leaves the choice to the
// caller of get_int() or get_bool().
const std::vector<SettingInfo>& Settings::known() {
  static const std::vector<SettingInfo> table = {
      {"channel", "NoAd", false, "distribution channel: Android, Ios, WeiXin, TiKTok, NoAd"},
      {"analytics", "NoAnalytics", false, "analytics back end: NoAnalytics, GravityEngine"},
      {"content_base_url", "", false,
       "base address of songs, charts, covers, BlockWords.txt, Pos.json; empty: file:// URL of the "
       "content pack's web/ folder"},
      {"billboard_base_url", "", false, "billboard (leaderboard) server base address; empty: offline"},
      {"cos_app_id", "", false, "remote storage: application id"},
      {"cos_secret_id", "", true, "remote storage: secret id"},
      {"cos_secret_key", "", true, "remote storage: secret key"},
      {"cos_credential_lifetime_sec", "1800", false, "remote storage: credential lifetime, seconds"},
      {"cos_region", "", false, "remote storage: region, e.g. ap-guangzhou"},
      {"cos_bucket", "", false, "remote storage: bucket name"},
      {"cos_key_prefix", "", false, "remote storage: object key prefix"},
      // SDK layer (src/sdk, src/ads, docs/settings.md "SDK, adverts and analytics").
      {"sdk_channel", "Tarn", false, "SDK distribution channel: an AppChannel member name or number"},
      {"sdk_class", "", false, "SDK channel class by full name (e.g. Zorva.ZorvaTestSdk); empty: the binding"},
      {"sdk_version", "1.0.0", false, "SDK version (first part of the version code)"},
      {"sdk_build_type", "Release", false, "SDK build type: Base, Alpha, Beta, RC, Release"},
      {"sdk_build_date_time", "230830", false, "SDK build date in the version code"},
      {"sdk_kuaishou_ge_access_token", "", true, "channel analytics access token"},
      {"sdk_byte_dance_ge_access_token", "", true, "channel analytics access token"},
      {"sdk_byte_dance_ge_aes_key", "", true, "channel analytics AES key"},
      {"sdk_huawei_kuaigame_ge_access_token", "", true, "channel analytics access token"},
      {"sdk_bilibili_ge_access_token", "", true, "channel analytics access token"},
      {"remote_config_url", "", false, "remote configuration document (JSON object); empty: none"},
      {"analytics_log_backend", "jsonl", false, "analytics back end of the Tarn channel: jsonl, none"},
      {"analytics_log_file", "analytics/events.jsonl", false, "analytics log, relative to the data folder"},
      {"house_ad_video", "true", false, "house adverts: rewarded videos offered"},
      {"house_ad_inters", "true", false, "house adverts: interstitials offered"},
      {"house_ad_native_icon", "true", false, "house adverts: native icons drawn"},
      {"house_ad_video_sec", "5", false, "house adverts: rewarded video length, seconds"},
      {"house_ad_inters_sec", "3", false, "house adverts: interstitial length, seconds"},
      {"house_ad_load_sec", "1", false, "house adverts: load time before the next advert is ready, seconds"},
      {"tarn_channel_name", "Vestrian", false, "store the Tarn channel reports (a ChannelName member)"},
      {"tarn_special_game_switch", "false", false, "the publisher's special game switch"},
      {"block_words_url", "", false, "blocked-word list; empty: <content base>/BlockWords.txt"},
      {"native_pos_url", "", false, "native icon position file; empty: <content base>/Pos.json"},
      {"prefs_secret", "", true,
       "64 hex digits keying the obfuscating preference store; empty: the data folder's prefs.key"},
  };
  return table;
}

// Letters and digits are upper-cased and any other character becomes an underscore, so "a.b" and
// "a_b" map to the same variable. The casts to unsigned char are needed because the <cctype>
// functions are undefined for negative char values.
std::string setting_env_name(std::string_view key) {
  std::string out = "CADENZA_";
  for (char c : key) out.push_back(std::isalnum(static_cast<unsigned char>(c))
                                       ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                       : '_');
  return out;
}

namespace {
// A linear search with exact, case-sensitive matching; nullptr means the key has no row in the
// table.
const SettingInfo* find_known(std::string_view key) {
  for (auto& k : Settings::known())
    if (k.key == key) return &k;
  return nullptr;
}
bool is_secret(std::string_view key) {
  auto* k = find_known(key);
  return k && k->secret;
}
}  // namespace

Settings Settings::load(const std::vector<std::filesystem::path>& files) {
  Settings s;
  // Files are alternatives and are not merged: the first one that parses to an object ends the
  // search, even if it is empty. With no usable file the result holds no file values, and lookups
  // rest on the environment and the table.
  for (auto& f : files) {
    std::string text;
    // A file that cannot be read is passed over without a log line, since either of the usual
    // places may lack one.
    if (!read_file(f, text)) continue;
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
      // Null is not an object, so a parse failure joins the rejection path just below and the next
      // file is tried.
      j = nullptr;  // some faults (number overflow) throw even with exceptions off
    }
    if (!j.is_object()) {
      spdlog::error("settings file {} is not a JSON object; ignored", f.string());
      continue;
    }
    // Each scalar becomes the text the typed reads expect: true becomes "true", 5 becomes "5" and
    // 1.5 becomes "1.5". Null, arrays and nested objects are skipped with a warning, and the
    // remaining keys still load.
    for (auto& [k, v] : j.items()) {
      if (v.is_string())
        s.file_values_[k] = v.get<std::string>();
      else if (v.is_boolean())
        s.file_values_[k] = v.get<bool>() ? "true" : "false";
      else if (v.is_number_integer())
        s.file_values_[k] = std::to_string(v.get<long long>());
      else if (v.is_number())
        s.file_values_[k] = v.dump();
      else
        spdlog::warn("settings file {}: '{}' is not a scalar; ignored", f.string(), k);
    }
    s.source_ = f;
    spdlog::info("settings read from {}", f.string());
    break;
  }
  return s;
}

Settings Settings::load_default(const std::filesystem::path& data_dir, const std::filesystem::path& exe_dir) {
  return load({data_dir / "settings.json", exe_dir / "settings.json"});
}

std::optional<std::string> Settings::raw(std::string_view key) const {
  // The environment is queried on each lookup, so a change made after loading is seen. A variable
  // set to nothing still counts as present and hides the file's value. The text is copied because
  // the buffer belongs to the environment.
  if (const char* env = std::getenv(setting_env_name(key).c_str())) return std::string(env);
  if (auto it = file_values_.find(key); it != file_values_.end()) return it->second;
  return std::nullopt;
}

// Table defaults do not count here, while a value set to empty text does.
bool Settings::has(std::string_view key) const { return raw(key).has_value(); }

std::string Settings::get_string(std::string_view key, std::string_view def) const {
  if (auto v = raw(key)) return *v;
  // For a known key the table's default wins over `def`, even when that default is empty.
  if (auto* k = find_known(key)) return std::string(k->default_value);
  return std::string(def);
}

long long Settings::get_int(std::string_view key, long long def) const {
  std::string v = get_string(key, "");
  // Empty text covers an unknown key, an empty table default and a value deliberately set to
  // nothing; all three give `def` without a warning.
  if (v.empty()) return def;
  long long n = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be one number in range. "1800" passes; "30s" parses 30 but stops before
  // the end, so it is refused, as are "1.5", a leading space and an overflowing value.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) {
    if (is_secret(key))
      spdlog::warn("setting '{}' is not an integer; using {}", key, def);
    else
      spdlog::warn("setting '{}' = '{}' is not an integer; using {}", key, v, def);
    return def;
  }
  return n;
}

bool Settings::get_bool(std::string_view key, bool def) const {
  std::string v = get_string(key, "");
  if (v.empty()) return def;
  // Lower-casing makes the match case-insensitive, so "TRUE" and "On" are accepted. The lambda
  // takes unsigned char to keep std::tolower defined for bytes above 127.
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  spdlog::warn("setting '{}' is not a bool; using {}", key, def);
  return def;
}

std::string Settings::describe() const {
  std::string out;
  // Walks the table, so a key found solely in the file is not listed. For a secret row just its
  // presence is printed.
  for (auto& k : known()) {
    out += std::string(k.key) + "=";
    if (k.secret)
      out += has(k.key) ? "(set)" : "(not set)";
    else
      out += get_string(k.key);
    out += "\n";
  }
  return out;
}

namespace {
// A function-local static is constructed on first use, which avoids depending on initialization
// order between source files.
Settings& current_settings() {
  static Settings s;
  return s;
}
}  // namespace

const Settings& Settings::current() { return current_settings(); }
// Assigns into the same object, so a reference obtained earlier from current() sees the new
// values.
void Settings::set_current(Settings settings) { current_settings() = std::move(settings); }

}  // namespace engine
