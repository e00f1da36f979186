/*
 * Tests CfactsExtract directly and the cfacts program as a child process. A table of preprocessed
 * sources with their exact expected facts covers declarations, casts, calls through members and
 * pointers, old-style definitions and the scopes of type names. One test builds a unit from callee
 * shapes, checks the extracted callees and has cc check the unit. Another searches Cfacts.cpp for
 * the scope calls. The location tests write original files into a TempDir, point line markers at
 * them and trace the expected line and column of each name; one bounds the bytes read through
 * /proc/self/io. The rest check error messages, line-marker names and the program's exit status
 * and streams.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "Cfacts.h"
#include "RunProgram.h"
#include "YsfTuple.h"

namespace {

// One table row: source is preprocessed C given to CfactsExtract without locations, and facts is
// the whole expected output, one tab-separated fact per line in the order found. name becomes the
// test's name, so it must be unique and made of letters, digits and underscores.
struct ScanCase {
  const char* name;
  const char* source;
  const char* facts;
};

// Holds no state of its own; each instance reads its ScanCase through GetParam().
class CfactsScan : public ::testing::TestWithParam<ScanCase> {};

// The output is compared as one string, so a fact out of order fails as surely as a missing one.
// Without locations a repeated call in one body is written once, as the EachCallOncePerBody row
// shows.
TEST_P(CfactsScan, WritesFunctionsAndCalls) {
  std::string facts, error;
  EXPECT_TRUE(CfactsExtract(GetParam().source, false, facts, error)) << error;
  EXPECT_EQ(facts, GetParam().facts);
}

// The lambda gives each instance the row's name, so a failure reads as Cases/CfactsScan.<name>. A
// row whose expected facts are empty, such as DeclarationsAreNotDefinitions, still requires the
// call to return true: well-formed input with no definitions is not an error.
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
                 "typedef unsigned long size_t;\n"
                 "int (twice)(int x) { return (twice)(x) + (size_t)(x); }\n"
                 "int v = (f)(1);\n",
                 "type\tnewstate\tFunction\ncalls\tnewstate\topen\ncalls\tnewstate\tatpanic\n"
                 "type\ttwice\tFunction\ncalls\ttwice\ttwice\n"},
        ScanCase{"CallsThroughMembersAndPointersAreCallsOfTheirNames",
                 "void f(Z *z, G *g, void (*fp)(int), T *t) {\n"
                 "  z->reader(z); (*g->frealloc)(g); (*fp)(1); fp(2); t[0].cb(3);\n"
                 "  (*t->tab[1])(4); (hooks[2])(5); q.s->run(6); return (*(get))(7);\n"
                 "  if (z->ok) (void)0; while (t->more) (x)(8); h(z->arg)(9);\n"
                 "}\n",
                 "type\tf\tFunction\ncalls\tf\treader\ncalls\tf\tfrealloc\ncalls\tf\tfp\n"
                 "calls\tf\tcb\ncalls\tf\ttab\ncalls\tf\thooks\ncalls\tf\trun\n"
                 "calls\tf\tget\ncalls\tf\tx\ncalls\tf\th\n"},
        ScanCase{"CallsRightAfterAStatementHeadOrACast",
                 "typedef int (*fn)(int);\n"
                 "int a(int (*f1)(int), G *g, int c) {\n"
                 "  if (c) (*f1)(1); while (c) (g->f2)(2); for (;;) (*g->f3[0])(3);\n"
                 "  switch (c) (f4)(4); (void)(*f5)(5); (fn)(f6)(6); (const struct s *)(f7)(7);\n"
                 "  (void)x(8); h(c)(*f8)(9); t[0](*f9)(10); return 0;\n"
                 "}\n",
                 "type\ta\tFunction\ncalls\ta\tf1\ncalls\ta\tf2\ncalls\ta\tf3\ncalls\ta\tf4\n"
                 "calls\ta\tf5\ncalls\ta\tf6\ncalls\ta\tf7\ncalls\ta\tx\ncalls\ta\th\n"
                 "calls\ta\tt\n"},
        ScanCase{"ParenthesisedNameIsACallUnlessTheUnitDeclaredItAType",
                 "typedef struct lua_State lua_State;\n"
                 "typedef void (*Pfunc) (lua_State *L, void *ud);\n"
                 "typedef struct { int n; } S, *PS;\n"
                 "typedef unsigned int arr[3], (*getter)(void);\n"
                 "typedef Pfunc Pfunc2;\ntypedef const Pfunc2 (*maker)(void);\n"
                 "int run(lua_State *L, Pfunc f, void *ud) {\n"
                 "  ((f)(L, ud)); ((g))(L); (h)();\n"
                 "  return (Pfunc)(ud) + (Pfunc2)(ud) + (S)(ud) + (PS)(ud) + (arr)(ud) + (getter)(ud) +\n"
                 "         (maker)(ud) + (int)(ud) + (unsigned)(ud);\n"
                 "}\n"
                 "void local(void) { typedef int T; T (*p)(int); (T)(p); Pfunc (q); }\n",
                 "type\trun\tFunction\ncalls\trun\tf\ncalls\trun\tg\ncalls\trun\th\n"
                 "type\tlocal\tFunction\n"},
        ScanCase{"OldStyleDefinitions",
                 "int f(a, b) int a; char *b; { return g(a, b); }\n"
                 "static h(c) register c; { k(c); }\n"
                 "int p(a); int q() int r; { }\n"
                 "int w(void) { return f(1, 0); }\n",
                 "type\tf\tFunction\ncalls\tf\tg\ntype\th\tFunction\ncalls\th\tk\n"
                 "type\tw\tFunction\ncalls\tw\tf\n"},
        ScanCase{"ATypeNameHoldsInItsScopeUntilHidden",
                 "typedef int (*handler)(int);\n"
                 "int run(int (*handler)(int)) { return handler(1); }\n"
                 "typedef int (*cb)(int);\n"
                 "int local(cb h) { cb cb = h; return cb(2); }\n"
                 "int shut(int k) { if (k) { extern int handler(int); return handler(3); }"
                 " return (handler)(k) + (cb)(k); }\n"
                 "void a(void) { typedef int helper; helper (x); }\n"
                 "int helper(int x) { return x; }\n"
                 "int b(void) { return helper(1); }\n",
                 "type\trun\tFunction\ncalls\trun\thandler\n"
                 "type\tlocal\tFunction\ncalls\tlocal\tcb\n"
                 "type\tshut\tFunction\ncalls\tshut\thandler\n"
                 "type\ta\tFunction\ntype\thelper\tFunction\n"
                 "type\tb\tFunction\ncalls\tb\thelper\n"},
        ScanCase{"AForClauseDeclaresForItsLoopOnly",
                 "typedef int (*cb)(int);\n"
                 "int in(int h) { for (int cb = 0; cb < h; ++cb) if (h) g(cb); else cb(1); return 0; }\n"
                 "int after(int h) { for (int cb = 0; ;) break; return (cb)(h); }\n"
                 "int nested(int h) { for (;;) for (typedef int U; ;) { (U)(h); } return (U)(h); }\n"
                 "int tail(int h) { do for (int cb = 0; ;) k(); while ((cb)(h)); return (cb)(h); }\n",
                 "type\tin\tFunction\ncalls\tin\tg\ncalls\tin\tcb\ntype\tafter\tFunction\n"
                 "type\tnested\tFunction\ncalls\tnested\tU\ntype\ttail\tFunction\ncalls\ttail\tk\n"},
        ScanCase{"AnEnumerationConstantHidesATypeName",
                 "typedef int T;\n"
                 "void in(int x) { enum { A, T = 2 } e; g(T); T(2); (T)(x); }\n"
                 "void member(int x) { struct s { enum { T } k; } v; (T)(x); }\n"
                 "void out(int x) { { enum { T = 1 }; } T(2); (T)(x); }\n"
                 "void cast(int x) { x = (enum { B, T })(x) + sizeof(enum { C = (2), D }); T(2); }\n"
                 "enum { T = 3 };\n"
                 "void file(int x) { (T)(x); }\n",
                 "type\tin\tFunction\ncalls\tin\tg\ncalls\tin\tT\n"
                 "type\tmember\tFunction\ncalls\tmember\tT\ntype\tout\tFunction\n"
                 "type\tcast\tFunction\ncalls\tcast\tT\n"
                 "type\tfile\tFunction\ncalls\tfile\tT\n"},
        ScanCase{"AStatementExpressionDeclaresInItsBraces",
                 "typedef int U;\n"
                 "int in(int x) { int y = ({ int U = x; U(1); }), z = (U)(x); return y + z; }\n"
                 "int out(int x) { int y = ({ typedef int V; (V)(x); }) + (V)(x); return y; }\n"
                 "int expr(int x) { x = ({ typedef int W; (W)(x); }) + (W)(x); return (U)(x); }\n",
                 "type\tin\tFunction\ncalls\tin\tU\ntype\tout\tFunction\ncalls\tout\tV\n"
                 "type\texpr\tFunction\ncalls\texpr\tW\n"},
        ScanCase{"OldStyleDeclarationsStayInTheirDefinition",
                 "typedef int a;\n"
                 "int f(x) int a; { return a(x); }\n"
                 "int g(int x) { return (a)(x); }\n",
                 "type\tf\tFunction\ncalls\tf\ta\ntype\tg\tFunction\n"},
        ScanCase{"TheCompilersOwnTypeWordsAreTypes",
                 "double f(double x) { return (_Float64)(x) + (_Float32x)(x) + (_Float128x)(x) +\n"
                 "  (_Float16)(x) + (_Decimal64)(x) + (_Decimal128x)(x) + (__int128)(x) +\n"
                 "  (unsigned __int128)(x) + (__float128)(x) + (__bf16)(x) + (_BitInt(7))(x) +\n"
                 "  __real__ (x) + __imag__ (x) + _Float32_like(x); }\n",
                 "type\tf\tFunction\ncalls\tf\t_Float32_like\n"},
        ScanCase{"FunctionsDeclaredInABodyAreNotCalled",
                 "int f(void) { char *getenv(); extern int k(int); static int s(void), t;\n"
                 "  int (*fp)(int) = g(1), n = h(2); struct { int (*cb)(int); } v = { m(3) };\n"
                 "  return 0; }\n",
                 "type\tf\tFunction\ncalls\tf\tg\ncalls\tf\th\ncalls\tf\tm\n"},
        ScanCase{"OldStyleFunctionReturningAFunctionPointer",
                 "int (*pick(n))() int n; { return choose(n); }\n"
                 "int (*(*deeper(a, b))())() char *a, *b; { return 0; }\n"
                 "int use(void) { return pick(1)(2); }\n",
                 "type\tpick\tFunction\ncalls\tpick\tchoose\ntype\tdeeper\tFunction\n"
                 "type\tuse\tFunction\ncalls\tuse\tpick\n"},
        ScanCase{"CallsThroughAnAddressOrACastPointer",
                 "typedef int (*fn)(int);\n"
                 "void f(T *t) { (&g)(1); (*(fn)h)(2); (*(int (*)(int))k)(3); (&t->cb)(4);\n"
                 "  (*(fn)t->m)(5); (*(unknown_t)&u)(6); (a * v)(7); (b & w)(8); }\n",
                 "type\tf\tFunction\ncalls\tf\tg\ncalls\tf\th\ncalls\tf\tk\ncalls\tf\tcb\n"
                 "calls\tf\tm\ncalls\tf\tu\n"},
        ScanCase{"CallsThroughAMemberOfACallsResultInParentheses",
                 "struct O { int (*m)(int); }; struct O *get(int); struct O val(int);\n"
                 "int h(int y, PyObject *o) { return (get(y)->m)(1) + (*get(y)->m)(2) +\n"
                 "  get(y)->n(3) + (val(y).v)(4) + (*val(y).w[0])(5) + (get(y)->s.t->u)(6) +\n"
                 "  (Py_TYPE(o)->tp_descr_get)(o, 0) + (*(fn)get(y)->k)(7) + (a(y)[1].b)(8); }\n",
                 "type\th\tFunction\ncalls\th\tget\ncalls\th\tm\ncalls\th\tn\n"
                 "calls\th\tval\ncalls\th\tv\ncalls\th\tw\ncalls\th\tu\n"
                 "calls\th\tPy_TYPE\ncalls\th\ttp_descr_get\ncalls\th\tk\ncalls\th\ta\n"
                 "calls\th\tb\n"},
        ScanCase{"ParameterListsThatDefineTypes",
                 "void e1(enum E1 { A, B } e) { g(e); }\n"
                 "void e2(struct S1 { int a; } *p) { g(p->a); }\n"
                 "void e3(union U1 { int a; float b; } u, int (*cb)(struct { int c; } *)) { k(u.a); }\n"
                 "void e4(int a[sizeof(struct { int x; })], char b[sizeof(union { int y; })]) { m(a, b); }\n"
                 "void e5(int n, struct { int (*f)(int); } s) { s.f(n); }\n"
                 "int after(void) { return e1(0); }\n",
                 "type\te1\tFunction\ncalls\te1\tg\ntype\te2\tFunction\ncalls\te2\tg\n"
                 "type\te3\tFunction\ncalls\te3\tk\ntype\te4\tFunction\ncalls\te4\tm\n"
                 "type\te5\tFunction\ncalls\te5\tf\ntype\tafter\tFunction\ncalls\tafter\te1\n"},
        ScanCase{"OldStyleDeclarationsThatDefineTypes",
                 "int kr_struct(a) struct S1 { int x; } *a; { return g(a->x); }\n"
                 "int kr_union(u, n) union U1 { int i; struct { int (*cb)(int); } s; } u;"
                 " int n; { return u.s.cb(n); }\n"
                 "int kr_enum(e) enum E1 { A, B } e; { return k(e); }\n"
                 "int after(void) { return kr_struct(0); }\n",
                 "type\tkr_struct\tFunction\ncalls\tkr_struct\tg\ntype\tkr_union\tFunction\n"
                 "calls\tkr_union\tcb\ntype\tkr_enum\tFunction\ncalls\tkr_enum\tk\n"
                 "type\tafter\tFunction\ncalls\tafter\tkr_struct\n"},
        ScanCase{"ParenthesisedNameReturningAFunctionPointer",
                 "int (*(getf2)(int x))(int) { g(); return 0; }\n"
                 "int (*((getf3))(void))(int) { h(); return 0; }\n"
                 "int (*getf4(int x))(int) { k(); return 0; }\n",
                 "type\tgetf2\tFunction\ncalls\tgetf2\tg\ntype\tgetf3\tFunction\n"
                 "calls\tgetf3\th\ntype\tgetf4\tFunction\ncalls\tgetf4\tk\n"},
        ScanCase{"EachCallOncePerBody",
                 "void a(void) { b(); b(); }\nvoid c(void) { b(); }\n",
                 "type\ta\tFunction\ncalls\ta\tb\ntype\tc\tFunction\ncalls\tc\tb\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Callees reached through a member or an element of a parenthesised object, whatever the
// object holds: a cast, a call, a sum, a choice. Each shape is called in a function of its
// own, and the unit is C the compiler takes.
const char* const kCalleePrelude =
    "typedef int (*fn)(int);\n"
    "struct S { int (*m)(int); struct S *a[2]; int (*t[2])(int); struct S *p; };\n"
    "struct S *gs(int); struct S vs(int); struct S s0, *ps; fn fp, fa[2]; void *vp;\n";
// Each callee is written in front of "(1)" as the whole callee of a call in its own function u<i>,
// after kCalleePrelude, which declares every name the shapes use, so cc can check them.
const struct {
  const char* callee;
  // The names are separated by single spaces, as the test joins them; an empty string means the
  // function records no call, as for the conditional over fp.
  const char* calls;  // in the order of their parentheses
} kCalleeShapes[] = {
    {"(((struct S *)gs(1))->m)", "gs m"},
    {"((struct S *)gs(1))->a[0]->t[0]", "gs t"},
    {"((struct S *)s0.p->p)->m", "m"},
    {"(*(fn)((struct S *)gs(1))->m)", "gs m"},
    {"(gs(1))->p->t[0]", "gs t"},
    {"((gs(1))->t[0])", "gs t"},
    {"(*(struct S *)gs(1)).t[1]", "gs t"},
    {"(*(fn)(vs(1)).m)", "vs m"},
    {"(&(*gs(1)))[0].t[1]", "gs t"},
    {"(ps + 0)->t[0]", "t"},
    {"((fn)(s0.p + 0)->t[0])", "t"},
    {"(1 ? ps : gs(1))->m", "gs m"},
    {"(ps, gs(1))->p->m", "gs m"},
    {"gs(1)->m", "gs m"},
    {"(gs(1)->a[1]->m)", "gs m"},
    {"(*vs(1).t[0])", "vs t"},
    {"(*(fn)fa[1])", "fa"},
    {"(1 ? fp : fp)", ""},
};

// Every shape lives in one unit so a single extraction and a single compiler run check them all;
// the facts are then sorted back to their shape by the number in the function's name.
TEST(Cfacts, CallsThroughAMemberOfAParenthesisedObject) {
  std::string unit = kCalleePrelude;
  // The shape's index is its function's number, so u12 holds kCalleeShapes[12].
  for (size_t i = 0; i < std::size(kCalleeShapes); ++i) {
    // Even indexes put the shape after return, odd ones after an if head, so the shapes are spread
    // over both contexts. For i = 1 the line is "int u1(void) { if (1) ((struct S
    // *)gs(1))->a[0]->t[0](1); return 0; }".
    unit += (i % 2 ? "int u" + std::to_string(i) + "(void) { if (1) " :
                     "int u" + std::to_string(i) + "(void) { return ") +
            kCalleeShapes[i].callee + "(1); return 0; }\n";
  }
  std::string facts, error;
  ASSERT_TRUE(CfactsExtract(unit, false, facts, error)) << error;
  // One slot per shape, so a shape that yields no call leaves an empty string to compare against
  // its empty expectation.
  std::vector<std::string> calls(std::size(kCalleeShapes));
  // Splits the facts at each line end; every fact ends with '\n', so the last one is seen too.
  for (size_t at = 0, end; (end = facts.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = facts.substr(at, end - at);
    // Keeps only calls made in the u functions; type facts are skipped. 7 is the length of
    // "calls\tu", so the function's number starts there.
    if (line.compare(0, 7, "calls\tu") != 0) continue;
    size_t tab = line.find('\t', 7);
    // For "calls\tu12\tgs" the text between offset 7 and the tab is "12"; at() throws if a number
    // has no shape, which fails the test instead of writing past the vector.
    std::string& of = calls.at(std::stoul(line.substr(7, tab - 7)));
    // Facts of one function arrive in order, so "calls\tu0\tgs" then "calls\tu0\tm" build "gs m".
    of += (of.empty() ? "" : " ") + line.substr(tab + 1);
  }
  for (size_t i = 0; i < std::size(kCalleeShapes); ++i) {
    // The callee text is streamed with a failure so the shape at fault can be seen.
    EXPECT_EQ(calls[i], kCalleeShapes[i].calls) << kCalleeShapes[i].callee;
  }

  // The extraction checks above have already run; only the compile check below needs a compiler.
  if (RunProgram({"/bin/sh", "-c", "command -v cc"}).status != 0) {
    GTEST_SKIP() << "no cc on the PATH to check the shapes are C";
  }
  // -x c - makes cc read the unit as C from its standard input, and -fsyntax-only checks it
  // without writing output; cc.err carries the diagnostics when a shape is not C.
  RunResult cc = RunProgram({"/bin/sh", "-c", "cc -fsyntax-only -x c -"}, RunOptions().Input(unit));
  EXPECT_EQ(cc.status, 0) << cc.err;
}

// The scopes of type names hold only if every scope opens and closes with its context
// and every declared name goes through one place: a second site of any of these goes
// around them.
TEST(Cfacts, ScopesOpenCloseAndDeclareInOnePlaceEach) {
  // Reads the extractor's own source; a path or read failure gives an empty string and stops the
  // test before the searches.
  std::string source = ReadFile(std::string(YARL_SOURCE_DIR) + "/extractors/cfacts/Cfacts.cpp");
  ASSERT_FALSE(source.empty());
  // The search is textual, so the call text written anywhere in Cfacts.cpp, a comment included,
  // counts as a site.
  for (const char* call : {"scopes_.Open(", "scopes_.Close(", "scopes_.Declare("}) {
    size_t first = source.find(call);
    EXPECT_NE(first, std::string::npos) << call;
    // Looking again from just past the first match finds a second site if there is one.
    EXPECT_EQ(source.find(call, first + 1), std::string::npos) << call << " at a second site";
  }
}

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
  // Locations are on here, the second argument to CfactsExtract.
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

// A comma in the file name becomes '_' ("a,b.c" is written "a_b.c"), as do the leading blank and
// tab of " \tlead.c", written "__lead.c"; a blank inside the name, as in "in side.c", is kept.
TEST(Cfacts, LocationFilesReadBackAsWritten) {
  // The tuple reader ends a location's file at a comma and skips blanks before it.
  std::string source =
      "# 1 \"a,b.c\"\nint f(void) { g(); }\n"
      "# 7 \" \tlead.c\"\nint h(void) { }\n"
      "# 1 \"in side.c\"\nint k(void) { }\n";
  std::string facts, error;
  ASSERT_TRUE(CfactsExtract(source, true, facts, error)) << error;
  EXPECT_EQ(facts,
            "type\tf\tFunction\ta_b.c,1\n"
            "calls\tf\tg\ta_b.c,1\n"
            "type\th\tFunction\t__lead.c,7\n"
            "type\tk\tFunction\tin side.c,1\n");
  // Each written line is parsed back, and its file and line must match what was written.
  std::vector<std::pair<std::string, int>> read;
  for (size_t at = 0, end; (end = facts.find('\n', at)) != std::string::npos; at = end + 1) {
    // The line is passed with its '\n', from at to end inclusive.
    std::string line = facts.substr(at, end + 1 - at);
    YsfTuple back(line.data(), 1, true, false);
    read.emplace_back(std::string(back.fourth.Text()), back.line);
  }
  EXPECT_EQ(read, (std::vector<std::pair<std::string, int>>{
                      {"a_b.c", 1}, {"a_b.c", 1}, {"__lead.c", 7}, {"in side.c", 1}}));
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
  // Made a directory before extraction, so the last marker's path exists but holds no lines; d is
  // written with its line and no column.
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

// A macro that expands to nothing takes its argument's name away, and another brings
// the same name in: the one occurrence of each line is not the same name, and the
// column is left out, whatever follows the name in either line. A name that a macro's
// argument keeps a call has its column, and so has a name outside the macros.
TEST(Cfacts, ColumnInDoubtIsLeftOut) {
  TempDir dir;
  dir.Write("m.c",
            "#define DROP(f)\n"
            "#define LOCK() f(0)\n"
            "#define CHECK(x) do { if (!(x)) fail(); } while (0)\n"
            "void run(void) {\n"
            "  DROP(f); LOCK();\n"
            "  CHECK(ok(1)); z();\n"
            "  DROP(f(1)) LOCK(); DROP(f(0)) LOCK(); y();\n"
            "  LOCK() DROP(f(0)); y();\n"
            "}\n");
  std::string source = "# 1 \"" + dir.File("m.c") + "\"\n\n\n\n"
                       "void run(void) {\n"
                       "  ; f(0);\n"
                       "  do { if (!(ok(1))) fail(); } while (0); z();\n"
                       "   f(0);  f(0); y();\n"
                       "  f(0) ; y();\n"
                       "}\n";
  std::string facts, error;
  ASSERT_TRUE(CfactsExtract(source, true, facts, error)) << error;
  const std::string m = dir.File("m.c");
  EXPECT_EQ(facts,
            "type\trun\tFunction\t" + m + ",4,6\n"
            "calls\trun\tf\t" + m + ",5\n"
            "calls\trun\tok\t" + m + ",6,9\n"
            "calls\trun\tfail\t" + m + ",6\n"
            "calls\trun\tz\t" + m + ",6,17\n"
            "calls\trun\tf\t" + m + ",7\n"
            "calls\trun\tf\t" + m + ",7\n"
            "calls\trun\ty\t" + m + ",7,41\n"
            "calls\trun\tf\t" + m + ",8\n"
            "calls\trun\ty\t" + m + ",8,22\n");
}

// One preprocessor joins what follows a comment of two lines onto the comment's first
// line, another keeps it on its own line: neither puts a name in a comment or a string
// of the original, nor misses one outside them. A comment or a string takes no name
// away from the line as a macro would.
TEST(Cfacts, AColumnNeverPointsIntoACommentOrAString) {
  TempDir dir;
  dir.Write("m.c",
            "void g(void) { /* f(9)\n"
            "*/ f(1); }\n"
            "int h(void) { char *s = \"x(\";\n"
            "  return f(2) + k(\"f(3)\", 1) + /* k(0) */ k(4); }\n"
            "int m(void) { /* a comment\n"
            "   that holds n(1) */ return n(2) + n(3); }\n");
  const std::string m = dir.File("m.c");
  const std::string joined = "# 1 \"" + m + "\"\n"
                             "void g(void) { f(1); }\n"
                             "\n"
                             "int h(void) { char *s = \"x(\";\n"
                             "  return f(2) + k(\"f(3)\", 1) + k(4); }\n"
                             "int m(void) { return n(2) + n(3); }\n";
  const std::string kept = "# 1 \"" + m + "\"\n"
                           "void g(void) {\n"
                           "   f(1); }\n"
                           "int h(void) { char *s = \"x(\";\n"
                           "  return f(2) + k(\"f(3)\", 1) + k(4); }\n"
                           "int m(void) {\n"
                           "                      return n(2) + n(3); }\n";
  const std::string common = "type\th\tFunction\t" + m + ",3,5\n"
                             "calls\th\tf\t" + m + ",4,10\n"
                             "calls\th\tk\t" + m + ",4,17\n"
                             "calls\th\tk\t" + m + ",4,43\n";
  // Each pair holds one preprocessor's output and the facts it must give; both outputs read the
  // same m.c.
  const std::pair<std::string, std::string> outputs[] = {
      {joined, "type\tg\tFunction\t" + m + ",1,6\n"
               "calls\tg\tf\t" + m + ",1\n" + common +
               "type\tm\tFunction\t" + m + ",5,5\n"
               "calls\tm\tn\t" + m + ",5\n"
               "calls\tm\tn\t" + m + ",5\n"},
      {kept, "type\tg\tFunction\t" + m + ",1,6\n"
             "calls\tg\tf\t" + m + ",2,4\n" + common +
             "type\tm\tFunction\t" + m + ",5,5\n"
             "calls\tm\tn\t" + m + ",6,30\n"
             "calls\tm\tn\t" + m + ",6,37\n"},
  };
  for (const auto& [preprocessed, expected] : outputs) {
    std::string facts, error;
    ASSERT_TRUE(CfactsExtract(preprocessed, true, facts, error)) << error;
    EXPECT_EQ(facts, expected);
  }
}

