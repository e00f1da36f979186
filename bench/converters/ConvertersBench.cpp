// The escaping of the converters, per byte of typical names, and the
// conversion of a source line into HTML.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GxlElements.h"
#include "MarkedLine.h"
#include "OutBuffer.h"
#include "PrologFacts.h"

namespace {

// Every fiftieth name ("Total 0's & <x>" for i = 0) carries a space, an apostrophe, an ampersand
// and angle brackets, so the escapers meet characters they may have to replace; the other 4095 are
// plain names such as "readCustomer1Record".
std::vector<std::string> Names() {
  std::vector<std::string> names;
  char buffer[64];
  for (int i = 0; i < 4096; ++i) {
    std::snprintf(buffer, sizeof buffer, i % 50 == 0 ? "Total %d's & <x>" : "readCustomer%dRecord",
                  i);
    names.emplace_back(buffer);
  }
  return names;
}

// The byte count is the summed length of the input names, so the reported rate is per byte read,
// not per byte written after escaping.
template <class Put>
void Escape(benchmark::State& state, Put put) {
  std::vector<std::string> names = Names();
  FILE* sink = std::fopen("/dev/null", "w");
  size_t bytes = 0;
  for (const std::string& n : names) bytes += n.size();
  {
    // The OutBuffer lives in its own block so that it ends before the file under it is closed.
    OutBuffer out(sink);
    for (auto _ : state) {
      for (const std::string& n : names) put(out, n);
    }
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_PrologAtom(benchmark::State& state) {
  Escape(state, [](OutBuffer& out, const std::string& n) { PutPrologAtom(out, n); });
}
BENCHMARK(BM_PrologAtom);

void BM_XmlText(benchmark::State& state) {
  Escape(state, [](OutBuffer& out, const std::string& n) { PutXmlText(out, n, true); });
}
BENCHMARK(BM_XmlText);

void BM_ConvertLine(benchmark::State& state) {
  MarkedLine line;
  line.Assign("\tif (r->count < n && r->flag)\tfn012_0345(r, n - 1);  // step 17\n",
              MarkedLine::kText);
  line.AddMarkup(26, "<a href=\"src_mod012.c_0001.html#2761\">", MarkedLine::kLast);
  std::string html;
  for (auto _ : state) {
    html.clear();
    // BENCHMARK registers this twice, passing 0 and then 4 as the second argument of Convert.
    line.Convert(html, static_cast<int>(state.range(0)), false);
    benchmark::DoNotOptimize(html.data());
  }
  // Counted as the marked line's own size per iteration, whatever length the HTML grows to.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.Size()));
}
BENCHMARK(BM_ConvertLine)->Arg(0)->Arg(4);

}  // namespace
