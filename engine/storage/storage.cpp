/*
 * Owns one plain and one secure store for the process, opening both together on first access.
 * Reopening or closing destroys them, so references returned earlier become invalid.
 */
#include "engine/storage/storage.hpp"

#include <memory>

#include "engine/storage/data_dir.hpp"
#include "engine/storage/settings.hpp"

namespace engine {

namespace {
struct Stores {
  std::unique_ptr<PrefStore> plain;
  std::unique_ptr<SecurePrefStore> secure;
};
Stores& stores() {
  static Stores s;
  return s;
}
}  // namespace

void Storage::open(const std::filesystem::path& data_dir) {
  // The old pair is released before the database is opened again.
  close();
  auto& s = stores();
  s.plain = PrefStore::open(data_dir / "prefs.db");
  s.secure = std::make_unique<SecurePrefStore>(
      *s.plain, load_pref_secret(data_dir, Settings::current().get_string("prefs_secret")));
}

PrefStore& Storage::prefs() {
  if (!stores().plain) open(DataDir::ensure());
  return *stores().plain;
}

SecurePrefStore& Storage::secure() {
  if (!stores().secure) open(DataDir::ensure());
  return *stores().secure;
}

void Storage::close() {
  // The secure store refers to the plain one, so it goes first.
  stores().secure.reset();
  stores().plain.reset();
}

}  // namespace engine
