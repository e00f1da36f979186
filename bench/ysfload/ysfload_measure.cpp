// Loads one structured YSF file into the editor's model (no windows, no display) and prints
// the time the load took, the nodes and arcs registered and the peak resident size.
// Usage: ysfload_measure <domain folder> <domain name> <file>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "Config.h"
#include "EditorState.h"
#include "YarlDomain.h"
#include "YsfLoad.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <domain folder> <domain name> <file>\n", argv[0]);
    return 1;
  }
  ConfigSet("YARLINIT", argv[1]);
  YinitSetDomain(argv[2]);
  EditorState* state = GetEditorState();
  auto start = std::chrono::steady_clock::now();
  int made = LoadYSF(argv[3]);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("model load: %.3f s, %d nodes made, %d nodes and %d arcs registered, peak RSS %ld MB\n",
              seconds, made, state->NodeCount(), state->ArcCount(), usage.ru_maxrss / 1024);
  return made < 0 ? 1 : 0;
}
