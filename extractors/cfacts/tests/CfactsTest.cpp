#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "Cfacts.h"
#include "RunProgram.h"

namespace {

struct ScanCase {
  const char* name;
  const char* source;
  const char* facts;
};

class CfactsScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(CfactsScan, WritesFunctionsAndCalls) {
  std::string facts, error;
  EXPECT_TRUE(CfactsExtract(GetParam().source, false, facts, error)) << error;
  EXPECT_EQ(facts, GetParam().facts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CfactsScan,
    ::testing::Values(
        ScanCase{"DefinitionAndCalls",
                 "static int twice(int x) { return x * 2; }\n"
                 "int main(void) { int a = twice(3); a = twice(a); printf(\"%d\", a); return 0; }\n",
                 "type\ttwice\tFunction\n"
                 "type\tmain\tFunction\n"
                 "calls\tmain\ttwice\n"
                 "calls\tmain\tprintf\n"},
        ScanCase{"DeclarationsAreNotDefinitions",
                 "extern int printf (const char *__restrict __format, ...);\n"
                 "int f(int);\n"
                 "typedef int handler(int);\n"
                 "int x = 3, y;\n",
                 ""},
        ScanCase{"AggregatesAndInitialisersAreNotFunctions",
                 "struct s { int (*cb)(int); int n; } v = { g, 1 };\n"
                 "int (*table[])(int) = { f, g };\n"
                 "enum e { A, B };\n"
                 "int h(void) { return v.cb(1); }\n",
                 "type\th\tFunction\ncalls\th\tcb\n"},
        ScanCase{"KeywordsAndBuiltinsAreNotCalls",
                 "int f(int n) { if (n) while (n--) for (;;) switch (n) { default: return sizeof(int); }"
                 " return __builtin_expect(n, 0) + (int)(n); }\n",
                 "type\tf\tFunction\n"},
        ScanCase{"AttributesAndAsmHideTheirContents",
                 "__attribute__((section(\"x\"))) static void g(void) __attribute__((noinline));\n"
                 "__attribute__((section(\"x\"))) static void g(void) { __asm__ volatile (\"nop\"); k(); }\n",
                 "type\tg\tFunction\ncalls\tg\tk\n"},
        ScanCase{"FunctionReturningAFunctionPointer",
                 "void (*signal(int sig, void (*func)(int)))(int) { return func; }\n",
                 "type\tsignal\tFunction\n"},
        ScanCase{"LiteralsCommentsAndDirectivesHideCalls",
                 "#include <stdio.h>\n#define F(x) g(x)\n"
                 "int f(void) { /* a(); */ // b();\n puts(\"c();\"); return 'd'; }\n",
                 "type\tf\tFunction\ncalls\tf\tputs\n"},
        ScanCase{"SystemHeaderDefinitionsAreLeftOut",
                 "# 1 \"/usr/include/x.h\" 1 3 4\n"
                 "static inline int sys(void) { return g(); }\n"
                 "# 3 \"m.c\" 2\n"
                 "int f(void) { return sys(); }\n",
                 "type\tf\tFunction\ncalls\tf\tsys\n"},
        ScanCase{"ParenthesisedDeclaratorsDefineTheirFunction",
                 "lua_State *(newstate) (void) { lua_State *L = open(alloc); if (L) atpanic(L); return L; }\n"
                 "int (twice)(int x) { return (twice)(x) + (size_t)(x); }\n"
                 "int v = (f)(1);\n",
                 "type\tnewstate\tFunction\ncalls\tnewstate\topen\ncalls\tnewstate\tatpanic\n"
                 "type\ttwice\tFunction\n"},
        ScanCase{"CallsThroughMembersAndPointersAreCallsOfTheirNames",
                 "void f(Z *z, G *g, void (*fp)(int), T *t) {\n"
                 "  z->reader(z); (*g->frealloc)(g); (*fp)(1); fp(2); t[0].cb(3);\n"
                 "  (*t->tab[1])(4); (hooks[2])(5); q.s->run(6); return (*(get))(7);\n"
                 "  if (z->ok) (void)0; while (t->more) (x)(8); h(z->arg)(9);\n"
                 "}\n",
                 "type\tf\tFunction\ncalls\tf\treader\ncalls\tf\tfrealloc\ncalls\tf\tfp\n"
                 "calls\tf\tcb\ncalls\tf\ttab\ncalls\tf\thooks\ncalls\tf\trun\n"
                 "calls\tf\tget\ncalls\tf\th\n"},
        ScanCase{"EachCallOncePerBody",
                 "void a(void) { b(); b(); }\nvoid c(void) { b(); }\n",
                 "type\ta\tFunction\ncalls\ta\tb\ntype\tc\tFunction\ncalls\tc\tb\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cfacts, LocationsFollowLineMarkers) {
  std::string source =
      "int early(void) { return 0; }\n"
      "# 1 \"lib/a b.c\"\n"
      "\n"
      "int main(void)\n"
      "{\n"
      "    early(); early();\n"
      "}\n"
      "#line 40 \"x.c\"\n"
      "void z(void) {}\n";
  std::string facts, error;
  ASSERT_TRUE(CfactsExtract(source, true, facts, error)) << error;
  // Without the original files no column can be vouched for.
  EXPECT_EQ(facts,
            "type\tearly\tFunction\t<stdin>,1,5\n"
            "type\tmain\tFunction\tlib/a b.c,2\n"
            "calls\tmain\tearly\tlib/a b.c,4\n"
            "calls\tmain\tearly\tlib/a b.c,4\n"
            "type\tz\tFunction\tx.c,40\n");
}

TEST(Cfacts, ColumnsAreThoseOfTheOriginalLine) {
  TempDir dir;
  dir.Write("m.c",
            "#define Protect(x) { save(L); x; }\n"
            "void run(void) {\n"
            "      Protect(concat(L, 2)); concat(L, 3);\n"
            "  go(); go();\n"
            "}\n");
  // As the preprocessor writes it: the expansion moves every name after it.
  std::string source = "# 1 \"" + dir.File("m.c") + "\"\n\n"
                       "void run(void) {\n"
                       "      { save(L); concat(L, 2); }; concat(L, 3);\n"
                       "  go(); go();\n"
                       "}\n"
                       "# 1 \"" + dir.File("dir") + "\"\n"
                       "void d(void) { }\n";
  mkdir(dir.File("dir").c_str(), 0777);
  std::string facts, error;
  ASSERT_TRUE(CfactsExtract(source, true, facts, error)) << error;
  std::string m = dir.File("m.c");
  EXPECT_EQ(facts,
            "type\trun\tFunction\t" + m + ",2,6\n"
            // save comes from the macro's body: the original line does not hold it.
            "calls\trun\tsave\t" + m + ",3\n"
            "calls\trun\tconcat\t" + m + ",3,15\n"
            "calls\trun\tconcat\t" + m + ",3,30\n"
            "calls\trun\tgo\t" + m + ",4,3\n"
            "calls\trun\tgo\t" + m + ",4,9\n"
            "type\td\tFunction\t" + dir.File("dir") + ",1\n");
}

TEST(Cfacts, MalformedInputFailsKeepingFactsFound) {
  struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"int f(void) { g();\n", "<stdin>:2: missing '}' at end of input"},
      {"int f(void) { g(); }\n}\n", "<stdin>:2: unmatched '}'"},
      {"int f(void) { g(); }\n/* open\n", "<stdin>:2: unterminated comment"},
  };
  for (const auto& c : cases) {
    std::string facts, error;
    EXPECT_FALSE(CfactsExtract(c.source, false, facts, error)) << c.source;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(facts, "type\tf\tFunction\ncalls\tf\tg\n");
  }
}

TEST(CfactsProgram, MeetsTheChildContract) {
  RunResult r = RunProgram({ProgramPath("cfacts"), "-4"},
                           RunOptions().Input("# 1 \"m.c\"\nint main(void) { run(); }\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "type\tmain\tFunction\tm.c,1\ncalls\tmain\trun\tm.c,1\n");
  EXPECT_EQ(r.err, "");

  r = RunProgram({ProgramPath("cfacts"), "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("\t-4\tadd the source location to each fact\n"), std::string::npos) << r.err;

  r = RunProgram({ProgramPath("cfacts"), "-x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("invalid argument \"-x\""), std::string::npos);
  EXPECT_EQ(r.out, "");

  r = RunProgram({ProgramPath("cfacts")}, RunOptions().Input("int f(void) {\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": <stdin>:2: missing '}' at end of input\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "type\tf\tFunction\n");
}

}  // namespace
