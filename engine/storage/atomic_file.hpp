#pragma once
// Atomic file replacement: the bytes go to a temporary file beside the target, are flushed to
// disk (fsync), and the temporary is renamed over the target; the folder is synced too. A crash
// or a full disk at any point leaves either the old file or the new one, never a torn one.
// Any thread; two writers of the same path must not overlap.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to `path`, creating parent folders. On failure returns false, fills `error`
// (when given), logs, and leaves any previous file untouched. `mode` is the new file's
// permission bits (before the umask), set when the temporary is created, so a secret is never
// readable by others even for a moment.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* error = nullptr, unsigned mode = 0644);

// Reads a whole file; false when it cannot be opened or read.
bool read_file(const std::filesystem::path& path, std::string& out);

}  // namespace engine
