/*
 * Grows, shrinks and frees the private anonymous mapping behind a MappedBytes. Growth goes through
 * mremap with MREMAP_MAYMOVE, so the contents are kept but may move to a new address. A failed
 * reservation ends the program, naming the byte count and what the room was for.
 */
#include "MappedArray.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "ProgramEnd.h"

void MappedBytes::Reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  void* p = data_ == nullptr
                ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                : mremap(data_, capacity_, bytes, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) {
    char what[96];
    std::snprintf(what, sizeof what, "%zu bytes of %s", bytes, what_);
    ExitOutOfMemory(what);
  }
  // Large pages: far fewer faults and address-translation misses in large tables.
  if (bytes >= (size_t{4} << 20)) madvise(p, bytes, MADV_HUGEPAGE);
  data_ = p;
  capacity_ = bytes;
}

void MappedBytes::Shrink(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounded up to whole pages: with 4096-byte pages, 5000 bytes keeps 8192.
  const size_t keep = (bytes + page - 1) / page * page;
  if (keep >= capacity_) return;
  if (keep == 0) {
    // Nothing is kept, so the mapping is unmapped and data becomes null.
    Release();
    return;
  }
  // Shrinking in place cannot fail for want of memory.
  if (mremap(data_, capacity_, keep, 0) != MAP_FAILED) capacity_ = keep;
}

void MappedBytes::Release() {
  if (data_ != nullptr) munmap(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
}
