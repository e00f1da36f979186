/*
 * Routes every global new and delete through Allocate, AllocateAligned and Release, which add to
 * three file-level counters that the Mem functions read. A failed allocation prints the size and
 * exits the process, so neither the throwing nor the nothrow forms ever report it to the caller.
 */
#include "Mem.h"

#include <cstdio>
#include <cstdlib>
#include <new>

// Every form of the global operators is replaced here, so that no allocation of the
// program bypasses the counts. The counters are 64-bit: a long session would overflow 32.

namespace {

int64_t bytesAllocated = 0;
int64_t newOps = 0;
int64_t deleteOps = 0;

void* Allocate(std::size_t size) {
  void* block = std::malloc(size);
  // A zero-size request may get null from malloc, which is not taken as a failure.
  if (size != 0 && block == nullptr) {
    std::fprintf(stderr, "out of malloc space, tried to allocate %zu bytes\n", size);
    std::exit(1);
  }
  // The size asked for is counted, whatever malloc sets aside for it.
  bytesAllocated += static_cast<int64_t>(size);
  ++newOps;
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  void* block = nullptr;
  std::size_t alignment = static_cast<std::size_t>(align);
  // posix_memalign takes only power-of-two multiples of the pointer size, so smaller alignments
  // are raised to it.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  // A zero size is asked as one byte, so null here always means failure.
  if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) block = nullptr;
  if (block == nullptr) {
    std::fprintf(stderr, "out of malloc space, tried to allocate %zu bytes\n", size);
    std::exit(1);
  }
  bytesAllocated += static_cast<int64_t>(size);
  ++newOps;
  return block;
}

void Release(void* block) {
  if (block != nullptr) std::free(block);
  // A delete of null is counted too.
  ++deleteOps;
}

}  // namespace

// Readers of the running totals; nothing here resets them.
int64_t MemBytesAllocated() { return bytesAllocated; }
int64_t MemNewOps() { return newOps; }
int64_t MemDeleteOps() { return deleteOps; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, align);
}

// Every scalar form, sized and aligned included, ends in free, which also releases blocks from
// posix_memalign.
void operator delete(void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }

// Array releases go straight to the C library and are not counted, so the difference of
// allocations and releases in the quit trace includes every array allocation.
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
