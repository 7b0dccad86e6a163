/*
 * Keeps one process-wide set of tables and fills it from text. Build and BuildAsync obtain the
 * text from a loader or the asset pack, build_logged turns a malformed file into a log line, and
 * CreateAllTable does the decoding and replaces the set. Both builders keep tables that already
 * exist, so loading again through them needs Reset first; that destroys the old set and ends every
 * reference taken from AllTables.
 */
#include "src/tables/table_helper.hpp"

#include "engine/assets/assets.hpp"

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace cadenza::Ostrel::Excel2Json::Export {

namespace {
struct HelperState {
  std::unique_ptr<Export::AllTables> tables;
  TableHelper::ResourceLoader loader;
  TableHelper::AsyncResourceLoader async_loader;
};
// A function-local static is created on the first call, so loaders may be set from other static
// initialisers.
HelperState& state() {
  static HelperState s;
  return s;
}

bool is_base64() { return TableTool::Config::FileType == TableTool::JsonFileType::Base64; }

// Stops only TableError; the tables then stay as they were, so callers test state().tables to
// learn the outcome. Other exceptions pass through.
void build_logged(std::string_view text) {
  try {
    TableHelper::CreateAllTable(text, is_base64());
  } catch (const TableError& e) {
    spdlog::error("TableTool: {}", e.what());
  }
}
}  // namespace

void TableHelper::SetResourceLoader(ResourceLoader loader) { state().loader = std::move(loader); }
void TableHelper::SetAsyncResourceLoader(AsyncResourceLoader loader) { state().async_loader = std::move(loader); }

void TableHelper::SetResourceRoot(const std::filesystem::path& root) {
  SetResourceLoader([root](std::string_view path) -> std::optional<std::string> {
    std::filesystem::path file = root / (std::string(path) + ".txt");
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  });
}

Export::AllTables& TableHelper::AllTables() {
  if (!state().tables) Build();
  // Build returns normally after a missing resource or malformed file, so the pointer is tested
  // again before it is dereferenced.
  if (!state().tables) throw TableError("TableTool未构建,请先构建！");
  return *state().tables;
}

bool TableHelper::Built() { return state().tables != nullptr; }

void TableHelper::Build() {
  if (state().tables) return;
  switch (TableTool::Config::LoadMode) {
    case TableTool::LoadMode::Resource: {
      std::optional<std::string> text;
      // A set loader wins outright: when it returns nullopt, the asset pack is not tried.
      if (state().loader)
        text = state().loader(kResourcePath);
      else if (engine::Assets::exists())
        text = engine::Assets::get().pack().load_resource(kResourcePath);
      if (!text) {
        spdlog::error("TableTool: built-in resource \"{}\" is missing", kResourcePath);
        return;
      }
      build_logged(*text);
      return;
    }
    case TableTool::LoadMode::Addressable:
      throw TableError("Addressable模式下请调用异步方法：BuildAsync()主动构建");
  }
  // Reached only when the setting holds a value outside the enumeration, as after a cast.
  throw std::invalid_argument("TableTool: unknown load mode " +
                              std::to_string(static_cast<int>(TableTool::Config::LoadMode)));
}

// GCC 12 at -O3 reports the Error alternative of a Result<Unit> being moved as "maybe
// uninitialized" once settle() is inlined into the lambdas below; the variant holds Unit there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
engine::Task<engine::Unit> TableHelper::BuildAsync() {
  if (TableTool::Config::LoadMode != TableTool::LoadMode::Resource)
    throw TableError("请重新导表生成对应的TableTool");
  engine::Promise<engine::Unit> done;
  if (state().tables) {
    done.resolve({});
    return done.task();
  }
  // Without an async loader the work is done here synchronously, and the returned task is already
  // settled.
  if (!state().async_loader) {
    Build();
    if (state().tables)
      done.resolve({});
    else
      done.reject({"TableTool未构建,请先构建！"});
    return done.task();
  }
  state().async_loader(kResourcePath).then(
      [done](const std::string& text) {
        // Tables may have been built by another call while this load was pending; keeping them
        // preserves references already handed out.
        if (!state().tables) build_logged(text);
        if (state().tables)
          done.resolve({});
        else
          done.reject({"TableTool未构建,请先构建！"});
      },
      [done](const engine::Error& e) {
        spdlog::error("TableTool: built-in resource \"{}\" failed to load: {}", kResourcePath, e.message);
        done.reject(e);
      });
  return done.task();
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::string DecodeTableBase64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
      throw TableError("table file is not valid Base64: unexpected character");
    clean.push_back(c);
  }
  if (clean.size() % 4 != 0) throw TableError("table file is not valid Base64: length is not a multiple of 4");
  auto pad = clean.find('=');
  // At most two '=' may stand, and only at the end: "AB==" has pad 2 and passes, "A===" has pad 1
  // and fails as 3 < 4, "AB=C" fails on the C.
  if (pad != std::string::npos && (pad + 2 < clean.size() || clean.find_first_not_of('=', pad) != std::string::npos))
    throw TableError("table file is not valid Base64: padding in the middle");
  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) throw TableError("table file is not valid Base64");
  std::size_t len = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives n = 3, and subtracting 4 - 2 leaves
  // the 1 real byte.
  if (pad != std::string::npos) len -= clean.size() - pad;
  out.resize(len);
  return out;
}

void TableHelper::CreateAllTable(std::string_view text, bool base64) {
  if (base64) {
    std::string json = DecodeTableBase64(text);
    // The pointer is assigned only after Build returns, so a throw leaves the earlier tables in
    // place.
    state().tables = Export::AllTables::Build(json);
  } else {
    state().tables = Export::AllTables::Build(text);
  }
}

bool TableHelper::CreateAllTableFromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    spdlog::error("TableTool: cannot read {}", file.string());
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  build_logged(text);
  return Built();
}

void TableHelper::Reset() { state().tables.reset(); }

}  // namespace cadenza::Ostrel::Excel2Json::Export
