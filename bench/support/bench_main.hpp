#pragma once
// What every benchmark program shares (bench_main.cpp holds its main()):
// - the game's log goes to standard error, so --benchmark_format=json on standard output stays
//   valid JSON;
// - the content pack is $CADENZA_CONTENT_DIR, else the one this build was configured with, so a
//   build outside the source tree finds it too (the game's own lookup sees the same folder).
#include <filesystem>

namespace bench {

// The content pack's root. A benchmark that needs the pack calls this first: with no pack the
// program stops with a message and exit status 2 instead of measuring nothing.
const std::filesystem::path& pack_dir();

}  // namespace bench