// A name outside every macro call keeps its column, however many object-like macros
// stand around it; one that a macro's arguments hold keeps it only as before.
TEST(Cfacts, ObjectLikeMacrosKeepTheColumnsAroundThem) {
  TempDir dir;
  dir.Write("m.c",
            "#define Rand64 unsigned long\n"
            "#define I2Int(x) ((int)(x))\n"
            "static Rand64 rotl (Rand64 x, int n) {\n"
            "  return (x << n) | (trim64(x) >> (64 - n));\n"
            "}\n"
            "static Rand64 nextrand (Rand64 *state) { return rotl(state[0], I2Int(3)) + "
            "rotl(state[1], 5); }\n");
  const std::string m = dir.File("m.c");
  std::string source = "# 1 \"" + m + "\"\n\n\n"
                       "static unsigned long rotl (unsigned long x, int n) {\n"
                       "  return (x << n) | (trim64(x) >> (64 - n));\n"
                       "}\n"
                       "static unsigned long nextrand (unsigned long *state) { return rotl(state[0], "
                       "((int)(3))) + rotl(state[1], 5); }\n";
  std::string facts, error;
  ASSERT_TRUE(CfactsExtract(source, true, facts, error)) << error;
  EXPECT_EQ(facts, "type\trotl\tFunction\t" + m + ",3,15\n"
                   "calls\trotl\ttrim64\t" + m + ",4,22\n"
                   "type\tnextrand\tFunction\t" + m + ",6,15\n"
                   "calls\tnextrand\trotl\t" + m + ",6,49\n"
                   "calls\tnextrand\trotl\t" + m + ",6,76\n");
}

