#pragma once
// The process heap's policy for large blocks.
#include <cstddef>

namespace heap {

// Blocks of at least `bytes` are mapped and unmapped whole, never kept in a thread's
// heap once freed: threads that each hold a large file in turn would otherwise keep
// a copy of the largest one apiece. Takes effect once, for the whole process.
void returnLargeBlocks(std::size_t bytes);

}  // namespace heap
