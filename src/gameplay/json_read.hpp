#pragma once
// The note-chart reader. A chart is a JSON array of objects {"time", "pressKey", ["index"],
// ["style"]}; "time" (ms from the start of the clip) and the two integers may be JSON numbers or
// strings holding a number. Create a fresh reader per parse and read `rhythms` afterwards.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.hpp"
#include "src/gameplay/rhythm.hpp"

namespace cadenza {

class JsonRead {
 public:
  // Lead-in added to every chart time: the field starts moving this long before the audio.
  static constexpr double LeadInMs = 2000.0;

  // Replaces `rhythms` with the entries of `text`. On failure `rhythms` is left empty and the
  // error names the reason (and the element). Never throws.
  engine::Result<engine::Unit> ParseENJsonToObj(std::string_view text);

  // Text of a built-in text asset (the current engine::Assets' resources), or an error.
  static engine::Result<std::string> ReadJsonDataByResources(const std::string& path);
  // Whole text of the file at the persistent data folder's path immediately followed by
  // `relative` (no separator is inserted).
  static engine::Result<std::string> ReadJsonDataByLocal(const std::string& relative);

  std::vector<Rhythm> rhythms;
  std::string localPath;  // kept for callers; unused by the reader
  std::string readData;   // kept for callers; unused by the reader
};

}  // namespace cadenza
