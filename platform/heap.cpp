/*
 * Sets the allocator's mmap threshold through mallopt; the first caller's size stays.
 */
#include "platform/heap.h"

#include <malloc.h>

#include <mutex>

namespace heap {

void returnLargeBlocks(std::size_t bytes) {
  static std::once_flag once;
  std::call_once(once, [bytes] { ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)); });
}

}  // namespace heap
