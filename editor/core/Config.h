#pragma once

// The editor's configuration: a dictionary of keys with defaults, each taking the
// environment variable of its name, else its value in "yarlcfg.env", else its default.

// Room for an expanded value and its terminating null.
constexpr int kConfigValueSize = 1025;

// 0: a file was read; 2: none found, the defaults were written; 1: failure.
int ConfigRead(int argc, const char* const* argv);
// Raw: the stored text (owned by the dictionary). Otherwise the text with its first
// "$YARL" expanded and backslashes turned to slashes, in a buffer that the next lookup
// overwrites; null when it does not fit. A key not in the dictionary yields the
// environment variable of that name.
const char* ConfigGet(const char* key, int raw = 0);
void ConfigSet(const char* key, const char* value);
// Copies the expanded value of table row 0..31 into a buffer of kConfigValueSize bytes.
int ConfigGetByIndex(int row, char* buffer);
void ConfigDump();
// The domain directory; valid until the next call.
const char* ConfigDomainDir();
// Rereads the directory keys from the file named by CFGFILE; 1 on success.
int ConfigReinit();
// Empties the dictionary (for a fresh start in tests).
void ConfigClear();

void GetRootLocation(int* x, int* y);
void GetRootFrameDim(int* width, int* height);
void GetRootWindowDim(int* width, int* height);
void GetMaxCanvasDim(int* width, int* height);
