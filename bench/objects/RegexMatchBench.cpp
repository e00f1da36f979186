// Label matching as the editor does it, compiling the pattern at every call,
// beside the C library's matcher with the pattern compiled once. The patterns
// are ones on which the two dialects agree.
#include <benchmark/benchmark.h>
#include <regex.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RegexMatch.h"

namespace {

constexpr int kLabels = 1000000;

const std::vector<std::string>& Labels() {
  // The lambda runs once, on the first call, and builds all kLabels strings.
  static std::vector<std::string> labels = [] {
    const char* stems[] = {"main", "init_module", "proc", "domain_check", "read_file", "CUSTOMER-RECORD"};
    std::vector<std::string> out;
    out.reserve(kLabels);
    char buffer[64];
    for (int i = 0; i < kLabels; ++i) {
      // 7919LL keeps i * 7919 from overflowing int. Two in three labels end in ".c": i = 1 gives
      // "init_module_7919.c", and i = 3 gives "domain_check_23757".
      std::snprintf(buffer, sizeof buffer, "%s_%d%s", stems[i % 6], static_cast<int>(i * 7919LL % 100000), i % 3 ? ".c" : "");
      out.emplace_back(buffer);
    }
    return out;
  }();
  return labels;
}

// Indexes 0 to 4 are the DenseRange arguments below.
const char* const kPatterns[] = {"main", "^proc_", "[0-9][0-9]*\\.c$", "d.*_9", "_12*3"};

void BM_RegexMatch(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  const auto& labels = Labels();
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    // RegexMatch's return value is added as it is, with the pattern passed again on every call.
    for (const std::string& l : labels) matches += RegexMatch(l.c_str(), pattern);
    benchmark::DoNotOptimize(matches);
  }
  state.SetLabel(pattern);
  // The count from the last pass is reported so that the two matchers' results can be compared.
  state.counters["matches"] = matches;
  state.SetItemsProcessed(state.iterations() * kLabels);
}

void BM_PosixRegexec(benchmark::State& state) {
  const char* pattern = kPatterns[state.range(0)];
  const auto& labels = Labels();
  regex_t re;
  // The pattern is compiled once, outside the timed loop, and REG_NOSUB asks for no submatch
  // positions; regexec returns 0 on a match.
  if (regcomp(&re, pattern, REG_NOSUB) != 0) {
    state.SkipWithError("regcomp failed");
    return;
  }
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& l : labels) matches += regexec(&re, l.c_str(), 0, nullptr, 0) == 0;
    benchmark::DoNotOptimize(matches);
  }
  regfree(&re);
  state.SetLabel(pattern);
  state.counters["matches"] = matches;
  state.SetItemsProcessed(state.iterations() * kLabels);
}

}  // namespace

BENCHMARK(BM_RegexMatch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosixRegexec)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
