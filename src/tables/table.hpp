#pragma once
// A table of typed rows with the lookup indexes stored in the table file: column -> key -> row
// index. Column names are kept in lower case (members match without regard to case), so
// Has("id", 3) and Has("ID", 3) agree. Lookups never scan.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "src/tables/multi_key_dictionary.hpp"

namespace cadenza::Ostrel::Excel2Json::Export {

// Every error of the table module: malformed files, missing keys, tables not built.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TableRow {
  int Id = 0;
  virtual ~TableRow() = default;
};

std::string lower_column(std::string_view column);

// The type-erased face of a table, used by generic access and links.
class TableBase {
 public:
  virtual ~TableBase() = default;
  MultiKeyDictionary<std::string, int, int> IntKeys;
  MultiKeyDictionary<std::string, std::string, int> StringKeys;

  const std::string& Name() const { return name_; }
  virtual std::size_t RowCount() const = 0;
  virtual const TableRow& RowAt(std::size_t index) const = 0;

  bool Has(std::string_view column, std::string_view key) const {
    return StringKeys.ContainsKey(lower_column(column), key);
  }
  bool Has(std::string_view column, int key) const { return IntKeys.ContainsKey(lower_column(column), key); }
  bool Has(std::string_view column, const char* key) const { return Has(column, std::string_view(key)); }
  // The row the key maps to; TableError when the column has no such index or the key is missing.
  const TableRow& GetRow(std::string_view column, std::string_view key) const;
  const TableRow& GetRow(std::string_view column, int key) const;

 protected:
  friend class AllTables;
  std::string name_;
};

template <class T>
class Table : public TableBase {
 public:
  std::vector<T> Data;

  std::size_t RowCount() const override { return Data.size(); }
  const TableRow& RowAt(std::size_t index) const override { return Data.at(index); }

  const T& Get(std::string_view column, std::string_view key) const {
    return static_cast<const T&>(GetRow(column, key));
  }
  const T& Get(std::string_view column, int key) const { return static_cast<const T&>(GetRow(column, key)); }
  const T& Get(std::string_view column, const char* key) const { return Get(column, std::string_view(key)); }
  template <class K>
  const T& GetValue(std::string_view column, const K& key) const {
    return Get(column, key);
  }
};

}  // namespace cadenza::Ostrel::Excel2Json::Export
