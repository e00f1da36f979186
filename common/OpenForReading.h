#pragma once

#include <cstdio>

// Opens a path that a user, the configuration or a domain names, for reading: never
// waiting on a pipe that nobody writes, and only where a regular file stands, which is
// looked at before the open, so that a device or a pipe is never opened at all. The
// file reads as the size it had when opened, never more, so that a file of /proc that
// has no end or waits for more reads as what it says it holds. Null otherwise, with
// errno set (EINVAL for something other than a regular file).
FILE* OpenForReading(const char* path);
