#pragma once
// Fixed load settings of the table file.
#include <string>

namespace cadenza::Ostrel::TableTool {

enum class LoadMode : int { Resource = 0, Addressable = 1 };
enum class JsonFileType : int { Json = 0, Base64 = 1 };

struct Config {
  // Fixed for a build; tests change them to reach the other paths.
  static inline TableTool::LoadMode LoadMode = TableTool::LoadMode::Resource;
  static inline JsonFileType FileType = JsonFileType::Json;
  static inline std::string Address;
};

}  // namespace cadenza::Ostrel::TableTool
