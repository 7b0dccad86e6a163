/*
 * Turns the table file's JSON text into typed rows and makes them reachable by table, column and
 * key. Build parses the text, and read_table fills each row through field, which picks a
 * read_value overload by the type of its target. The key indexes are read after the rows, because
 * their row numbers are checked against the row count. The place text passed along grows at each
 * level, so an error names where it arose. Initialize then fills Database and makes the instance
 * current, and the static GetLink methods follow names between tables through that instance.
 */
#include "src/tables/all_tables.hpp"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace cadenza::Ostrel::Excel2Json::Export {

using nlohmann::json;

namespace {

// Not an owner: Initialize points it at an instance, and that instance's destructor resets it.
AllTables* g_current = nullptr;

// Wording for error messages. Fractional and whole numbers are told apart, so 1.0 in an integer
// member is reported as "a fractional number".
const char* kind_of(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "text";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_float: return "a fractional number";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    default: return "something else";
  }
}

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw TableError(where + ": " + what); }

// A JSON object whose member names are looked up without regard to case.
class Members {
 public:
  // Stores pointers to the values inside `j`, not copies, so the JSON document has to outlive this
  // object. Since names are folded before they are stored, "Name" and "name" in one object count
  // as a duplicate and fail, rather than one silently hiding the other.
  Members(const json& j, const std::string& where) : where_(where) {
    if (!j.is_object()) fail(where, std::string("should be an object, found ") + kind_of(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string key = lower_column(it.key());
      if (!by_lower_.emplace(key, &it.value()).second)
        fail(where, "member '" + it.key() + "' appears twice (names are compared without regard to case)");
    }
  }
  const json* find(std::string_view name) const {
    auto it = by_lower_.find(lower_column(name));
    return it == by_lower_.end() ? nullptr : it->second;
  }
  const std::string& where() const { return where_; }

 private:
  std::string where_;
  std::map<std::string, const json*, std::less<>> by_lower_;
};

void read_value(const json& v, std::string& out, const std::string& where) {
  if (!v.is_string()) fail(where, std::string("should be text, found ") + kind_of(v));
  out = v.get<std::string>();
}
// Accepts whole numbers only; 3.0 is stored by the parser as a float and is refused. Unsigned
// values are compared as 64-bit unsigned first, because one above the signed 64-bit range would
// wrap if read as signed. 2147483647 passes and 2147483648 fails.
void read_value(const json& v, int& out, const std::string& where) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                               : (v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                  v.get<std::int64_t>() > std::numeric_limits<int>::max()))
      fail(where, "integer " + v.dump() + " is out of range");
    out = static_cast<int>(v.get<std::int64_t>());
    return;
  }
  fail(where, std::string("should be an integer, found ") + kind_of(v));
}
// Takes any JSON number, so a whole 2 is as good as 2.0 here, unlike the integer overload, which
// refuses fractions.
void read_value(const json& v, float& out, const std::string& where) {
  if (!v.is_number()) fail(where, std::string("should be a number, found ") + kind_of(v));
  out = v.get<float>();
}
void read_value(const json& v, bool& out, const std::string& where) {
  if (!v.is_boolean()) fail(where, std::string("should be a bool, found ") + kind_of(v));
  out = v.get<bool>();
}
// A language may be given by name or by number. Names are matched exactly, case included, and the
// position in `names` becomes the enumeration value, so the list has to stay in the enumeration's
// order: "English" and 1 give the same result. A new language needs the list, the loop bound and
// the range check changed together.
void read_value(const json& v, EnumLanguageType& out, const std::string& where) {
  static const char* names[] = {"Chinese", "English", "Portuguese", "Spanish", "Vietnamese", "German",
                                "Italian", "French",  "Turkish",    "Thai",    "Russian"};
  if (v.is_string()) {
    for (int i = 0; i < 11; ++i)
      if (v.get<std::string>() == names[i]) {
        out = static_cast<EnumLanguageType>(i);
        return;
      }
    fail(where, "'" + v.get<std::string>() + "' is not a language");
  }
  // Anything that is not text goes through the integer overload, so a bool or null here is
  // reported as not being an integer.
  int n = -1;
  read_value(v, n, where);
  if (n < 0 || n > 10) fail(where, "language " + std::to_string(n) + " is outside 0..10");
  out = static_cast<EnumLanguageType>(n);
}
// Declared up front: field() below finds every overload, nested ones included.
void read_value(const json& v, TableItemChinese& out, const std::string& where);
void read_value(const json& v, TableItemEnglish& out, const std::string& where);
void read_value(const json& v, TableItemPortuguese& out, const std::string& where);
void read_value(const json& v, TableItemSpanish& out, const std::string& where);
void read_value(const json& v, TableItemVietnamese& out, const std::string& where);
void read_value(const json& v, TableItemGerman& out, const std::string& where);
void read_value(const json& v, TableItemItalian& out, const std::string& where);
void read_value(const json& v, TableItemFrench& out, const std::string& where);
void read_value(const json& v, TableItemTurkish& out, const std::string& where);
void read_value(const json& v, TableItemThai& out, const std::string& where);
void read_value(const json& v, TableItemRussian& out, const std::string& where);
void read_value(const json& v, TableItemVector3& out, const std::string& where);
void read_value(const json& v, TableItemVector3Array& out, const std::string& where);

