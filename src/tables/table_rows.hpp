#pragma once
// Row types of the exported tables. Field names are the table file's member names (matched
// without regard to case); a member absent from a row keeps the field's default.
#include <string>
#include <vector>

#include "src/tables/table.hpp"

namespace cadenza::Ostrel::Excel2Json::Export {

enum class EnumLanguageType : int {
  Chinese = 0,
  English = 1,
  Portuguese = 2,
  Spanish = 3,
  Vietnamese = 4,
  German = 5,
  Italian = 6,
  French = 7,
  Turkish = 8,
  Thai = 9,
  Russian = 10,
};

struct TableAALabel : TableRow {
  std::string Name;      // region label
  std::string LoadPath;  // asset-package address of the region's probe asset
  std::string Order;     // comma-separated song ids: the region's default play order
};

struct TableLocalClip : TableRow {
  std::string Name;
  std::string LoadPath;
  std::vector<std::string> AALabel;  // region labels whose packs hold the file, or "All"
};

struct TableLocalCover : TableRow {
  std::string Name;
  std::string LoadPath;
};

struct TableLocalMusicJson : TableRow {
  std::string Name;  // chart file name, ending ".json"
  std::string LoadPath;
  std::vector<std::string> AALabel;
};

struct TableMusicTable : TableRow {
  std::string Name;  // country id, e.g. "ALL"
  std::string Pt;
  std::string Localpath;  // built-in resource path of that country's catalogue file
};

struct TableLanguageType : TableRow {
  std::string Name;
  std::string EnumName;
  std::string ShowName;
  EnumLanguageType Enum() const { return static_cast<EnumLanguageType>(Id); }
};

struct TableItemChinese { std::string StringValue; };
struct TableItemEnglish { std::string StringValue; };
struct TableItemPortuguese { std::string StringValue; };
struct TableItemSpanish { std::string StringValue; };
struct TableItemVietnamese { std::string StringValue; };
struct TableItemGerman { std::string StringValue; };
struct TableItemItalian { std::string StringValue; };
struct TableItemFrench { std::string StringValue; };
struct TableItemTurkish { std::string StringValue; };
struct TableItemThai { std::string StringValue; };
struct TableItemRussian { std::string StringValue; };

struct TableLanguage : TableRow {
  std::string Name;  // text key
  TableItemChinese Chinese;
  TableItemEnglish English;
  TableItemPortuguese Portuguese;
  TableItemSpanish Spanish;
  TableItemVietnamese Vietnamese;
  TableItemGerman German;
  TableItemItalian Italian;
  TableItemFrench French;
  TableItemTurkish Turkish;
  TableItemThai Thai;
  TableItemRussian Russian;
  // The text in one language; empty for a value outside the enumeration.
  const std::string& Text(EnumLanguageType language) const;
};

// The exporter's column kinds; the game reads none of these tables.
struct TableValueExample : TableRow {
  std::string Name;
  int IntValue = 0;
  float FloatValue = 0.0f;
  bool BoolValue = false;
  std::string StringValue;
};

struct TableArrayExample : TableRow {
  std::string Name;
  std::vector<int> IntArray;
  std::vector<float> FloatArray;
  std::vector<std::string> StringArray;
};

struct TableEnumExample : TableRow {
  std::string Name;
  EnumLanguageType Language = EnumLanguageType::Chinese;
  std::vector<EnumLanguageType> Languages;
};

struct TableLinkExample : TableRow {
  std::string Name;
  std::string ValueExample;                // "name" of a valueExample row
  std::vector<std::string> ArrayExamples;  // "name"s of arrayExample rows
  std::string EnumExample;                 // "name" of an enumExample row
  // Links resolved through the current tables (null for a blank key).
  const TableValueExample* ValueExampleLink() const;
  std::vector<const TableArrayExample*> ArrayExamplesLink() const;
  const TableEnumExample* EnumExampleLink() const;
};

struct TableItemVector3 {
  float X = 0.0f, Y = 0.0f, Z = 0.0f;
};
struct TableItemVector3Array {
  std::vector<TableItemVector3> Array;
};

struct TableObjectExample : TableRow {
  std::string Name;
  TableItemVector3 Position;
  TableItemVector3Array Path;
};

// One indexer class per table, as exported.
#define CADENZA_TABLE_LIST(ListName, Row)                                              \
  class ListName : public Table<Row> {                                                 \
   public:                                                                             \
    const Row& operator()(std::string_view column, std::string_view key) const {       \
      return Get(column, key);                                                         \
    }                                                                                  \
    const Row& operator()(std::string_view column, int key) const { return Get(column, key); } \
  };
CADENZA_TABLE_LIST(TableListAALabel, TableAALabel)
CADENZA_TABLE_LIST(TableListLocalClip, TableLocalClip)
CADENZA_TABLE_LIST(TableListLocalCover, TableLocalCover)
CADENZA_TABLE_LIST(TableListLocalMusicJson, TableLocalMusicJson)
CADENZA_TABLE_LIST(TableListMusicTable, TableMusicTable)
CADENZA_TABLE_LIST(TableListValueExample, TableValueExample)
CADENZA_TABLE_LIST(TableListArrayExample, TableArrayExample)
CADENZA_TABLE_LIST(TableListEnumExample, TableEnumExample)
CADENZA_TABLE_LIST(TableListLinkExample, TableLinkExample)
CADENZA_TABLE_LIST(TableListObjectExample, TableObjectExample)
CADENZA_TABLE_LIST(TableListLanguageType, TableLanguageType)
CADENZA_TABLE_LIST(TableListLanguage, TableLanguage)
#undef CADENZA_TABLE_LIST

}  // namespace cadenza::Ostrel::Excel2Json::Export
