#pragma once
// Loads the table file "TableTool/allInOne" once, on first use, and hands out the tables.
// The text comes from the built-in resources: through the loader set with SetResourceLoader, else
// from the current engine::Assets content pack. Tests and tools may give the text or a file path
// directly. Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/task.hpp"
#include "src/tables/all_tables.hpp"
#include "src/tables/table_config.hpp"

namespace cadenza::Ostrel::Excel2Json::Export {

class TableHelper {
 public:
  static constexpr std::string_view kResourcePath = "TableTool/allInOne";

  // Built-in resource text by path (no extension); nullopt when missing.
  using ResourceLoader = std::function<std::optional<std::string>(std::string_view path)>;
  // The same, asynchronously: the task settles on the main thread.
  using AsyncResourceLoader = std::function<engine::Task<std::string>(std::string_view path)>;
  static void SetResourceLoader(ResourceLoader loader);
  static void SetAsyncResourceLoader(AsyncResourceLoader loader);
  // Convenience: resources are files "<root>/<path>.txt".
  static void SetResourceRoot(const std::filesystem::path& root);

  // The tables, built on first access. TableError "TableTool未构建,请先构建！" when they
  // cannot be built (the reason is logged).
  static Export::AllTables& AllTables();
  static bool Built();

  // Resource mode: loads and builds; a missing resource or malformed file is logged and leaves
  // the tables unbuilt. Addressable mode raises "Addressable模式下请调用异步方法：BuildAsync()主动构建";
  // any other mode is an argument error.
  static void Build();
  // As Build, loading asynchronously; other modes raise "请重新导表生成对应的TableTool".
  static engine::Task<engine::Unit> BuildAsync();
  // Decodes (when base64) and builds; TableError naming the fault on malformed input.
  static void CreateAllTable(std::string_view text, bool base64);
  // Reads a table file from disk and builds it with the configured file type.
  static bool CreateAllTableFromFile(const std::filesystem::path& file);

  // Forgets the tables (tests, reload after a content update).
  static void Reset();
};

// Base64 text (whitespace ignored) to bytes; TableError when it is not Base64.
std::string DecodeTableBase64(std::string_view text);

}  // namespace cadenza::Ostrel::Excel2Json::Export
