// Feeds bytes to the configuration reader as the file named after "-env", then reads
// every key back expanded, the domain folder and the pairs of numbers that start-up
// takes: each value must fit its buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/yarl-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  // The reader takes a missing YARL as a failure before it reads anything.
  setenv("YARL", folder, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen("yarlcfg.env", "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
  ConfigClear();
  const char* argv[] = {"yarledit", "-env", "yarlcfg.env"};
  ConfigRead(3, argv);
  char value[kConfigValueSize + 64];
  std::memset(value, 0, sizeof value);
  for (int row = 0; row < 32; ++row) {
    ConfigGetByIndex(row, value);
    if (std::strlen(value) >= static_cast<size_t>(kConfigValueSize)) std::abort();
  }
  if (const char* dir = ConfigDomainDir()) {
    if (std::strlen(dir) >= static_cast<size_t>(kConfigValueSize)) std::abort();
  }
  int x = 0, y = 0;
  GetRootLocation(&x, &y);
  GetRootFrameDim(&x, &y);
  GetRootWindowDim(&x, &y);
  GetMaxCanvasDim(&x, &y);
  return 0;
}