// Replaces the old contents of `out`. Each element starts value-initialised and adds its position
// to the place text, so a bad third element is reported with "[2]".
template <class T>
void read_value(const json& v, std::vector<T>& out, const std::string& where) {
  if (!v.is_array()) fail(where, std::string("should be an array, found ") + kind_of(v));
  out.clear();
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    T item{};
    read_value(v[i], item, where + "[" + std::to_string(i) + "]");
    out.push_back(std::move(item));
  }
}

// A member that is absent leaves `out` untouched, so the row keeps its default. A member that is
// present but null is not absent: it reaches read_value and fails for its type. Nested calls chain
// the place text, for example "table 'language' row 3 member 'Chinese' member 'StringValue'".
template <class T>
void field(const Members& m, std::string_view name, T& out) {
  if (const json* v = m.find(name)) read_value(*v, out, m.where() + " member '" + std::string(name) + "'");
}

// The text sits in an object of its own, so a bare string in place of {"StringValue": "..."} is
// refused by Members.
template <class Item>
void read_text_item(const json& v, Item& out, const std::string& where) {
  Members m(v, where);
  field(m, "StringValue", out.StringValue);
}
// Defines the plain overloads declared above. They stay non-template functions so that they match
// those declarations, and each one forwards to read_text_item.
#define CADENZA_TEXT_ITEM(T) \
  void read_value(const json& v, T& out, const std::string& where) { read_text_item(v, out, where); }
CADENZA_TEXT_ITEM(TableItemChinese)
CADENZA_TEXT_ITEM(TableItemEnglish)
CADENZA_TEXT_ITEM(TableItemPortuguese)
CADENZA_TEXT_ITEM(TableItemSpanish)
CADENZA_TEXT_ITEM(TableItemVietnamese)
CADENZA_TEXT_ITEM(TableItemGerman)
CADENZA_TEXT_ITEM(TableItemItalian)
CADENZA_TEXT_ITEM(TableItemFrench)
CADENZA_TEXT_ITEM(TableItemTurkish)
CADENZA_TEXT_ITEM(TableItemThai)
CADENZA_TEXT_ITEM(TableItemRussian)
#undef CADENZA_TEXT_ITEM

void read_value(const json& v, TableItemVector3& out, const std::string& where) {
  Members m(v, where);
  field(m, "X", out.X);
  field(m, "Y", out.Y);
  field(m, "Z", out.Z);
}
void read_value(const json& v, TableItemVector3Array& out, const std::string& where) {
  Members m(v, where);
  field(m, "Array", out.Array);
}

