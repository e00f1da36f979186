// Scanning and parsing without process start: the time per line should stay flat as
// programs grow, and the time per byte as one line grows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cobfacts.h"
#include "CobolFacts.h"
#include "CobolScanner.h"

namespace {

// A program of a file section, working-storage records and paragraphs of the usual
// statements, about the given number of lines.
std::string GenerateProgram(int lines) {
  // Each record adds 6 lines and each paragraph 17, so records and paragraphs fill about half the
  // program each; for 1000 lines, 83 records give 498 lines, 29 paragraphs give 493, and the 12
  // fixed division and section lines bring it to 1003.
  int records = lines / 12;
  int paragraphs = lines / 34;
  std::string text =
      "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. GEN.\n       DATA DIVISION.\n"
      "       FILE SECTION.\n       FD  IN-FILE.\n       01  IN-REC.\n"
      "           05  IN-KEY PIC 9(6).\n       FD  OUT-FILE.\n       01  OUT-REC.\n"
      "           05  OUT-KEY PIC 9(6).\n       WORKING-STORAGE SECTION.\n";
  for (int r = 1; r <= records; ++r) {
    text += "       01  WS-REC-" + std::to_string(r) + ".\n";
    for (int f = 1; f <= 5; ++f) {
      text += "           05  WS-F" + std::to_string(r) + "-" + std::to_string(f) +
              "   PIC 9(5) VALUE ZERO.\n";
    }
  }
  text += "       PROCEDURE DIVISION.\n";
  for (int p = 1; p <= paragraphs; ++p) {
    // Spread the references over records 1 to records; the modulo only runs once paragraphs is at
    // least 1, that is from 34 lines, where records is already 2 or more. With 83 records,
    // paragraph 1 uses records 8 and 14.
    std::string a = std::to_string(p * 7 % records + 1);
    std::string b = std::to_string(p * 13 % records + 1);
    text += "       PARA-" + std::to_string(p) + ".\n";
    text += "           MOVE WS-F" + a + "-1 TO WS-F" + b + "-2.\n";
    text += "           ADD 1 TO WS-F" + a + "-3.\n";
    text += "           COMPUTE WS-F" + b + "-4 = WS-F" + a + "-1 * 2 + WS-F" + b + "-5.\n";
    text += "           IF WS-F" + a + "-3 > 100\n";
    text += "               PERFORM PARA-" + std::to_string(p + 1) + "\n";
    text += "           END-IF.\n";
    text += "           CALL \"SUBPROG\" USING WS-REC-" + a + ".\n";
    text += "           READ IN-FILE AT END MOVE ZERO TO WS-F" + b + "-1.\n";
    text += "           MOVE IN-KEY TO OUT-KEY.\n";
    text += "           WRITE OUT-REC.\n";
    text += "           DISPLAY \"PARAGRAPH DONE\" WS-F" + a + "-2.\n";
    text += "           SUBTRACT 1 FROM WS-F" + b + "-3.\n";
    text += "           MULTIPLY 2 BY WS-F" + a + "-4.\n";
    text += "           INITIALIZE WS-REC-" + b + ".\n";
    text += "      * a comment line between the statements\n";
    text += "           MOVE SPACES TO WS-F" + a + "-5.\n";
  }
  return text;
}

// Whatever the parser writes to its two streams goes to /dev/null, and scan_options and
// fact_options are reset to their defaults so settings from an earlier benchmark do not change the
// parse; the streams are detached again before the sink is closed.
void BM_ParseProgram(benchmark::State& state) {
  std::string program = GenerateProgram(static_cast<int>(state.range(0)));
  std::FILE* sink = std::fopen("/dev/null", "w");
  cobfacts_set_streams(sink, sink);
  scan_options = CobolScanOptions();
  fact_options = CobolFactOptions();
  for (auto _ : state) {
    int result = parse_bytes(program.data(), program.size(), "bench");
    benchmark::DoNotOptimize(result);
  }
  cobfacts_set_streams(nullptr, nullptr);
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(program.size()));
  // The requested line count, which the generated program only approximates.
  state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParseProgram)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One line of the given kind and size in a paragraph. Read from a file, as
// cobfacts reads, so that the scanner refills its buffer along the line.
enum LineKind { kComment, kLiteral, kWord, kNumber };
// Indexed by LineKind, so its order must follow the enum.
const char* const kLineKindNames[] = {"comment", "literal", "word", "number"};

std::string LongLineProgram(LineKind kind, std::size_t bytes) {
  std::string text = "       PROCEDURE DIVISION.\n       P.\n";
  switch (kind) {
    // Six spaces and an asterisk put the comment indicator in column 7.
    case kComment: text += "      *" + std::string(bytes, 'A') + "\n"; break;
    case kLiteral: text += "           CALL '" + std::string(bytes, 'A') + "'.\n"; break;
    case kWord: text += "           PERFORM " + std::string(bytes, 'A') + ".\n"; break;
    case kNumber: text += "           ADD " + std::string(bytes, '7') + " TO X.\n"; break;
  }
  return text + "           EXIT.\n";
}

void BM_LongLine(benchmark::State& state) {
  auto kind = static_cast<LineKind>(state.range(0));
  // range(1) counts megabytes: 1 gives 1,048,576 bytes, 8 gives 8,388,608.
  std::size_t bytes = static_cast<std::size_t>(state.range(1)) << 20;
  char path[] = "/tmp/cobfacts-bench-XXXXXX";
  int fd = mkstemp(path);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "w");
  // mkstemp creates the file and fills in XXXXXX; on failure the run is skipped before any stream
  // is redirected.
  if (file == nullptr) {
    state.SkipWithError("cannot write a temporary file");
    return;
  }
  std::string program = LongLineProgram(kind, bytes);
  std::fwrite(program.data(), 1, program.size(), file);
  std::fclose(file);
  std::FILE* sink = std::fopen("/dev/null", "w");
  cobfacts_set_streams(sink, sink);
  scan_options = CobolScanOptions();
  fact_options = CobolFactOptions();
  for (auto _ : state) {
    // The file is read again on every iteration, so reading it is part of the time.
    int result = parse_file(path);
    benchmark::DoNotOptimize(result);
  }
  cobfacts_set_streams(nullptr, nullptr);
  std::fclose(sink);
  std::remove(path);
  state.SetLabel(kLineKindNames[kind]);
  // Counts the whole program, the payload plus its fixed lines.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(program.size()));
}
// 4 kinds by 4 sizes make 16 runs; the label names the kind, which the arguments show only as a
// number.
BENCHMARK(BM_LongLine)
    ->ArgsProduct({{kComment, kLiteral, kWord, kNumber}, {1, 2, 4, 8}})
    ->ArgNames({"kind", "MB"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
