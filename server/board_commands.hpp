#pragma once
// The board server's commands: serve (the default), export and import. main.cpp parses the
// command line (or a --config file with the same option names) into BoardSettings.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "server/board_store.hpp"
#include "server/http_server.hpp"
#include "server/rate_limiter.hpp"

namespace cadenza::board {

struct BoardSettings {
  HttpOptions http;
  std::string store = "sqlite:board.db";
  StoreOptions storeOptions;
  std::filesystem::path pack;  // empty: found from the executable's or the working folder
  RateOptions rate;
  std::chrono::seconds retention = std::chrono::days(92);
  std::chrono::milliseconds snapshotInterval{1000};
  int32_t pointsCeiling = 0;  // 0: from the pack
};

int Serve(const BoardSettings& settings);
// Writes the boards (top `limit` each) of the current periods, or of `week` / `month` when
// given, to `out` as a BillboardData file, atomically.
int Export(const BoardSettings& settings, const std::filesystem::path& out, const std::string& week,
           const std::string& month, std::size_t limit);
// Seeds the store with every player of a BillboardData file, stamped with the current periods.
int Import(const BoardSettings& settings, const std::filesystem::path& file);

// The first "content/pack" folder in the executable's folder or one above it, then likewise from
// the working folder; empty when there is none.
std::filesystem::path FindPack();

}  // namespace cadenza::board
