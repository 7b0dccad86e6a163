/*
 * Checks a content pack and gathers what it finds as lines of text plus a few counts. CheckPack
 * first makes sure the folder looks like a pack, then a Checker loads the tables and runs its
 * checks in turn, adding to one shared report. The catalogue is found through a table row, and its
 * songs lead to the charts, so a break early in that chain leaves the later links unchecked. Skins
 * and flags are examined even when the tables cannot be loaded.
 */
#include "src/pack_check/pack_check.hpp"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/content_pack.hpp"
#include "src/gameplay/json_read.hpp"
#include "src/gameplay/min_time_count.hpp"
#include "src/tables/all_tables.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza {

namespace {

namespace tables = Ostrel::Excel2Json::Export;

constexpr std::array kSkins = {"默认皮肤", "电玩城", "青蛙王子", "羽音"};
constexpr const char* kFlagFolder = "22排行-切图/国旗";

class Checker {
 public:
  explicit Checker(const std::filesystem::path& root) : pack_(root) {}

  // Meant to be called once per Checker, since the report is moved out at the end. The table
  // checks need loaded tables; check_flags accepts null and then leaves out its language lookup.
  PackCheckReport run() {
    auto all = load_tables();
    if (all) {
      check_table_indexes(*all);
      check_language(*all);
      check_catalogue(*all);
    }
    check_skins();
    check_flags(all.get());
    return std::move(report_);
  }

 private:
  template <class... Args>
  void problem(fmt::format_string<Args...> f, Args&&... args) {
    // The format string is checked against its arguments at compile time. One added line is enough
    // to make the report's ok() false.
    report_.problems.push_back(fmt::format(f, std::forward<Args>(args)...));
  }

  bool has_resource(const std::string& path) const { return pack_.resource_file(path).has_value(); }

  std::unique_ptr<tables::AllTables> load_tables() {
    auto text = pack_.load_resource("TableTool/allInOne");
    if (!text) {
      problem("table file TableTool/allInOne is missing from resources/");
      return nullptr;
    }
    try {
      // body is a view, so text and decoded are declared where they outlive the call to Build.
      std::string_view body = *text;
      // The file may be stored as Base64 of the JSON text.
      std::string decoded;
      // JSON text of the tables starts with '{', a character outside the Base64 alphabet, so the
      // first byte tells the two forms apart.
      if (!body.empty() && body.front() != '{') {
        decoded = tables::DecodeTableBase64(body);
        body = decoded;
      }
      // An exception from decoding or building becomes a single problem line, and the null result
      // tells run() to skip the table checks.
      return tables::AllTables::Build(body);
    } catch (const std::exception& e) {
      problem("table file TableTool/allInOne: {}", e.what());
      return nullptr;
    }
  }

  // Every stored "id" and "name" index entry must lead to a row carrying that key.
  void check_table_indexes(const tables::AllTables& all) {
    for (const auto& [name, table] : all.Database) {
      for (std::size_t i = 0; i < table->RowCount(); ++i) {
        const auto& row = table->RowAt(i);
        // Has comes first so that GetRow is asked just for keys that exist. Comparing addresses
        // also catches two rows with the same Id: the index leads to one of them, and the other is
        // reported.
        if (!table->Has("id", row.Id))
          problem("table {}: row {} (Id {}) is not in its id index", name, i, row.Id);
        else if (&table->GetRow("id", row.Id) != &row)
          problem("table {}: id index {} points at another row", name, row.Id);
      }
    }
  }

  void check_language(const tables::AllTables& all) {
    report_.language_rows = static_cast<int>(all.language.Data.size());
    for (const auto& row : all.language.Data) {
      // Covers the language values from 0 up to and including Russian; a language numbered after
      // it would need this bound moved.
      for (int l = 0; l <= static_cast<int>(tables::EnumLanguageType::Russian); ++l)
        if (row.Text(static_cast<tables::EnumLanguageType>(l)).empty())
          problem("language key \"{}\" has no text for language {}", row.Name, l);
    }
  }

