// Random editor sessions: yarledit under Xvfb in test mode runs session.tcl with a seed.
// The seeds are those of the file "seeds" beside this test (the regression cases, each
// "seed calls [geometry]", where geometry picks configured window places and sizes from
// kGeometries), unless YARL_SESSION_SEEDS names others ("first-last" or a list, each
// seed with the geometry of its number modulo the table's size); the
// budget and pools can be widened through YARL_SESSION_CALLS, YARL_SESSION_EVERY,
// YARL_SESSION_NUMBERS and YARL_SESSION_COMMANDS (Tcl lists) and YARL_SESSION_COMPARE
// ("lines"); YARL_SESSION_EXTREMES=0 leaves out the calls with extreme numbers, see session.tcl.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "YarleditSession.h"

namespace {

const std::string kHere = YARL_SOURCE_DIR "/fuzz/sessions";

std::string Env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

// Configured places and sizes of new windows: the defaults, then extremes.
const std::vector<std::vector<std::pair<const char*, const char*>>> kGeometries = {
    {},
    {{"ROOTLOCATION", "2147483647 2147483647"}, {"ROOTFRAMEDIM", "40000 40000"}},
    {{"ROOTWINDOWDIM", "-2147483648 400"}, {"ROOTFRAMEDIM", "-100 456"}},
    {{"ROOTLOCATION", "-2147483648 -2147483648"}, {"ROOTWINDOWDIM", "2147483647 2147483647"}},
    {{"ROOTWINDOWDIM", "33000 100"}, {"ROOTFRAMEDIM", "1 1"}},
};

struct Seed {
  long seed;
  int calls;
  size_t geometry;
};

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;
  int calls = std::atoi(Env("YARL_SESSION_CALLS", "0").c_str());
  std::string chosen = Env("YARL_SESSION_SEEDS", "");
  if (chosen.empty()) {
    std::ifstream in(kHere + "/seeds");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      long seed = 0;
      int n = 0;
      size_t geometry = 0;
      if (!(words >> seed >> n)) continue;
      if (!(words >> geometry)) geometry = 0;
      seeds.push_back({seed, calls > 0 ? calls : n, geometry % kGeometries.size()});
    }
    return seeds;
  }
  if (calls <= 0) calls = 1000;
  auto add = [&seeds, calls](long s) {
    seeds.push_back({s, calls, static_cast<size_t>(s) % kGeometries.size()});
  };
  size_t dash = chosen.find('-', 1);
  if (dash != std::string::npos) {
    for (long s = std::atol(chosen.c_str()); s <= std::atol(chosen.c_str() + dash + 1); ++s) add(s);
    return seeds;
  }
  std::istringstream words(chosen);
  for (long s; words >> s;) add(s);
  return seeds;
}

std::string LastCall(const std::string& out) {
  size_t at = out.rfind("CALL ");
  return at == std::string::npos ? "(none)" : out.substr(at, out.find('\n', at) - at);
}

TEST(RandomSession, SeedsRunCleanWithASoundModelAndFaithfulSaves) {
  std::vector<Seed> seeds = Seeds();
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << kHere << "/seeds";
  long clean = 0;
  for (const auto& [seed, calls, geometry] : seeds) {
    YarleditSession s;
    for (const auto& [key, value] : kGeometries[geometry]) s.SetConfig(key, value);
    std::string script = "set seed " + std::to_string(seed) + "\nset calls " + std::to_string(calls) +
                         "\nset every " + Env("YARL_SESSION_EVERY", "200") + "\nset scratch {" +
                         s.Dir().File("scratch") + "}\nset samples {" YARL_SOURCE_DIR "/samples/ysf}\n";
    if (const char* numbers = std::getenv("YARL_SESSION_NUMBERS")) script += "set numbers {" + std::string(numbers) + "}\n";
    if (const char* commands = std::getenv("YARL_SESSION_COMMANDS")) script += "set commands {" + std::string(commands) + "}\n";
    if (const char* compare = std::getenv("YARL_SESSION_COMPARE")) script += "set compare {" + std::string(compare) + "}\n";
    if (const char* extremes = std::getenv("YARL_SESSION_EXTREMES")) script += "set extremes {" + std::string(extremes) + "}\n";
    script += "source {" + kHere + "/session.tcl}\n";
    RunResult r = s.RunScript(script);
    bool ok = r.status == 0 && r.out.find("CLEAN " + std::to_string(calls) + "\n") != std::string::npos;
    if (std::getenv("YARL_SESSION_VERBOSE") != nullptr) std::printf("%s\n", r.err.c_str());
    EXPECT_TRUE(ok) << "seed " << seed << " (" << calls << " calls, geometry " << geometry << "): status " << r.status << ", last "
                    << LastCall(r.out) << "\n"
                    << (r.out.find("FAULT") != std::string::npos ? r.out.substr(r.out.find("FAULT"), 400) : "")
                    << "\n" << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    if (ok) clean += calls;
    size_t stats = r.out.find("STATS ");
    if (stats != std::string::npos) std::printf("seed %ld: %s\n", seed, r.out.substr(stats, r.out.find('\n', stats) - stats).c_str());
    if (std::getenv("YARL_SESSION_VERBOSE") != nullptr) std::printf("%s\n", r.out.c_str());
  }
  std::printf("clean calls: %ld\n", clean);
}

}  // namespace
