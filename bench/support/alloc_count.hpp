#pragma once
// Every benchmark program links alloc_count.cpp, which replaces the global operator new/delete
// to count allocations; a benchmark reads the count around its loop.
#include <cstdint>

namespace bench {

// Allocations made so far by this process (any thread).
std::uint64_t allocations();

}  // namespace bench