// The read_row overloads cover only the members particular to one table; read_table reads "Id"
// itself. A member not listed in them is ignored without an error.
void read_row(const Members& m, TableAALabel& r) {
  field(m, "Name", r.Name);
  field(m, "LoadPath", r.LoadPath);
  field(m, "Order", r.Order);
}
void read_row(const Members& m, TableLocalClip& r) {
  field(m, "Name", r.Name);
  field(m, "LoadPath", r.LoadPath);
  field(m, "AALabel", r.AALabel);
}
void read_row(const Members& m, TableLocalCover& r) {
  field(m, "Name", r.Name);
  field(m, "LoadPath", r.LoadPath);
}
void read_row(const Members& m, TableLocalMusicJson& r) {
  field(m, "Name", r.Name);
  field(m, "LoadPath", r.LoadPath);
  field(m, "AALabel", r.AALabel);
}
void read_row(const Members& m, TableMusicTable& r) {
  field(m, "Name", r.Name);
  field(m, "Pt", r.Pt);
  field(m, "Localpath", r.Localpath);
}
void read_row(const Members& m, TableLanguageType& r) {
  field(m, "Name", r.Name);
  field(m, "EnumName", r.EnumName);
  field(m, "ShowName", r.ShowName);
}
void read_row(const Members& m, TableLanguage& r) {
  field(m, "Name", r.Name);
  field(m, "Chinese", r.Chinese);
  field(m, "English", r.English);
  field(m, "Portuguese", r.Portuguese);
  field(m, "Spanish", r.Spanish);
  field(m, "Vietnamese", r.Vietnamese);
  field(m, "German", r.German);
  field(m, "Italian", r.Italian);
  field(m, "French", r.French);
  field(m, "Turkish", r.Turkish);
  field(m, "Thai", r.Thai);
  field(m, "Russian", r.Russian);
}
void read_row(const Members& m, TableValueExample& r) {
  field(m, "Name", r.Name);
  field(m, "IntValue", r.IntValue);
  field(m, "FloatValue", r.FloatValue);
  field(m, "BoolValue", r.BoolValue);
  field(m, "StringValue", r.StringValue);
}
void read_row(const Members& m, TableArrayExample& r) {
  field(m, "Name", r.Name);
  field(m, "IntArray", r.IntArray);
  field(m, "FloatArray", r.FloatArray);
  field(m, "StringArray", r.StringArray);
}
void read_row(const Members& m, TableEnumExample& r) {
  field(m, "Name", r.Name);
  field(m, "Language", r.Language);
  field(m, "Languages", r.Languages);
}
// The link members hold the names of rows in other tables and stay text here. The Link methods
// look them up later, so loading does not check that the named rows exist.
void read_row(const Members& m, TableLinkExample& r) {
  field(m, "Name", r.Name);
  field(m, "ValueExample", r.ValueExample);
  field(m, "ArrayExamples", r.ArrayExamples);
  field(m, "EnumExample", r.EnumExample);
}
void read_row(const Members& m, TableObjectExample& r) {
  field(m, "Name", r.Name);
  field(m, "Position", r.Position);
  field(m, "Path", r.Path);
}

// One index member ("IntKeys" or "StringKeys"): column -> key -> row index.
template <class Key, class Parse>
void read_index(const json& v, MultiKeyDictionary<std::string, Key, int>& out, std::size_t rows,
                const std::string& where, Parse parse_key) {
  // Built only for its checks: that `v` is an object, and that no two column names differ by case
  // alone, which would merge them into one index below.
  Members columns(v, where);
  for (auto it = v.begin(); it != v.end(); ++it) {
    std::string col_where = where + " column '" + it.key() + "'";
    if (!it.value().is_object()) fail(col_where, std::string("should be an object, found ") + kind_of(it.value()));
    auto& index = out[lower_column(it.key())];
    for (auto k = it.value().begin(); k != it.value().end(); ++k) {
      std::string key_where = col_where + " key '" + k.key() + "'";
      int row = -1;
      read_value(k.value(), row, key_where);
      // The negative test comes first, since -1 cast to an unsigned size would be a huge number.
      // With 5 rows, 4 is accepted and 5 is refused.
      if (row < 0 || static_cast<std::size_t>(row) >= rows)
        fail(key_where, "row index " + std::to_string(row) + " is outside the " + std::to_string(rows) + " rows");
      index[parse_key(k.key(), key_where)] = row;
    }
  }
}

