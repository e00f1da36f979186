#pragma once

#include <cstdio>

// Opens a path that a user, the configuration or a domain names, for reading: never
// waiting on a pipe that nobody writes, and only where a regular file stands. Null
// otherwise, with errno set (EINVAL for something other than a regular file).
FILE* OpenForReading(const char* path);
