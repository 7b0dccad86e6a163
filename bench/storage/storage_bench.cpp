// Preference reads and durable writes on a real SQLite file, and a table lookup by name.
//   bench_storage [--benchmark_filter=...]   (each database in its own folder under $TMPDIR)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "src/tables/table_helper.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// 10,000 reads of 100 keys (ints, texts and bools) per iteration.
void BM_PlainReads10k(benchmark::State& state) {
  cadenza::test::TempDir dir;  // unique, under $TMPDIR
  auto store = engine::PrefStore::open(dir / "prefs.db");
  for (int i = 0; i < 100; ++i) {
    store->set_int("int" + std::to_string(i), i);
    store->set_string("text" + std::to_string(i), "value " + std::to_string(i));
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back((i % 2 ? "int" : "text") + std::to_string(i));
  for (auto _ : state) {
    long sum = 0;
    for (int n = 0; n < 10000; ++n) {
      const std::string& k = keys[static_cast<std::size_t>(n % 100)];
      if (n % 2)
        sum += store->get_int(k, 0);
      else
        sum += static_cast<long>(store->get_string(k, "").size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reads/s"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  store.reset();
}
BENCHMARK(BM_PlainReads10k)->Unit(benchmark::kMillisecond);

void BM_SecureReads10k(benchmark::State& state) {
  cadenza::test::TempDir dir;  // unique, under $TMPDIR
  auto store = engine::PrefStore::open(dir / "prefs.db");
  engine::SecurePrefStore secure(*store, engine::load_pref_secret(dir.path()));
  for (int i = 0; i < 100; ++i) secure.set_int("song" + std::to_string(i), i * 10);
  for (auto _ : state) {
    long sum = 0;
    for (int n = 0; n < 10000; ++n) sum += secure.get_int("song" + std::to_string(n % 100), 0);
    benchmark::DoNotOptimize(sum);
  }
  store.reset();
}
BENCHMARK(BM_SecureReads10k)->Unit(benchmark::kMillisecond);

// 1,000 writes, each followed by save(); every write is a committed, fsynced transaction.
void BM_WritesAndSaves1k(benchmark::State& state) {
  cadenza::test::TempDir dir;  // unique, under $TMPDIR
  auto store = engine::PrefStore::open(dir / "prefs.db");
  int v = 0;
  for (auto _ : state) {
    for (int n = 0; n < 1000; ++n) {
      store->set_int("coin" + std::to_string(n % 50), ++v);
      store->save();
    }
  }
  state.counters["writes/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  store.reset();
}
BENCHMARK(BM_WritesAndSaves1k)->Unit(benchmark::kMillisecond);

// The same writes without save(): each is still committed and durable; only the checkpoint is left
// to SQLite's automatic one.
void BM_Writes1k(benchmark::State& state) {
  cadenza::test::TempDir dir;  // unique, under $TMPDIR
  auto store = engine::PrefStore::open(dir / "prefs.db");
  int v = 0;
  for (auto _ : state)
    for (int n = 0; n < 1000; ++n) store->set_int("coin" + std::to_string(n % 50), ++v);
  state.counters["writes/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  store.reset();
}
BENCHMARK(BM_Writes1k)->Unit(benchmark::kMillisecond);

void BM_Writes1kInOneBatch(benchmark::State& state) {
  cadenza::test::TempDir dir;  // unique, under $TMPDIR
  auto store = engine::PrefStore::open(dir / "prefs.db");
  int v = 0;
  for (auto _ : state) {
    engine::PrefStore::Batch batch(*store);
    for (int n = 0; n < 1000; ++n) store->set_int("coin" + std::to_string(n % 50), ++v);
  }
  store.reset();
}
BENCHMARK(BM_Writes1kInOneBatch)->Unit(benchmark::kMillisecond);

void BM_TableLookupByName(benchmark::State& state) {
  using namespace cadenza::Ostrel::Excel2Json::Export;
  std::ifstream in(std::string(CADENZA_SOURCE_DIR) + "/tests/src/tables/fixtures/allInOne.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TableHelper::CreateAllTable(text, false);
  AllTables& t = TableHelper::AllTables();
  for (auto _ : state) benchmark::DoNotOptimize(&t.FindTableAALabelByName("MX"));
}
BENCHMARK(BM_TableLookupByName);

}  // namespace