// JSON member names are text, so integer keys need parsing. from_chars stops at the first
// character it cannot use, and the end-pointer test turns that into an error: "-3" gives -3, while
// "12a", " 12", "+12" and a value too large for int all fail.
int parse_int_key(const std::string& text, const std::string& where) {
  int n = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
    fail(where, "is not an integer key");
  return n;
}

// A table that is present must have "Data", though it may be an empty array. Both index members
// are optional, and they are read last because they need the final row count.
template <class T>
void read_table(const json& v, Table<T>& table, const std::string& name) {
  std::string where = "table '" + name + "'";
  Members m(v, where);
  const json* data = m.find("Data");
  if (!data) fail(where, "has no 'Data' member");
  if (!data->is_array()) fail(where + " member 'Data'", std::string("should be an array, found ") + kind_of(*data));
  table.Data.clear();
  table.Data.reserve(data->size());
  for (std::size_t i = 0; i < data->size(); ++i) {
    std::string row_where = where + " row " + std::to_string(i);
    Members row_members((*data)[i], row_where);
    T row{};
    field(row_members, "Id", row.Id);
    read_row(row_members, row);
    table.Data.push_back(std::move(row));
  }
  if (const json* ik = m.find("IntKeys"))
    read_index(*ik, table.IntKeys, table.Data.size(), where + " member 'IntKeys'", parse_int_key);
  // String keys are kept exactly as written, so the parser passed here returns its text unchanged
  // and has no use for the place argument.
  if (const json* sk = m.find("StringKeys"))
    read_index(*sk, table.StringKeys, table.Data.size(), where + " member 'StringKeys'",
               [](const std::string& s, const std::string&) { return s; });
}

}  // namespace

// Returns a reference into this row, so it lasts only as long as the row does. A value outside the
// enumeration gets the static empty string, which outlives the call.
const std::string& TableLanguage::Text(EnumLanguageType l) const {
  static const std::string empty;
  switch (l) {
    case EnumLanguageType::Chinese: return Chinese.StringValue;
    case EnumLanguageType::English: return English.StringValue;
    case EnumLanguageType::Portuguese: return Portuguese.StringValue;
    case EnumLanguageType::Spanish: return Spanish.StringValue;
    case EnumLanguageType::Vietnamese: return Vietnamese.StringValue;
    case EnumLanguageType::German: return German.StringValue;
    case EnumLanguageType::Italian: return Italian.StringValue;
    case EnumLanguageType::French: return French.StringValue;
    case EnumLanguageType::Turkish: return Turkish.StringValue;
    case EnumLanguageType::Thai: return Thai.StringValue;
    case EnumLanguageType::Russian: return Russian.StringValue;
  }
  return empty;
}

// The cast is not checked at run time: it holds because the table named here stores rows of
// exactly this type, so name and type have to change together. A blank name gives null.
const TableValueExample* TableLinkExample::ValueExampleLink() const {
  return static_cast<const TableValueExample*>(AllTables::GetLink("valueExample", "name", ValueExample));
}
// The result has one entry per name in the same order, with null where the name is blank, so
// callers have to test each entry.
std::vector<const TableArrayExample*> TableLinkExample::ArrayExamplesLink() const {
  std::vector<const TableArrayExample*> out;
  for (auto* r : AllTables::GetLink("arrayExample", "name", ArrayExamples))
    out.push_back(static_cast<const TableArrayExample*>(r));
  return out;
}
const TableEnumExample* TableLinkExample::EnumExampleLink() const {
  return static_cast<const TableEnumExample*>(AllTables::GetLink("enumExample", "name", EnumExample));
}

// Only the current instance clears the pointer. On a reload, when new tables have been built and
// the old ones are then destroyed, the links stay with the new ones.
AllTables::~AllTables() {
  if (g_current == this) g_current = nullptr;
}

