/*
 * Runs the built ysfsort program through RunProgram with the given arguments and standard input,
 * then checks its exit status, standard error and standard output. A parameterized suite covers
 * option parsing, feeding every case the same one-tuple input. Separate tests cover -4 overriding
 * the merge flags, warnings, read and write failures, and random binary input.
 */
#include <gtest/gtest.h>

#include "RunProgram.h"

namespace {

// The expected usage text, with %s as the program name slot, handed to UsageOf together with
// "ysfsort".
const char* kUsage =
    "Yarl Standard Format Sort and Filter (ysfsort) - 19-Nov-2002\n"
    "Usage: %s [-hlm4]\n"
    "\t-h help\n"
    "\t-l combine multiple \"loc\" attributes that reference the same object\n"
    "\t-m combine duplicate arcs into single \"multiarc\" type\n"
    "\t-4 preserve 4-tuples (overrides -l and -m)\n";

std::string Usage() { return UsageOf("ysfsort", kUsage); }

// When usage is true, standard output must be empty and standard error must be errPrefix followed
// by the usage; otherwise the input must come back as one tab-separated tuple.
struct OptionCase {
  std::vector<std::string> args;
  int status;
  std::string errPrefix;  // before the usage, when the usage is shown
  bool usage;
};

class YsfsortOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(YsfsortOptions, StatusAndMessages) {
  const OptionCase& c = GetParam();
  std::vector<std::string> argv{ProgramPath("ysfsort")};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  RunResult r = RunProgram(argv, RunOptions().Input("calls f g\n"));
  EXPECT_EQ(r.status, c.status);
  // With {"-l", "bad", "-h"}, parsing stops at "bad", so -h is never reached and the status stays
  // 1; with {"-h", "-m"}, help still exits 0.
  EXPECT_EQ(r.err, c.errPrefix + (c.usage ? Usage() : ""));
  EXPECT_EQ(r.out, c.usage ? "" : "calls\tf\tg\n");
}

// Test names use the case index because the arguments hold characters that gtest does not allow in
// names.
INSTANTIATE_TEST_SUITE_P(
    Args, YsfsortOptions,
    testing::Values(OptionCase{{"-h"}, 0, "", true}, OptionCase{{"-h", "-m"}, 0, "", true},
                    OptionCase{{"-4x"}, 1, "Invalid argument \"-4x\"\n", true},
                    OptionCase{{"file.ysf"}, 1, "Invalid argument \"file.ysf\"\n", true},
                    OptionCase{{"-l", "bad", "-h"}, 1, "Invalid argument \"bad\"\n", true},
                    OptionCase{{"-"}, 0, "", false}, OptionCase{{"-lm"}, 0, "", false},
                    OptionCase{{}, 0, "", false}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::to_string(info.index); });

// "-m4l" keeps both "loc x" tuples and both f-to-g arcs separate with their fourth components,
// because -4 wins wherever it sits among the letters.
TEST(Ysfsort, FourSwitchesMergingOff) {
  RunResult r = RunProgram({ProgramPath("ysfsort"), "-m4l"},
                           RunOptions().Input("calls f g a.c,2\nuses f g a.c,1\nloc x a\nloc x b\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "calls\tf\tg\ta.c,2\nuses\tf\tg\ta.c,1\nloc\tx\ta\nloc\tx\tb\n");
}

TEST(Ysfsort, WarningsGoToStandardError) {
  RunResult r = RunProgram({ProgramPath("ysfsort")}, RunOptions().Input("# c\nx y\nr s d\n"));
  EXPECT_EQ(r.status, 0);
  // The "# c" comment line is echoed to standard error, the two-component line is reported with
  // its line number 2, and only "r s d" reaches the output.
  EXPECT_EQ(r.err, "# c\nYSF tuple has fewer than 3 components at line 2\n");
  EXPECT_EQ(r.out, "r\ts\td\n");
}

TEST(Ysfsort, ReadErrorWritesNothing) {
  // A directory as standard input makes the read fail, so the status is 1 and nothing is written.
  RunResult r = RunProgram({ProgramPath("ysfsort")}, RunOptions().StdinPath("/"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

// /dev/full fails every write: the three-line input fits in the 64 KiB output buffer and fails
// only at close, while 100003 lines overflow it and fail during writing.
TEST(Ysfsort, FullDiskFails) {
  std::string input;
  for (int i = 0; i < 3; ++i) input += "r s" + std::to_string(i) + " d\n";
  RunResult small = RunProgram({ProgramPath("ysfsort")}, RunOptions().Input(input).StdoutPath("/dev/full"));
  EXPECT_EQ(small.status, 1);
  for (int i = 0; i < 100000; ++i) input += "r s" + std::to_string(i) + " d\n";
  RunResult big = RunProgram({ProgramPath("ysfsort")}, RunOptions().Input(input).StdoutPath("/dev/full"));
  EXPECT_EQ(big.status, 1);
}

TEST(Ysfsort, BinaryInputNeverCrashes) {
  std::string input;
  unsigned seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    // The fixed seed makes the pseudo-random bytes the same on every run.
    seed = seed * 1103515245 + 12345;
    input += static_cast<char>(seed >> 16);
  }
  RunResult r = RunProgram({ProgramPath("ysfsort"), "-4"}, RunOptions().Input(input));
  EXPECT_EQ(r.status, 0);
}

}  // namespace
