// Generated C puts everything on one line: a table, or thousands of calls. The time
// per byte should stay flat as such a line grows, with and without locations; with
// locations every call's column is looked up in the original line, which is either
// the preprocessed line itself or one that a macro expansion changed.
// Many short lines may also take their columns from one long original line.
// run-cfacts-bench.sh compares whole programs, an older build among them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Cfacts.h"

namespace {

std::string Table(size_t entries) {
  std::string text = "int t[]={7";
  for (size_t i = 1; i < entries; ++i) text += ",7";
  return text + "};\n";
}

void BM_Table(benchmark::State& state) {
  std::string source = Table(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string facts, error;
    benchmark::DoNotOptimize(CfactsExtract(source, false, facts, error));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
// 600,000 entries make the table of 1.2 MB.
BENCHMARK(BM_Table)->Arg(150000)->Arg(600000)->Arg(2400000)->Unit(benchmark::kMillisecond);

enum CallsKind { kUnchanged, kExpanded, kSameName };
const char* const kCallsKindNames[] = {"unchanged line", "expanded line", "one name"};

// One function body of `calls` calls on one line, behind a line marker naming a
// written original: the same line, the line before a macro expansion, or calls of
// one name throughout.
void BM_CallsOnOneLine(benchmark::State& state) {
  auto kind = static_cast<CallsKind>(state.range(0));
  size_t calls = static_cast<size_t>(state.range(1));
  std::string body = "void f(void){";
  for (size_t i = 0; i < calls; ++i) {
    body += kind == kSameName ? " g(" + std::to_string(i) + ");" : " g" + std::to_string(i) + "(1);";
  }
  body += " }\n";
  char path[] = "/tmp/cfacts-bench-XXXXXX";
  int fd = mkstemp(path);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "w");
  if (file == nullptr) {
    state.SkipWithError("cannot write a temporary file");
    return;
  }
  std::string original = kind == kExpanded ? "EXPORT " + body : body;
  std::fwrite(original.data(), 1, original.size(), file);
  std::fclose(file);
  std::string source = "# 1 \"" + std::string(path) + "\"\n" + body;
  for (auto _ : state) {
    std::string facts, error;
    benchmark::DoNotOptimize(CfactsExtract(source, true, facts, error));
  }
  std::remove(path);
  state.SetLabel(kCallsKindNames[kind]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_CallsOnOneLine)
    ->ArgsProduct({{kUnchanged, kExpanded, kSameName}, {16000, 32000, 128000}})
    ->ArgNames({"kind", "calls"})
    ->Unit(benchmark::kMillisecond);

// `lines` short lines with a call each, every one marked as line 1 of an original
// whose first line is a table of 0.9 MB: the time per line should stay flat.
void BM_ManyLinesOnOneLongOriginal(benchmark::State& state) {
  size_t lines = static_cast<size_t>(state.range(0));
  char path[] = "/tmp/cfacts-bench-XXXXXX";
  int fd = mkstemp(path);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "w");
  if (file == nullptr) {
    state.SkipWithError("cannot write a temporary file");
    return;
  }
  std::string original = Table(450000);
  std::fwrite(original.data(), 1, original.size(), file);
  std::fclose(file);
  std::string source;
  for (size_t i = 0; i < lines; ++i) {
    source += "# 1 \"" + std::string(path) + "\"\nvoid f" + std::to_string(i) + "(void) { g" +
              std::to_string(i) + "(); }\n";
  }
  for (auto _ : state) {
    std::string facts, error;
    benchmark::DoNotOptimize(CfactsExtract(source, true, facts, error));
  }
  std::remove(path);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines));
}
BENCHMARK(BM_ManyLinesOnOneLongOriginal)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
