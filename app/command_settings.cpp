// `cadenza settings`: where the deployment settings come from and their values, secrets masked.
// `cadenza settings get KEY [--data-dir D]` / `cadenza settings set KEY VALUE [--data-dir D]`:
// the player's own settings (volumes, offsets, lane keys, fullscreen, frame-rate cap) in the
// preferences of the data folder. A refused value changes nothing and exits 1 with what is
// allowed; an unusable data folder, or one a running game holds, exits 1 too.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "engine/storage/data_dir.hpp"
#include "engine/storage/data_dir_lock.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/settings.hpp"
#include "src/core/player_settings.hpp"

namespace {

namespace fs = std::filesystem;

struct PlayerSettingsArgs {
  std::string data_dir;
  std::string key;
  std::string value;
};

void print_known_keys() {
  std::fputs("settings:", stderr);
  for (const auto& k : cadenza::PlayerSettings::keys())
    std::fprintf(stderr, "\n  %s: %.*s", std::string(k.name).c_str(), static_cast<int>(k.allowed.size()), k.allowed.data());
  std::fputc('\n', stderr);
}

// The preference store of the data folder, or null (with the reason printed) when the folder
// cannot hold one: a store that would only live in memory would lose the write.
std::unique_ptr<engine::PrefStore> open_prefs(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    std::fprintf(stderr, "settings: data folder %s is not usable: %s\n", dir.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return nullptr;
  }
  auto prefs = engine::PrefStore::open(dir / "prefs.db");
  if (prefs->in_memory()) {
    std::fprintf(stderr, "settings: cannot open %s for writing\n", (dir / "prefs.db").c_str());
    return nullptr;
  }
  return prefs;
}

int get_setting(const PlayerSettingsArgs& a) {
  const fs::path dir = engine::DataDir::resolve(a.data_dir);
  std::unique_ptr<engine::PrefStore> prefs = open_prefs(dir);
  if (!prefs) return 1;
  cadenza::PlayerSettings settings(*prefs);
  auto value = settings.get(a.key);
  if (!value) {
    std::fprintf(stderr, "settings: unknown setting '%s'\n", a.key.c_str());
    print_known_keys();
    return 1;
  }
  std::printf("%s\n", value->c_str());
  return 0;
}

int set_setting(const PlayerSettingsArgs& a) {
  const fs::path dir = engine::DataDir::resolve(a.data_dir);
  // A running game owns its folder: its own writes would race this one.
  engine::DataDirLock::Refusal refusal;
  const engine::DataDirLock lock = engine::DataDirLock::acquire(dir, &refusal);
  if (!lock.held()) {
    std::fprintf(stderr, "settings: %s\n", refusal.message.c_str());
    return 1;
  }
  std::unique_ptr<engine::PrefStore> prefs = open_prefs(dir);
  if (!prefs) return 1;
  cadenza::PlayerSettings settings(*prefs);
  std::string refused = settings.set(a.key, a.value);
  if (!refused.empty()) {
    std::fprintf(stderr, "settings: %s\n", refused.c_str());
    return 1;
  }
  prefs->save();
  std::printf("%s\n", settings.get(a.key)->c_str());
  return 0;
}

void print_deployment_settings(const std::string& data_dir) {
  fs::path dir = engine::DataDir::resolve(data_dir);
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
  engine::Settings s = engine::Settings::load_default(dir, exe);
  std::printf("# source: %s\n", s.source().empty() ? "(defaults and environment)" : s.source().c_str());
  std::fputs(s.describe().c_str(), stdout);
}

void setup(CLI::App& root, int& exit_code) {
  auto* cmd = root.add_subcommand("settings", "print the settings in effect (secrets masked); get or set the player's settings");
  auto data_dir = std::make_shared<std::string>();
  cmd->add_option("--data-dir", *data_dir, "data folder whose settings.json to read");
  cmd->require_subcommand(0, 1);

  auto args = std::make_shared<PlayerSettingsArgs>();
  auto* get = cmd->add_subcommand("get", "print one of the player's settings");
  get->add_option("KEY", args->key, "music_volume, effects_volume, audio_offset_ms, visual_offset_ms, lane_keys, fullscreen or fps_cap")->required();
  get->add_option("--data-dir", args->data_dir, "data folder whose preferences to read");
  get->callback([args, &exit_code] { exit_code = get_setting(*args); });

  auto* set = cmd->add_subcommand("set", "store one of the player's settings");
  set->add_option("KEY", args->key, "the setting (see `settings get --help`)")->required();
  // Offsets are often negative: "-20" is a value here, not an option.
  set->add_option("VALUE", args->value, "its new value")->required();
  set->add_option("--data-dir", args->data_dir, "data folder whose preferences to write");
  set->callback([args, &exit_code] { exit_code = set_setting(*args); });

  cmd->callback([cmd, data_dir, &exit_code] {
    if (!cmd->get_subcommands().empty()) return;
    print_deployment_settings(*data_dir);
    exit_code = 0;
  });
}

const bool registered = app::register_command(&setup);

}  // namespace
