/*
 * Answers questions about the device from one process-wide object that prefers values set by the
 * program and otherwise asks the environment or the operating system. Language names come from
 * locale variables reduced to a language code and looked up in a table. The device id is read
 * from, or created in, a file under the data folder and then cached, so the folder should be set
 * before the id is first requested. Reachability is probed from the network interfaces on each
 * call unless an override exists.
 */
#include "engine/device/device.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace engine {

namespace {

// Codes must be lowercase, because the lookup compares them with an already lowercased locale.
struct LanguageCode {
  const char* code;
  const char* name;
};

// ISO 639-1 codes → the English names platforms report. Chinese is split by script below.
constexpr LanguageCode kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},     {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},    {"fi", "Finnish"},    {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},    {"hi", "Hindi"},      {"hu", "Hungarian"},  {"id", "Indonesian"},
    {"is", "Icelandic"}, {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"ms", "Malay"},      {"nb", "Norwegian"},
    {"nl", "Dutch"},     {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sk", "Slovak"},
    {"sl", "Slovenian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sv", "Swedish"},
    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which plain
  // char can hold for non-ASCII bytes.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Accepts exactly what fresh_id produces; uppercase digits or a different length count as
// malformed.
bool is_hex_id(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Four 32-bit random values give eight digits each, 32 in total. Within a byte the low half is
// written first, so 0x12345678 becomes "87654321"; the order carries no meaning.
std::string fresh_id() {
  std::random_device rd;
  std::string out;
  static const char* hex = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    unsigned v = rd();
    for (int n = 0; n < 4; ++n) {
      out.push_back(hex[(v >> (n * 8)) & 0xF]);
      out.push_back(hex[(v >> (n * 8 + 4)) & 0xF]);
    }
  }
  return out;
}

// Temp file in the same folder, flushed to disk, then renamed over the target.
bool write_file_atomically(const std::filesystem::path& path, const std::string& text) {
  auto tmp = path;
  tmp += ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The call stands before "&& ok" so that flushing, syncing and closing still run after an
  // earlier failure, and the file handle is not leaked.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  // Renaming comes after the sync and close, so the target name does not come to point at
  // half-written text. On failure the old target stays and the temporary file is removed.
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

Device& Device::get() {
  static Device device;
  return device;
}

Device::Device() {
  if (const char* r = std::getenv("CADENZA_REACHABILITY")) {
    // Text that cannot be parsed leaves the override empty, so internet_reachability() goes on to
    // probe.
    reachability_override_ = parse_reachability(r);
    if (!reachability_override_) spdlog::warn("CADENZA_REACHABILITY='{}' not understood; probing", r);
  }
}

void Device::set_screen_size(int width, int height) {
  // At least one pixel each way, so zero or negative sizes do not reach users of the screen size.
  screen_width_ = std::max(1, width);
  screen_height_ = std::max(1, height);
}

ScreenRect Device::safe_area() const {
  if (safe_area_) return *safe_area_;
  return {0.0f, 0.0f, static_cast<float>(screen_width_), static_cast<float>(screen_height_)};
}

std::string Device::language_name() const {
  if (language_override_) return *language_override_;
  return language_name_from_env([](const char* k) { return std::getenv(k); });
}

// Reduces a locale to a lowercase language and a remainder. "zh_TW.UTF-8" loses its codeset,
// becomes "zh" and "tw", and yields ChineseTraditional. Except for Chinese the remainder is
// ignored, so "pt-BR" is simply Portuguese.
std::string Device::language_name_from_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier], or BCP 47 with '-'.
  auto cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  std::string s = lower(locale);
  std::replace(s.begin(), s.end(), '-', '_');
  auto sep = s.find('_');
  std::string lang = s.substr(0, sep);
  std::string rest = sep == std::string::npos ? "" : s.substr(sep + 1);
  if (lang.empty() || lang == "c" || lang == "posix") return "Unknown";
  if (lang == "zh") {
    if (rest.empty()) return "Chinese";
    // The script is searched for because a territory may follow it: "zh-Hant-HK" leaves "hant_hk".
    // Territories must match the whole remainder.
    if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo")
      return "ChineseTraditional";
    return "ChineseSimplified";
  }
  for (const auto& l : kLanguages)
    if (lang == l.code) return l.name;
  return "Unknown";
}