// The bytes this process has read from files so far.
long long BytesRead() {
  // rchar counts the bytes of every read the process makes, this read of /proc/self/io included,
  // so only the difference of two readings is used.
  std::string io = ReadFile("/proc/self/io");
  size_t at = io.find("rchar: ");
  // -1 when the field is missing, as where /proc/self/io does not exist in this form; the test
  // below skips then.
  return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}

// The original is read to the line a column needs and no further: not the rest of the
// file after it, nor more of a line than any line whose columns are looked up. Files
// read in turns keep their place.
TEST(Cfacts, AnOriginalIsReadNoFurtherThanTheLineNeeded) {
  if (BytesRead() < 0) GTEST_SKIP() << "no count of the bytes read in /proc/self/io";
  TempDir dir;
  // 64 << 20 is 64 MiB, 67108864 bytes.
  const off_t kLarge = 64 << 20;
  // Holes: neither file takes room on the disk.
  dir.Write("tail.c", "int f(void) { g(); }\n");
  // Extends tail.c past its one line with zeros, so reading the whole file would read far more
  // than the 1 MiB the check below allows.
  ASSERT_EQ(truncate(dir.File("tail.c").c_str(), kLarge), 0);
  dir.Write("long.c", "");
  // long.c becomes a single line of 64 MiB of zero bytes with no line end; f and g are written
  // without columns, and the read must stop before half of it.
  ASSERT_EQ(truncate(dir.File("long.c").c_str(), kLarge), 0);
  const std::string tail = dir.File("tail.c"), long_ = dir.File("long.c");
  std::string facts, error;
  long long before = BytesRead();
  // f is at column 5 and g at 15 on the first line, the only one needed.
  ASSERT_TRUE(CfactsExtract("# 1 \"" + tail + "\"\nint f(void) { g(); }\n", true, facts, error));
  EXPECT_EQ(facts, "type\tf\tFunction\t" + tail + ",1,5\ncalls\tf\tg\t" + tail + ",1,15\n");
  EXPECT_LT(BytesRead() - before, 1 << 20);
  facts.clear();
  before = BytesRead();
  ASSERT_TRUE(CfactsExtract("# 1 \"" + long_ + "\"\nint f(void) { g(); }\n", true, facts, error));
  EXPECT_EQ(facts, "type\tf\tFunction\t" + long_ + ",1\ncalls\tf\tg\t" + long_ + ",1\n");
  EXPECT_LT(BytesRead() - before, kLarge / 2);

  // More files than are kept open, each visited twice, a line further on the second visit.
  std::string source, expected;
  const int kFiles = 20;
  for (int visit = 0; visit < 2; ++visit) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f" + std::to_string(i) + ".c", path = dir.File(name);
      // Written once, holding both lines; the second visit reads the line after the first.
      if (visit == 0) dir.Write(name, "int a(void) { x(); }\n  int b(void) { y(); }\n");
      const char* function = visit == 0 ? "a" : "b";
      // The second visit's line starts with two blanks, so b is at column 7 and y at 17, against 5
      // and 15 for a and x.
      source += "# " + std::to_string(visit + 1) + " \"" + path + "\"\n" +
                (visit == 0 ? "int a(void) { x(); }\n" : "  int b(void) { y(); }\n");
      expected += "type\t" + std::string(function) + "\tFunction\t" + path + "," +
                  std::to_string(visit + 1) + (visit == 0 ? ",5\n" : ",7\n") + "calls\t" +
                  function + "\t" + (visit == 0 ? "x" : "y") + "\t" + path + "," +
                  std::to_string(visit + 1) + (visit == 0 ? ",15\n" : ",17\n");
    }
  }
  facts.clear();
  ASSERT_TRUE(CfactsExtract(source, true, facts, error)) << error;
  EXPECT_EQ(facts, expected);
}

