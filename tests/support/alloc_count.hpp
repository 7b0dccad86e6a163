#pragma once
// Heap allocation counts for tests and benchmarks. A program linked with the cadenza_alloc_count
// object library counts every heap allocation of the process: operator new and the malloc,
// calloc and realloc calls of any library (SQLite, OpenSSL, SDL, curl, the C++ runtime). Under
// AddressSanitizer the sanitizer's allocator hook counts them; otherwise malloc, calloc and
// realloc are replaced by counting forwards to the C library's allocator (operator new calls
// malloc). Any thread.
#include <cstdint>

extern "C" {
std::uint64_t cadenza_alloc_count_process(void);
std::uint64_t cadenza_alloc_count_thread(void);
}

namespace alloc_count {

// Allocations made so far by every thread of the process.
inline std::uint64_t process() { return cadenza_alloc_count_process(); }
// Allocations made so far by the calling thread: stable while worker threads allocate too.
inline std::uint64_t this_thread() { return cadenza_alloc_count_thread(); }

}  // namespace alloc_count