// An unrecognised first entry in LANGUAGE falls through to the next variables, but among those the
// first non-empty one decides, even when it yields "Unknown". With LC_ALL=C and LANG=de_DE the
// result is therefore "Unknown".
std::string Device::language_name_from_env(const EnvLookup& getenv_fn) {
  if (const char* v = getenv_fn("LANGUAGE"); v && *v) {
    std::string_view list(v);
    auto first = list.substr(0, list.find(':'));
    if (!first.empty()) {
      auto name = language_name_from_locale(first);
      if (name != "Unknown") return name;
    }
  }
  for (const char* key : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = getenv_fn(key); v && *v) return language_name_from_locale(v);
  }
  return "Unknown";
}

PlatformKind Device::platform() const {
#if defined(__ANDROID__)
  return PlatformKind::Android;
#elif defined(__APPLE__)
  return PlatformKind::MacOS;
#elif defined(_WIN32)
  return PlatformKind::Windows;
#elif defined(__linux__)
  return PlatformKind::Linux;
#else
  return PlatformKind::Other;
#endif
}

const char* Device::platform_name(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::Linux: return "Linux";
    case PlatformKind::Windows: return "Windows";
    case PlatformKind::MacOS: return "MacOS";
    case PlatformKind::Android: return "Android";
    case PlatformKind::IOS: return "IOS";
    case PlatformKind::Other: break;
  }
  return "Other";
}

void Device::set_data_dir(std::filesystem::path dir) {
  // The cached id belongs to the old folder, so a change of folder drops it and the next
  // device_id() call loads the new one. The comparison must come before dir is moved from.
  if (dir != data_dir_) device_id_.clear();
  data_dir_ = std::move(dir);
}

// Loads the id on first use and caches it. An id made without a data folder is replaced once a
// folder is set.
std::string Device::device_id() {
  if (!device_id_.empty()) return device_id_;
  if (data_dir_.empty()) {
    device_id_ = fresh_id();
    spdlog::warn("no data folder: device id {} lasts for this run only", device_id_);
  } else {
    device_id_ = load_or_create_device_id(data_dir_);
  }
  return device_id_;
}

std::string load_or_create_device_id(const std::filesystem::path& dir) {
  const auto path = dir / "device_id";
  std::string id;
  {
    // The inner scope closes the file before it may be replaced. getline drops the newline written
    // below, so a stored line is exactly 32 characters; a missing file leaves id empty and gets a
    // new id without the warning.
    std::ifstream in(path);
    if (in && std::getline(in, id) && !is_hex_id(id)) {
      spdlog::warn("device id file {} is malformed; making a new id", path.string());
      id.clear();
    }
  }
  if (is_hex_id(id)) return id;
  id = fresh_id();
  std::error_code ec;
  // The error is not examined here: if the folder is still missing, the write below fails and is
  // logged.
  std::filesystem::create_directories(dir, ec);
  std::string line;
  line.reserve(id.size() + 1);
  line.append(id).push_back('\n');
  if (!write_file_atomically(path, line))
    spdlog::error("cannot write device id file {}; the id lasts for this run only", path.string());
  // The new id is returned even if saving failed, so the caller has a usable one for this run.
  return id;
}

// Ignores case and returns nullopt for unknown words, which leaves the choice of fallback to the
// caller.
std::optional<NetworkReachability> Device::parse_reachability(std::string_view text) {
  auto t = lower(text);
  if (t == "none" || t == "0" || t == "off" || t == "notreachable") return NetworkReachability::NotReachable;
  if (t == "carrier" || t == "mobile") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (t == "lan" || t == "wifi" || t == "1" || t == "on") return NetworkReachability::ReachableViaLocalAreaNetwork;
  return std::nullopt;
}

NetworkReachability Device::internet_reachability() const {
  if (reachability_override_) return *reachability_override_;
  // An interface that is up is not proof of a route to the internet; it is the cheap, honest
  // signal a platform's own reachability flag gives as well.
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (auto* a = list; a; a = a->ifa_next) {
    // An entry in the list may have no address; such entries do not count.
    if (!a->ifa_addr) continue;
    const auto flags = a->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
      up = true;
      // Leaving by break rather than return lets freeifaddrs release the list on both paths.
      break;
    }
  }
  ::freeifaddrs(list);
  // The probe cannot tell a mobile link from a local one, so the carrier value comes only from an
  // override.
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Device::vibrate() {
  ++vibrations_;
  spdlog::debug("haptics: short vibration");
}

void Device::vibrate_failure() {
  ++failure_vibrations_;
  spdlog::debug("haptics: failure pattern");
}

}  // namespace engine
