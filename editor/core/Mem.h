#pragma once

#include <cstdint>

// The editor's global allocation operators count every request; these read the counts.
// Bytes are the total ever requested (never reduced by a release).
int64_t MemBytesAllocated();
int64_t MemNewOps();
int64_t MemDeleteOps();
