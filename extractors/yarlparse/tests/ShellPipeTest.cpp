/*
 * Checks the words ShellQuote makes and that they reach a real shell byte for byte. Also checks
 * ShellRun's status decoding and which side's status ShellRunPipeline reports.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "RunProgram.h"
#include "ShellPipe.h"

namespace {

TEST(ShellQuote, LeavesPlainWordsAndQuotesTheRest) {
  struct {
    const char* word;
    const char* quoted;
  } cases[] = {
      {"a.c", "a.c"},
      {"-DX=1", "-DX=1"},
      {"dir/sub_1/f,v:+@%-x", "dir/sub_1/f,v:+@%-x"},
      {"", "''"},
      {"a b.c", "'a b.c'"},
      {"it's", "'it'\\''s'"},
      {"$(x)", "'$(x)'"},
      {"~", "'~'"},
      {"*.c", "'*.c'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShellQuote(c.word), c.quoted) << c.word;
}

// Each word is printed by printf %s into a file and read back. Any shell expansion would change
// the file's text or create the pwned file checked at the end.
TEST(ShellQuote, EveryWordReachesTheShellAsItIs) {
  TempDir dir;
  const std::string words[] = {"a b",   "it's",  "'\"'", "$(touch pwned)", "`touch pwned`",
                               "x;y|z", ">pwned", "a\nb", "\\", "*", "~", "!#&<>()[]{}?^"};
  for (const std::string& w : words) {
    std::string file = dir.File("word");
    EXPECT_EQ(ShellRun("cd " + ShellQuote(dir.path()) + " && printf %s " + ShellQuote(w) + " > word"), 0);
    EXPECT_EQ(ReadFile(file), w);
  }
  EXPECT_FALSE(std::ifstream(dir.File("pwned")).good());
}

TEST(ShellRun, DecodesTheStatus) {
  EXPECT_EQ(ShellRun("exit 0"), 0);
  EXPECT_EQ(ShellRun("exit 2"), 2);
  EXPECT_EQ(ShellRun("exit 255"), 255);
  // The shell kills itself with signal 9, so the status is 128+9.
  EXPECT_EQ(ShellRun("kill -9 $$"), 128 + 9);
}

struct PipelineCase {
  const char* producer;
  const char* consumer;
  int status;
};

class ShellPipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(ShellPipeline, FailsWhenEitherSideFails) {
  EXPECT_EQ(ShellRunPipeline(GetParam().producer, GetParam().consumer), GetParam().status);
}

// The consumer's failure is reported before the producer's. A producer's SIGPIPE counts as success
// only when the consumer ended with 0, so "yes" into "exit 5" gives 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellPipeline,
    ::testing::Values(PipelineCase{"echo x", "read l && test \"$l\" = x", 0},
                      PipelineCase{"exit 3", "cat > /dev/null", 3},
                      PipelineCase{"echo x", "cat > /dev/null; exit 4", 4},
                      PipelineCase{"exit 3", "exit 4", 4},
                      PipelineCase{"kill -TERM $$", "cat > /dev/null", 128 + 15},
                      // A reader that stops early is no failure of the writer.
                      PipelineCase{"yes", "true", 0},
                      PipelineCase{"yes", "exit 5", 5}));

}  // namespace
