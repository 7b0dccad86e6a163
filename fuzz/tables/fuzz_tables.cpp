// The table file from outside: any bytes, read as plain JSON and as Base64. A malformed file
// must end in a TableError, never a crash; a file that builds must answer lookups safely.
#include <cstdint>
#include <string>

#include "src/tables/table_helper.hpp"

using namespace cadenza::Ostrel::Excel2Json::Export;

namespace {
void probe(const AllTables& t) {
  for (auto& [name, table] : t.Database) {
    for (std::size_t i = 0; i < table->RowCount(); ++i) (void)table->RowAt(i).Id;
    for (const char* col : {"id", "name"}) {
      if (table->Has(col, 1)) (void)table->GetRow(col, 1);
      if (table->Has(col, "MX")) (void)table->GetRow(col, "MX");
    }
  }
  for (auto& row : t.linkExample.Data) {
    try {
      (void)row.ValueExampleLink();
      (void)row.ArrayExamplesLink();
      (void)row.EnumExampleLink();
    } catch (const TableError&) {
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (bool base64 : {false, true}) {
    TableHelper::Reset();
    try {
      TableHelper::CreateAllTable(text, base64);
      probe(TableHelper::AllTables());
    } catch (const TableError&) {
    }
  }
  return 0;
}