// The rows copy what they need out of `j`, which ends with this call. An error thrown on the way
// frees the half-filled tables.
std::unique_ptr<AllTables> AllTables::Build(std::string_view text) {
  // nlohmann throws even with exceptions off for some faults (number overflow): catch all.
  json j;
  try {
    j = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    throw TableError(std::string("table file is not valid JSON: ") + e.what());
  }
  Members top(j, "table file");
  auto tables = std::make_unique<AllTables>();
  // The name is set even for a table that the file lacks, so that table stays empty but is still
  // named.
  auto one = [&](auto& table, const char* name) {
    table.name_ = name;
    if (const json* v = top.find(name)) read_table(*v, table, name);
  };
  one(tables->AALabel, "AALabel");
  one(tables->localClip, "localClip");
  one(tables->localCover, "localCover");
  one(tables->localMusicJson, "localMusicJson");
  one(tables->MusicTable, "MusicTable");
  one(tables->valueExample, "valueExample");
  one(tables->arrayExample, "arrayExample");
  one(tables->enumExample, "enumExample");
  one(tables->linkExample, "linkExample");
  one(tables->objectExample, "objectExample");
  one(tables->languageType, "languageType");
  one(tables->language, "language");
  // Comes last so that a file that fails to load leaves the former current instance in place.
  tables->Initialize();
  return tables;
}

// Database holds the addresses of this object's own members, which a copy would share with the
// original. Its names are matched exactly, so "language" is found and "Language" is not, although
// the file itself may use either.
void AllTables::Initialize() {
  g_current = this;
  Database = {{"AALabel", &AALabel},           {"localClip", &localClip},
              {"localCover", &localCover},     {"localMusicJson", &localMusicJson},
              {"MusicTable", &MusicTable},     {"valueExample", &valueExample},
              {"arrayExample", &arrayExample}, {"enumExample", &enumExample},
              {"linkExample", &linkExample},   {"objectExample", &objectExample},
              {"languageType", &languageType}, {"language", &language}};
}

AllTables* AllTables::Current() { return g_current; }

TableBase* AllTables::GetTable(std::string_view name) const {
  auto it = Database.find(name);
  return it == Database.end() ? nullptr : it->second;
}

// A missing table counts as "no" here, whereas GetTableValue throws for it.
bool AllTables::HasTableValue(std::string_view table, std::string_view column, std::string_view key) const {
  auto* t = GetTable(table);
  return t && t->Has(column, key);
}
bool AllTables::HasTableValue(std::string_view table, std::string_view column, int key) const {
  auto* t = GetTable(table);
  return t && t->Has(column, key);
}

const TableRow& AllTables::GetTableValue(std::string_view table, std::string_view column,
                                         std::string_view key) const {
  auto* t = GetTable(table);
  if (!t) throw TableError("no table named '" + std::string(table) + "'");
  return t->GetRow(column, key);
}
const TableRow& AllTables::GetTableValue(std::string_view table, std::string_view column, int key) const {
  auto* t = GetTable(table);
  if (!t) throw TableError("no table named '" + std::string(table) + "'");
  return t->GetRow(column, key);
}

// The instance is tested before the key, so even a blank key throws when no tables are current.
// Blank means empty or made up of spaces, tabs and line ends. The lookup goes to the current
// instance, not to the one that the asking row came from.
const TableRow* AllTables::GetLink(std::string_view table, std::string_view column, std::string_view key) {
  if (!g_current) throw TableError("未构建AllTable实例");
  bool blank = key.find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (blank) return nullptr;
  return &g_current->GetTableValue(table, column, key);
}

std::vector<const TableRow*> AllTables::GetLink(std::string_view table, std::string_view column,
                                                const std::vector<std::string>& keys) {
  // Tested here as well, because an empty key list would otherwise return without reaching the
  // test in the single-key overload.
  if (!g_current) throw TableError("未构建AllTable实例");
  std::vector<const TableRow*> out;
  out.reserve(keys.size());
  // Blank keys add a null and keep their position. A key that cannot be found throws, and the
  // whole list is lost with it.
  for (auto& k : keys) out.push_back(GetLink(table, column, k));
  return out;
}

}  // namespace cadenza::Ostrel::Excel2Json::Export
