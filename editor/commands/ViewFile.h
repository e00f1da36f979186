#pragma once

#include <cstdio>

class YarlWindow;

// View files: the state of every window but the clipboard's, then the GLOBAL section, at
// the path a script gives to __view. The operation itself is ViewOp (CommandOps.h).

// 1 when written; a failed write leaves an older file at the path untouched.
int WriteView(const char* path);
// 1 when read to the end; windows made before a failure stay open.
int ReadView(const char* path);
// Writes the blocks from the window to the end of the window list, the oldest first,
// passing over the base window and SCRATCH windows.
void WriteWindows(YarlWindow* base, YarlWindow* window, FILE* file);
// Posts "Corrupt view file %s", closes the file; 0.
int CorruptView(FILE* file, const char* path);