  void check_catalogue(const tables::AllTables& all) {
    if (!all.MusicTable.Has("name", "ALL")) {
      problem("table MusicTable has no row \"ALL\" naming the catalogue");
      return;
    }
    const std::string& path = all.FindTableMusicTableByName("ALL").Localpath;
    auto text = pack_.load_resource(path);
    if (!text) {
      problem("catalogue {} (MusicTable row ALL) is missing from resources/", path);
      return;
    }
    // With exceptions turned off, malformed text yields a discarded value, which is not an array,
    // so the test below catches bad syntax and a wrong top-level type alike.
    nlohmann::json songs = nlohmann::json::parse(*text, nullptr, false);
    if (!songs.is_array()) {
      problem("catalogue {} is not a JSON array", path);
      return;
    }
    std::set<std::string> ids;
    for (const auto& song : songs) {
      std::string id = song.value("musicId", "");
      // The length is counted in bytes. A missing musicId reads as an empty string and is reported
      // here. Both id checks come before the hidden test, so a hidden song still takes part in
      // finding duplicates.
      if (id.size() != 5) problem("catalogue entry \"{}\": song id is not five characters", id);
      if (!ids.insert(id).second) problem("catalogue: song {} is listed twice", id);
      if (!song.value("ex_show", "").empty()) continue;  // hidden: never loaded
      // Counts listed songs that are not hidden, including those whose files turn out to be
      // missing.
      ++report_.songs;
      for (const char* field : {"musicFile", "coverFile", "json_qvdr"}) {
        std::string address = song.value(field, "");
        if (address.empty() || !std::filesystem::is_regular_file(pack_.web_dir() / address))
          problem("song {}: {} \"{}\" is not under web/", id, field, address);
      }
      check_chart(id, pack_.web_dir() / song.value("json_qvdr", ""));
    }
  }

  void check_chart(const std::string& id, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;  // reported as a missing address
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fresh reader for each chart keeps the rhythms of one song out of the next.
    JsonRead reader;
    if (auto parsed = reader.ParseENJsonToObj(text); !parsed) {
      problem("song {}: chart does not parse: {}", id, parsed.error().message);
      return;
    }
    if (auto gap = minTimeCount(reader.rhythms); !gap) problem("song {}: chart cannot be timed: {}", id, gap.error().message);
    // Reached even when the timing check fails, so this counts charts that parse, not charts
    // without problems.
    ++report_.charts;
  }

  void check_skins() {
    for (const std::string skin : kSkins) {
      const std::string s = "皮肤/" + skin + "/";
      if (!has_resource(s + "初始按钮")) problem("skin {}: start button {}初始按钮 missing", skin, s);
      for (int k = 1; k <= 3; ++k) {
        const std::string v = s + std::to_string(k) + "/";
        // These names are required in each of the three variants; the short tile is tested apart
        // because either of its two names will do.
        std::vector<std::string> need = {"背景", "长方块/长方块", "长方块/线", "长方块/点", "长方块/点击效果"};
        // This skin borrows its pop-ups from the default skin.
        if (skin != "青蛙王子") need.insert(need.end(), {"great弹窗", "miss弹窗", "perfect弹窗"});
        for (const auto& name : need)
          if (!has_resource(v + name)) problem("skin {}: {}{} missing", skin, v, name);
        if (!has_resource(v + "短方块") && !has_resource(v + "短方块1"))
          problem("skin {}: {} has no short tile (短方块 or 短方块1)", skin, v);
      }
    }
    // Shared assets of the default skin. The judgement line 判定线 and perfect特效 are not in the
    // per-variant list above, so this is where their presence is checked.
    for (const char* fallback : {"皮肤/默认皮肤/perfect特效", "皮肤/默认皮肤/1/判定线", "皮肤/默认皮肤/1/great弹窗",
                                 "皮肤/默认皮肤/1/miss弹窗", "皮肤/默认皮肤/1/perfect弹窗"})
      if (!has_resource(fallback)) problem("skin fallback {} missing", fallback);
  }

  void check_flags(const tables::AllTables* all) {
    const std::string folder = kFlagFolder;
    bool earth = false;
    for (const auto& path : pack_.resource_paths(folder)) {
      // Cuts off the folder and its slash: "22排行-切图/国旗/Aearth" becomes "Aearth", the key looked up
      // in the language table.
      std::string key = path.substr(folder.size() + 1);
      ++report_.flags;
      earth = earth || key == "Aearth";
      if (all && !all->language.Has("name", key)) problem("flag {} has no country name in the language table", key);
    }
    if (!earth) problem("fallback flag {}/Aearth missing", folder);
  }

  engine::ContentPack pack_;
  PackCheckReport report_;
};

}  // namespace

PackCheckReport CheckPack(const std::filesystem::path& pack_root) {
  // Stops before a Checker is made, so a wrong path gives one clear line and not a long list of
  // missing files.
  if (!std::filesystem::is_directory(pack_root / "resources") || !std::filesystem::is_directory(pack_root / "web")) {
    PackCheckReport r;
    r.problems.push_back(fmt::format("{} is not a content pack (no resources/ and web/)", pack_root.string()));
    return r;
  }
  return Checker(pack_root).run();
}

}  // namespace cadenza
