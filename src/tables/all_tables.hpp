#pragma once
// All exported tables, read from the one table file. The file's top level has one member per
// table (names matched without regard to case; unknown members ignored; a table that is absent
// is empty). Each table: "Data" (rows), "IntKeys" and "StringKeys" (column -> key -> row index).
// A malformed file raises TableError naming the table, row, member and what is wrong.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/tables/table_rows.hpp"

namespace cadenza::Ostrel::Excel2Json::Export {

class AllTables {
 public:
  TableListAALabel AALabel;
  TableListLocalClip localClip;
  TableListLocalCover localCover;
  TableListLocalMusicJson localMusicJson;
  TableListMusicTable MusicTable;
  TableListValueExample valueExample;
  TableListArrayExample arrayExample;
  TableListEnumExample enumExample;
  TableListLinkExample linkExample;
  TableListObjectExample objectExample;
  TableListLanguageType languageType;
  TableListLanguage language;
  std::map<std::string, TableBase*, std::less<>> Database;  // built by Initialize, not in the file

  AllTables() = default;
  AllTables(const AllTables&) = delete;
  AllTables& operator=(const AllTables&) = delete;
  ~AllTables();

  // Reads the JSON text into new tables and initialises them (they become the link instance).
  static std::unique_ptr<AllTables> Build(std::string_view json);
  void Initialize();

  // Generic access through Database.
  TableBase* GetTable(std::string_view name) const;
  bool HasTable(std::string_view name) const { return GetTable(name) != nullptr; }
  bool HasTableValue(std::string_view table, std::string_view column, std::string_view key) const;
  bool HasTableValue(std::string_view table, std::string_view column, int key) const;
  // TableError when the table, the column index or the key is missing.
  const TableRow& GetTableValue(std::string_view table, std::string_view column, std::string_view key) const;
  const TableRow& GetTableValue(std::string_view table, std::string_view column, int key) const;

  // Links through the current instance: null for a blank key; TableError "未构建AllTable实例"
  // when no tables are built.
  static const TableRow* GetLink(std::string_view table, std::string_view column, std::string_view key);
  static std::vector<const TableRow*> GetLink(std::string_view table, std::string_view column,
                                              const std::vector<std::string>& keys);
  static AllTables* Current();

  // Typed finders: column "id" and column "name".
  const TableAALabel& FindTableAALabelById(int id) const { return AALabel.Get("id", id); }
  const TableAALabel& FindTableAALabelByName(std::string_view name) const { return AALabel.Get("name", name); }
  const TableLocalClip& FindTableLocalClipById(int id) const { return localClip.Get("id", id); }
  const TableLocalClip& FindTableLocalClipByName(std::string_view name) const { return localClip.Get("name", name); }
  const TableLocalCover& FindTableLocalCoverById(int id) const { return localCover.Get("id", id); }
  const TableLocalCover& FindTableLocalCoverByName(std::string_view name) const { return localCover.Get("name", name); }
  const TableLocalMusicJson& FindTableLocalMusicJsonById(int id) const { return localMusicJson.Get("id", id); }
  const TableLocalMusicJson& FindTableLocalMusicJsonByName(std::string_view name) const {
    return localMusicJson.Get("name", name);
  }
  const TableMusicTable& FindTableMusicTableById(int id) const { return MusicTable.Get("id", id); }
  const TableMusicTable& FindTableMusicTableByName(std::string_view name) const { return MusicTable.Get("name", name); }
  const TableLanguageType& FindTableLanguageTypeById(int id) const { return languageType.Get("id", id); }
  const TableLanguageType& FindTableLanguageTypeByName(std::string_view name) const {
    return languageType.Get("name", name);
  }
  const TableLanguage& FindTableLanguageById(int id) const { return language.Get("id", id); }
  const TableLanguage& FindTableLanguageByName(std::string_view name) const { return language.Get("name", name); }
  const TableValueExample& FindTableValueExampleById(int id) const { return valueExample.Get("id", id); }
  const TableValueExample& FindTableValueExampleByName(std::string_view name) const {
    return valueExample.Get("name", name);
  }
  const TableArrayExample& FindTableArrayExampleById(int id) const { return arrayExample.Get("id", id); }
  const TableArrayExample& FindTableArrayExampleByName(std::string_view name) const {
    return arrayExample.Get("name", name);
  }
  const TableEnumExample& FindTableEnumExampleById(int id) const { return enumExample.Get("id", id); }
  const TableEnumExample& FindTableEnumExampleByName(std::string_view name) const {
    return enumExample.Get("name", name);
  }
  const TableLinkExample& FindTableLinkExampleById(int id) const { return linkExample.Get("id", id); }
  const TableLinkExample& FindTableLinkExampleByName(std::string_view name) const {
    return linkExample.Get("name", name);
  }
  const TableObjectExample& FindTableObjectExampleById(int id) const { return objectExample.Get("id", id); }
  const TableObjectExample& FindTableObjectExampleByName(std::string_view name) const {
    return objectExample.Get("name", name);
  }
};

}  // namespace cadenza::Ostrel::Excel2Json::Export
