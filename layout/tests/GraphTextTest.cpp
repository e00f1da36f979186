/*
 * Tests the GRAPH text reader and writer in process, then runs the layerlayout and springlayout
 * programs as filters on bad, unreadable and endless input and on a full output device. Every
 * ReadCase goes through ReadBack, which reads the text with stderr captured and writes the result
 * back. A refused text must print exactly "parse error" and yield the empty string, so a case
 * expecting "" is a parse-error case. The large-graph test walks the node ring and each out-edge
 * ring directly to count what the reader built. The filter tests check the real programs' exit
 * status, standard output and stderr.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "GraphRead.h"
#include "GraphWrite.h"
#include "RunProgram.h"
#include "WrittenGraph.h"

namespace {

// What the reader makes of a text, written back; "" when it refuses the text.
std::string ReadBack(const std::string& text, std::string* err = nullptr) {
  // Stderr is captured around the read alone, so a refusal's message can be checked exactly.
  // GetCapturedStderr must end the capture before any other check runs.
  testing::internal::CaptureStderr();
  Graph* graph = graph_read_text(text);
  std::string messages = testing::internal::GetCapturedStderr();
  // The caller gets the raw messages even when the read succeeds.
  if (err != nullptr) *err = messages;
  if (graph == nullptr) {
    // A refused text must print exactly one "parse error" line and nothing else. Any other message
    // fails the test here, not in the caller.
    EXPECT_EQ(messages, "parse error\n");
    return "";
  }
  EXPECT_EQ(messages, "");
  // The text is written out before the graph is deleted.
  std::string written = WrittenGraph(graph);
  graph_delete(graph);
  return written;
}

struct ReadCase {
  const char* name;
  std::string input;
  std::string output;  // "" for a parse error
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class GraphText : public testing::TestWithParam<ReadCase> {};

TEST_P(GraphText, ReadsAndWrites) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadBack(c.input), c.output);
}

// This is the header the writer gives a graph named g. A text with no direction keyword is written
// back as DIRECTED, as EmptyGraph shows.
const std::string kHead = "GRAPH \"g\" = DIRECTED\n";

// The expected outputs fix several rules. An edge target that never gets its own line is written
// as a node with an empty label and place -1 -1. Labels longer than 999 characters are cut to 999.
// An empty comment {} also drops the character after it, so {}15 reads as 5. An undirected edge is
// written only on the smaller number's line, and an undirected self-loop disappears. -0 is written
// as 0. NulByte passes an explicit length so the NUL byte stays inside the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphText,
    testing::Values(
        ReadCase{"EmptyGraph", "GRAPH \"g\" = END", kHead + "END\n"},
        ReadCase{"EmptyUndirected", "GRAPH \"\" = UNDIRECTED END\n", "GRAPH \"\" = UNDIRECTED\nEND\n"},
        ReadCase{"NodesEdgesAndTargets",
                 "GRAPH \"g\" = DIRECTED\n7 \"a\" 3 \"x\" 7 \"self\" ;\n3 {$ 4 5 $} \"c\" ;\nEND\n",
                 kHead + "7 {$ -1 -1 $}\"a\" 3  \"x\" 7  \"self\" ;\n3 {$ 4 5 $}\"c\" ;\nEND\n"},
        ReadCase{"TargetOnlyNodeHasEmptyLabel", "GRAPH \"g\" = 1 \"a\" 2 \"\" ; END",
                 kHead + "1 {$ -1 -1 $}\"a\" 2  \"\" ;\n2 {$ -1 -1 $}\"\" ;\nEND\n"},
        ReadCase{"MissingSemicolon", "GRAPH \"g\" = 1 \"a\" END", ""},
        ReadCase{"EmptyBlockAfterEdgeTarget", "GRAPH \"g\" = 1 \"a\" 2 {$ $} \"e\" ; END",
                 kHead + "1 {$ -1 -1 $}\"a\" 2  \"e\" ;\n2 {$ -1 -1 $}\"\" ;\nEND\n"},
        ReadCase{"EdgeBlockWithValues", "GRAPH \"g\" = 1 \"a\" 2 {$ w 3 \"x\" End $} \"e\" ; END",
                 kHead + "1 {$ -1 -1 $}\"a\" 2  \"e\" ;\n2 {$ -1 -1 $}\"\" ;\nEND\n"},
        ReadCase{"EmptyBlockAfterNodeNumber", "GRAPH \"g\" = 1 {$ $} \"a\" ; END", ""},
        ReadCase{"NodeBlockNamedForm", "GRAPH \"g\" = 1 {$ colour \"red\" 3 width NP -10 20 $} \"a\" ; END",
                 kHead + "1 {$ -10 20 $}\"a\" ;\nEND\n"},
        ReadCase{"NodeBlockWithoutNP", "GRAPH \"g\" = 1 {$ colour 3 $} \"a\" ; END", ""},
        ReadCase{"NodeBlockOneNumber", "GRAPH \"g\" = 1 {$ 3 $} \"a\" ; END", ""},
        ReadCase{"UndirectedEdgeWrittenOnSmallerNumber",
                 "GRAPH \"u\" = UNDIRECTED 3 \"c\" 1 \"x\" 3 \"loop\" ; 1 \"a\" ; END",
                 "GRAPH \"u\" = UNDIRECTED\n3 {$ -1 -1 $}\"c\" ;\n1 {$ -1 -1 $}\"a\" 3  \"x\" ;\nEND\n"},
        ReadCase{"LongLabelCut", "GRAPH \"g\" = 1 \"" + std::string(1200, 'L') + "\" ; END",
                 kHead + "1 {$ -1 -1 $}\"" + std::string(999, 'L') + "\" ;\nEND\n"},
        ReadCase{"CommentThenNumber", "GRAPH \"g\" = {a note} 5 \"a\" ; END",
                 kHead + "5 {$ -1 -1 $}\"a\" ;\nEND\n"},
        ReadCase{"CommentClosedRightBeforeNumber", "GRAPH \"g\" = {note}5 \"a\" ; END",
                 kHead + "5 {$ -1 -1 $}\"a\" ;\nEND\n"},
        ReadCase{"EmptyCommentAtTheEnd", "GRAPH \"g\" = END {}", kHead + "END\n"},
        ReadCase{"CommentOverLines", "GRAPH \"g\" = {a\n\"note\" { 9 ;\n} 5 \"a\" ; END",
                 kHead + "5 {$ -1 -1 $}\"a\" ;\nEND\n"},
        ReadCase{"EmptyCommentEatsNextCharacter", "GRAPH \"g\" = {}15 \"a\" ; END",
                 kHead + "5 {$ -1 -1 $}\"a\" ;\nEND\n"},
        ReadCase{"UnclosedCommentTakesTheRest", "GRAPH \"g\" = END {no end", kHead + "END\n"},
        ReadCase{"BraceAtTheEnd", "GRAPH \"g\" = END {", ""},
        ReadCase{"UnclosedString", "GRAPH \"g = END\n", ""},
        ReadCase{"StringOverLines", "GRAPH \"g\" = 1 \"a\nb\" ; END",
                 kHead + "1 {$ -1 -1 $}\"a\nb\" ;\nEND\n"},
        ReadCase{"TextAfterEnd", "GRAPH \"g\" = END 1", ""},
        ReadCase{"CommentsAfterEnd", "GRAPH \"g\" = END {x}\n\t ", kHead + "END\n"},
        ReadCase{"CarriageReturnBeforeLineFeed", "GRAPH \"g\" =\r\n1 \"a\r\nb\" ;\r\nEND\r\n",
                 kHead + "1 {$ -1 -1 $}\"a\nb\" ;\nEND\n"},
        ReadCase{"LoneCarriageReturn", "GRAPH \"g\" =\r1 \"a\" ;\nEND\n", ""},
        ReadCase{
            "GraphAttributes",
            "GRAPH \"g\" = DIRECTED {$ 1 \"x\" ; ; 2 ; a 1 \"s\" NP 3 4 , b ; , c \"y\" $} 1 \"a\" ; END",
            kHead + "1 {$ -1 -1 $}\"a\" ;\nEND\n"},
        ReadCase{"GraphAttributesShort", "GRAPH \"g\" = {$ ; ; ; $} END", ""},
        ReadCase{"GraphAttributesBadItem", "GRAPH \"g\" = {$ ; ; ; NP 1 ; $} END", ""},
        ReadCase{"KeywordsAreCaseSensitive", "Graph \"g\" = END", ""},
        ReadCase{"GraphsIsAKeyword", "GRAPH \"g\" = GRAPHS END", ""},
        ReadCase{
            "NodeContinued", "GRAPH \"g\" = 1 \"a\" 2 \"x\" ; 2 \"t\" ; 1 {$ 3 4 $} \"b\" 3 \"y\" ; END",
            kHead + "1 {$ 3 4 $}\"b\" 2  \"x\" 3  \"y\" ;\n2 {$ -1 -1 $}\"t\" ;\n3 {$ -1 -1 $}\"\" ;\nEND\n"},
        ReadCase{"MinusOneIsANumber", "GRAPH \"g\" = -1 \"m\" 2 \"x\" ; 2 \"t\" -1 \"y\" ; END",
                 kHead + "-1 {$ -1 -1 $}\"m\" 2  \"x\" ;\n2 {$ -1 -1 $}\"t\" -1  \"y\" ;\nEND\n"},
        ReadCase{"IntLimits", "GRAPH \"g\" = 2147483647 \"a\" -2147483648 \"b\" ; -0 \"z\" ; END",
                 kHead + "2147483647 {$ -1 -1 $}\"a\" -2147483648  \"b\" ;\n-2147483648 {$ -1 -1 $}\"\" ;\n"
                         "0 {$ -1 -1 $}\"z\" ;\nEND\n"},
        ReadCase{"NumberTooLarge", "GRAPH \"g\" = 2147483648 \"a\" ; END", ""},
        ReadCase{"NumberTooSmall", "GRAPH \"g\" = -2147483649 \"a\" ; END", ""},
        ReadCase{"HugeNumber", "GRAPH \"g\" = 1 {$ 99999999999999999999999 0 $} \"a\" ; END", ""},
        ReadCase{"LoneMinus", "GRAPH \"g\" = - 1 \"a\" ; END", ""},
        ReadCase{"StrayCharacter", "GRAPH \"g\" = 1 \"a\" # ; END", ""},
        ReadCase{"StrayDollar", "GRAPH \"g\" = 1 $ \"a\" ; END", ""},
        ReadCase{"TokensWithoutSeparators", "GRAPH\"g\"=DIRECTED 1\"a\"2\"b\";END",
                 kHead + "1 {$ -1 -1 $}\"a\" 2  \"b\" ;\n2 {$ -1 -1 $}\"\" ;\nEND\n"},
        ReadCase{"NoEquals", "GRAPH \"g\" END", ""}, ReadCase{"Nothing", "", ""},
        ReadCase{"NulByte", std::string("GRAPH \"g\" = \0 END", 16), ""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The text has 60000 nodes, each with edges to the next three numbers that exist, so the reader
// must accept it with no fixed limit. Node i gets min(3, n - i) edges, so nodes n-2, n-1 and n add
// 2, 1 and 0. The total is 3n - (1+2+3) = 3n - 6 = 179994.
TEST(GraphRead, SizeIsBoundedByMemoryAlone) {
  std::string text = "GRAPH \"big\" = DIRECTED\n";
  const int n = 60000;
  for (int i = 1; i <= n; ++i) {
    text += std::to_string(i) + " \"n\"";
    for (int k = 1; k <= 3 && i + k <= n; ++k) text += " " + std::to_string(i + k) + " \"e\"";
    text += " ;\n";
  }
  text += "END\n";
  Graph* graph = graph_read_text(text);
  ASSERT_NE(graph, nullptr);
  int nodes = 0, edges = 0;
  Node* node = graph->first;
  // The node ring is circular, so the walk stops on returning to graph->first, and a do loop
  // counts the first node once. It needs at least one node, which this text guarantees.
  do {
    ++nodes;
    // A node without out-edges has a null firstOut. Otherwise its out-edges form their own ring
    // through outNext.
    if (Edge* e = node->firstOut) {
      do {
        ++edges;
        e = e->outNext;
      } while (e != node->firstOut);
    }
    node = node->next;
  } while (node != graph->first);
  EXPECT_EQ(nodes, n);
  EXPECT_EQ(edges, 3 * n - 6);
  // The node before first in the ring is the last one added. That is node n, since nodes enter in
  // order of first mention.
  EXPECT_EQ(graph->first->prev->number, n);
  graph_delete(graph);
}

// Both filters: a text they cannot read ends with status 1 and nothing written;
// a write that fails ends with a status other than 0.
class FilterProgram : public testing::TestWithParam<const char*> {};

// The node lacks its closing semicolon. The whole program must exit 1 without writing any part of
// the graph.
TEST_P(FilterProgram, ParseErrorWritesNothing) {
  RunResult r = RunProgram({ProgramPath(GetParam())}, RunOptions().Input("GRAPH \"g\" = 1 \"a\" END\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "parse error\n");
}

TEST_P(FilterProgram, UnreadableInput) {
  // Standard input is opened on the root directory, so reading it fails. The program must report
  // that as a parse error with status 1.
  RunResult r = RunProgram({ProgramPath(GetParam())}, RunOptions().StdinPath("/"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "parse error\n");
}

// A stream that goes wrong early is refused there, not after it was read whole: the
// shell prints how much of 20 MB the filter left unread (it would read it all, and
// hold it, before parsing, and never end on an endless stream).
TEST_P(FilterProgram, StopsReadingAtTheFirstBadToken) {
  // Each stream is 20,000,000 bytes that turns bad early. They are: NUL bytes; lines of "y"; a run
  // of A's; a header followed by a digit run far beyond the int range; and a valid node followed
  // by lines of bare numbers with no labels.
  const std::string streams[] = {"head -c 20000000 /dev/zero", "yes | head -c 20000000",
                                 "head -c 20000000 /dev/zero | tr '\\0' A",
                                 "{ printf 'GRAPH \"g\" = '; head -c 20000000 /dev/zero | tr '\\0' 7; }",
                                 "{ printf 'GRAPH \"g\" = 1 \"a\" ;\\n'; yes 1; } | head -c 20000000"};
  for (const std::string& stream : streams) {
    SCOPED_TRACE(stream);
    // sh -c sets $0 to the argument after the script, here the filter's path. After the filter
    // exits, the shell writes two things to stderr: its exit status, and, through wc -c, how many
    // bytes were still left in the pipe. This keeps stdout holding only what the filter wrote.
    const std::string script =
        stream + " | { \"$0\"; echo \"status $?\" >&2; wc -c | tr -d ' ' >&2; }";
    RunOptions options;
    options.timeoutSeconds = 60;
    RunResult r = RunProgram({"/bin/sh", "-c", script, ProgramPath(GetParam())}, options);
    ASSERT_EQ(r.out, "");
    const size_t status = r.err.find("status ");
    ASSERT_NE(status, std::string::npos) << r.err;
    // Everything before the shell's line must be the filter's single error message.
    EXPECT_EQ(r.err.substr(0, status), "parse error\n");
    std::istringstream rest(r.err.substr(status));
    std::string word;
    int code = -1;
    size_t unread = 0;
    // Reads "status", the exit code and the unread byte count in turn. The defaults -1 and 0 make
    // a missing field fail the checks below.
    rest >> word >> code >> unread;
    EXPECT_EQ(code, 1);
    // More than 19,000,000 of 20,000,000 bytes unread means the filter consumed less than 1 MB
    // before stopping.
    EXPECT_GT(unread, 19000000u);
  }
}

TEST_P(FilterProgram, FullDiskFails) {
  // Every write to /dev/full fails with a no-space error, so the program must notice its output
  // was lost and exit nonzero.
  RunResult r = RunProgram({ProgramPath(GetParam())},
                           RunOptions().Input("GRAPH \"g\" = 1 \"a\" ; END\n").StdoutPath("/dev/full"));
  EXPECT_NE(r.status, 0);
}

// Each filter test runs once against each of the two programs.
INSTANTIATE_TEST_SUITE_P(Both, FilterProgram, testing::Values("layerlayout", "springlayout"));

}  // namespace
