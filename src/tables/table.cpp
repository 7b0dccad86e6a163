/*
 * Finds a table row through the stored indexes: the lower-cased column picks an index, the key
 * picks a row number, and RowAt turns that into the row. Integer and text keys use separate index
 * sets, so a column indexed for one kind only is not found by the other.
 */
#include "src/tables/table.hpp"

#include <cctype>

namespace cadenza::Ostrel::Excel2Json::Export {

std::string lower_column(std::string_view column) {
  std::string s(column);
  // tolower is undefined for negative values, so bytes above 127 are passed as unsigned.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const TableRow& TableBase::GetRow(std::string_view column, std::string_view key) const {
  const auto* index = StringKeys.Find(lower_column(column));
  if (!index) throw TableError("table '" + name_ + "' has no text index on column '" + std::string(column) + "'");
  auto it = index->find(key);
  if (it == index->end())
    throw TableError("table '" + name_ + "' column '" + std::string(column) + "' has no key '" +
                     std::string(key) + "'");
  return RowAt(static_cast<std::size_t>(it->second));
}

const TableRow& TableBase::GetRow(std::string_view column, int key) const {
  const auto* index = IntKeys.Find(lower_column(column));
  if (!index)
    throw TableError("table '" + name_ + "' has no integer index on column '" + std::string(column) + "'");
  auto it = index->find(key);
  if (it == index->end())
    throw TableError("table '" + name_ + "' column '" + std::string(column) + "' has no key " +
                     std::to_string(key));
  return RowAt(static_cast<std::size_t>(it->second));
}

}  // namespace cadenza::Ostrel::Excel2Json::Export
