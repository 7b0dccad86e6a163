#pragma once
// The process-wide preference stores, opened in the data folder on first use:
// "<data folder>/prefs.db" holds both the plain and the obfuscating store. Main thread only.
#include <filesystem>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"

namespace engine {

class Storage {
 public:
  // Opens (or reopens) the stores in `data_dir`; the secret comes from Settings::current().
  static void open(const std::filesystem::path& data_dir);
  // The stores, opened in DataDir::current() when open() was not called.
  static PrefStore& prefs();
  static SecurePrefStore& secure();
  // Closes both (tests; the next access opens again).
  static void close();
};

}  // namespace engine