// The files' names hold a real line end, a backslash, a quote and the byte \001. In the markers
// they are escaped as \n, \\, \" and the octal \001, and must be decoded to open the files. The
// second marker's trailing 2 is a flag after the name.
TEST(Cfacts, LineMarkerNamesAreDecoded) {
  TempDir dir;
  dir.Write("nl\nx.c", "int f(void) { g(); }\n");
  dir.Write("q\\\"\001.c", "int h(void) { }\n");
  // As the compiler writes such names in its line markers.
  std::string source = "# 1 \"" + dir.path() + "/nl\\nx.c\"\nint f(void) { g(); }\n"
                       "# 1 \"" + dir.path() + "/q\\\\\\\"\\001.c\" 2\nint h(void) { }\n";
  std::string facts, error;
  ASSERT_TRUE(CfactsExtract(source, true, facts, error)) << error;
  // The line end is written as the location rule of every extractor has it, and the
  // columns show that the file was found.
  EXPECT_EQ(facts, "type\tf\tFunction\t" + dir.path() + "/nl_x.c,1,5\n"
                   "calls\tf\tg\t" + dir.path() + "/nl_x.c,1,15\n"
                   "type\th\tFunction\t" + dir.path() + "/q\\\"\001.c,1,5\n");
}

// A name holding a line end gives the same location file through the system's
// preprocessor and cfacts as through cobfacts.
TEST(CfactsProgram, LineEndInAFileNameIsLocatedAsCobfactsLocatesIt) {
  // Without cc the test has nothing to compare.
  if (RunProgram({"/bin/sh", "-c", "command -v cc"}).status != 0) {
    GTEST_SKIP() << "no cc on the PATH";
  }
  TempDir dir;
  dir.Write("nl\nx.c", "int f(void) { g(); }\n");
  // The COBOL sample is copied under the same kind of name so both extractors see a line end in
  // it.
  dir.Write("nl\nx.cbl", ReadFile(std::string(YARL_SOURCE_DIR) + "/samples/cobol/payroll.cbl"));
  // The file name and the cfacts path reach the shell as $1 and $2, so the line end in the name
  // needs no quoting in the command. cc -E writes the line markers that cfacts -4 reads from the
  // pipe; the relative name resolves in the TempDir set by WorkDir.
  RunResult c = RunProgram({"/bin/sh", "-c", "cc -E \"$1\" | \"$2\" -4", "sh", "nl\nx.c",
                            ProgramPath("cfacts")},
                           RunOptions().WorkDir(dir.path()));
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out, "type\tf\tFunction\tnl_x.c,1,5\ncalls\tf\tg\tnl_x.c,1,15\n");
  RunResult cobol =
      RunProgram({ProgramPath("cobfacts"), "-4", "nl\nx.cbl"}, RunOptions().WorkDir(dir.path()));
  EXPECT_EQ(cobol.status, 0) << cobol.err;
  // Only the first fact is compared; its file part must show the same '_' for the line end as the
  // C facts.
  EXPECT_EQ(cobol.out.substr(0, cobol.out.find('\n')), "type\tPAYROLL\tProgram\tnl_x.cbl,4,27");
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

// The program with -4 must exit 0, write the facts to the standard output and nothing to the
// standard error. m.c does not exist in the working directory, so no column is written.
TEST(CfactsProgram, MeetsTheChildContract) {
  RunResult r = RunProgram({ProgramPath("cfacts"), "-4"},
                           RunOptions().Input("# 1 \"m.c\"\nint main(void) { run(); }\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "type\tmain\tFunction\tm.c,1\ncalls\tmain\trun\tm.c,1\n");
  EXPECT_EQ(r.err, "");

  // -h writes the usage to the standard error and exits 0.
  r = RunProgram({ProgramPath("cfacts"), "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("\t-4\tadd the source location to each fact\n"), std::string::npos) << r.err;

  // An unknown argument exits 1 and writes nothing to the standard output.
  r = RunProgram({ProgramPath("cfacts"), "-x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("invalid argument \"-x\""), std::string::npos);
  EXPECT_EQ(r.out, "");

  // Malformed input exits 1 and writes the message after the program's name and ": ", while the
  // facts found before the error are still written to the standard output.
  r = RunProgram({ProgramPath("cfacts")}, RunOptions().Input("int f(void) {\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": <stdin>:2: missing '}' at end of input\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "type\tf\tFunction\n");
}

}  // namespace
