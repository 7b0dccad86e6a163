#pragma once
// Per-build and deployment settings (channel, analytics back end, base addresses, remote-storage
// credentials). Precedence, highest first:
//   - environment variable CADENZA_<KEY IN UPPER CASE> (e.g. CADENZA_COS_SECRET_KEY)
//   - the settings file: "settings.json" in the data folder, else beside the binary
//   - the documented default (docs/settings.md; table in settings.cpp)
// Values of secret keys are never logged; describe() masks them. Read-only after load.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SettingInfo {
  std::string_view key;
  std::string_view default_value;
  bool secret;
  std::string_view meaning;
};

class Settings {
 public:
  // The settings every build knows, with their defaults.
  static const std::vector<SettingInfo>& known();

  Settings() = default;
  // Reads the first existing file of `files` (a JSON object of scalars); a malformed file is
  // logged and ignored. The environment is read at each lookup's first use via load().
  static Settings load(const std::vector<std::filesystem::path>& files);
  // The usual files: data_dir/settings.json, then exe_dir/settings.json.
  static Settings load_default(const std::filesystem::path& data_dir, const std::filesystem::path& exe_dir);

  // Typed reads. `def` is used only when neither the environment, the file nor the known table
  // has the key. An unparsable integer or bool is logged (without its value) and reads `def`.
  std::string get_string(std::string_view key, std::string_view def = {}) const;
  long long get_int(std::string_view key, long long def = 0) const;
  bool get_bool(std::string_view key, bool def = false) const;
  bool has(std::string_view key) const;  // set in the environment or the file

  // For tests and tools: set a file-level value.
  void set(std::string key, std::string value) { file_values_[std::move(key)] = std::move(value); }
  // "key=value" lines of the known keys, secrets shown as "(set)" or "(not set)".
  std::string describe() const;
  const std::filesystem::path& source() const { return source_; }

  // The process-wide settings (empty until set_current).
  static const Settings& current();
  static void set_current(Settings settings);

 private:
  std::optional<std::string> raw(std::string_view key) const;
  std::map<std::string, std::string, std::less<>> file_values_;
  std::filesystem::path source_;
};

// "cos_secret_key" -> "CADENZA_COS_SECRET_KEY"
std::string setting_env_name(std::string_view key);

}  // namespace engine
