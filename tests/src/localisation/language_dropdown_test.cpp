/*
 * Tests that the dropdown offers two languages, starts on the manager's current one and changes
 * the manager's language when an entry is picked.
 */
#include "src/localisation/language_dropdown.hpp"

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/localisation/language_manager.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

TEST(LanguageDropdown, OffersEnglishAndChinese) {
  test::TempDir dir;
  auto prefs = engine::PrefStore::open(dir / "prefs.db");
  engine::PrefSecret secret{};
  secret.fill(9);
  engine::SecurePrefStore secure(*prefs, secret);
  LanguageHooks hooks;
  hooks.DeviceLanguage = [] { return std::string("Spanish"); };
  LanguageManager manager(std::move(hooks), &secure);
  engine::ManualClock clock;
  engine::Engine engine{clock};

  engine::Node& n = engine.scene().create("Dropdown");
  // Set before the component is added, because its starting value, index 1, is taken from the
  // current language.
  manager.SetLanguageType(EnumLanguageType::Chinese);
  auto& dd = n.add_component<LanguageDropdown>();
  EXPECT_EQ(dd.options, (std::vector<std::string>{"English", "简体中文"}));
  EXPECT_EQ(dd.value, 1);
  dd.OnValueChanged(0);
  EXPECT_EQ(manager.LanguageType(), EnumLanguageType::English);
  // With its text replaced, index 1 no longer selects Chinese, so a pick goes by the entry's text
  // and not its position. English stays set.
  dd.options[1] = "Deutsch";
  dd.OnValueChanged(1);
  EXPECT_EQ(manager.LanguageType(), EnumLanguageType::English);
}

}  // namespace
}  // namespace cadenza
