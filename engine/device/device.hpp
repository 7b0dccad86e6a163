#pragma once
// Device queries: screen and safe area, device language, platform, application version, a stable
// per-installation id, internet reachability and haptics. One process-wide instance
// (Device::get()); the window back end keeps the screen size current, tests set what they need.
// Main thread only, except where noted.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class PlatformKind : std::uint8_t { Linux, Windows, MacOS, Android, IOS, Other };

// Same members as the usual engine enumeration, so game code reads the same names.
enum class NetworkReachability : std::uint8_t {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

// Pixels; y counted from the bottom of the screen, as the safe-area arithmetic expects.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const ScreenRect&) const = default;
};

class Device {
 public:
  static Device& get();
  Device();

  // Screen (pixels). The safe area is the full screen unless one was set.
  int screen_width() const { return screen_width_; }
  int screen_height() const { return screen_height_; }
  void set_screen_size(int width, int height);
  ScreenRect safe_area() const;
  void set_safe_area(const ScreenRect& area) { safe_area_ = area; }
  void clear_safe_area() { safe_area_.reset(); }

  // Language: the device language as an English name ("English", "ChineseSimplified",
  // "German", ..., "Unknown"), from the environment unless overridden.
  std::string language_name() const;
  void set_language_override(std::string name) { language_override_ = std::move(name); }
  void clear_language_override() { language_override_.reset(); }
  // "zh_CN.UTF-8", "pt-BR", "de" → English language name; "Unknown" for C/POSIX/unlisted.
  static std::string language_name_from_locale(std::string_view locale);
  // Reads LANGUAGE (its first entry), LC_ALL, LC_MESSAGES, LANG, in that order.
  using EnvLookup = std::function<const char*(const char*)>;
  static std::string language_name_from_env(const EnvLookup& getenv_fn);

  // Platform and version.
  PlatformKind platform() const;
  static const char* platform_name(PlatformKind kind);
  const std::string& app_version() const { return app_version_; }
  void set_app_version(std::string version) { app_version_ = std::move(version); }

  // Device id: 32 lowercase hex digits, generated once per data folder and kept in the file
  // "device_id" there (written atomically). Without a data folder the id lives for the process.
  void set_data_dir(std::filesystem::path dir);
  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::string device_id();

  // Internet reachability. An override (set here or CADENZA_REACHABILITY = none | carrier |
  // lan) wins; otherwise reachable via LAN when a non-loopback interface is up and running.
  NetworkReachability internet_reachability() const;
  void set_reachability_override(std::optional<NetworkReachability> r) { reachability_override_ = r; }
  static std::optional<NetworkReachability> parse_reachability(std::string_view text);

  // Haptics: a short vibration and the failure pattern. Desktop has no motor: they are logged
  // and counted.
  void vibrate();
  void vibrate_failure();
  int vibrations() const { return vibrations_; }
  int failure_vibrations() const { return failure_vibrations_; }

 private:
  int screen_width_ = 540;
  int screen_height_ = 1170;
  std::optional<ScreenRect> safe_area_;
  std::optional<std::string> language_override_;
  std::string app_version_ = "0.0.0";
  std::filesystem::path data_dir_;
  std::string device_id_;
  std::optional<NetworkReachability> reachability_override_;
  int vibrations_ = 0;
  int failure_vibrations_ = 0;
};

// Reads or creates the id file in `dir`; a missing or malformed file gets a fresh id.
std::string load_or_create_device_id(const std::filesystem::path& dir);

}  // namespace engine
