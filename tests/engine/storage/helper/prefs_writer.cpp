// Child process of the kill test: writes keys k0, k1, ... (alternating store and type) to the
// store in argv[1] and prints each key's number on stdout once its write has returned. It never
// stops by itself; the test kills it.
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::filesystem::path dir = argv[1];
  auto store = engine::PrefStore::open(dir / "prefs.db");
  engine::SecurePrefStore secure(*store, engine::load_pref_secret(dir));
  for (long i = 0;; ++i) {
    std::string key = fmt::format("k{}", i);
    bool ok = false;
    switch (i % 3) {
      case 0: ok = store->set_int(key, static_cast<int>(i * 7)); break;
      case 1: ok = store->set_string(key, "value-" + std::to_string(i)); break;
      default: ok = secure.set_int(key, static_cast<int>(i * 3)); break;
    }
    if (!ok) return 3;
    char line[32];
    int n = std::snprintf(line, sizeof line, "%ld\n", i);
    if (::write(1, line, static_cast<std::size_t>(n)) != n) return 4;
  }
}
