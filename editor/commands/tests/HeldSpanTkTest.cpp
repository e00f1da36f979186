#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "YarleditSession.h"

namespace {

// Root holds s and g; s holds f, which s calls.
const char kGraph[] =
    "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"10!s\"\nn!type\t\"10!s\"\t\"Function\"\n"
    "a!level\t10!501\t\"11!f\"\nn!type\t\"11!f\"\t\"Function\"\na!calls\t10!502\t\"11!f\"\n"
    "a!level\t1!503\t\"12!g\"\nn!type\t\"12!g\"\t\"Variable\"\n";

// "arm" runs a command from an idle callback (or, with "timer", from a timer): whatever the
// next command enters the event loop for runs it. "hooked" makes canvas_build serve the
// event loop, as a builder of the script library may. Each outcome is printed.
const char kHarness[] =
    "proc ran {script} {\n"
    "  if {[catch {uplevel #0 $script} m]} { puts \"refused: $m\" } else { puts \"ran: $m\" }\n"
    "}\n"
    "proc arm {script {how idle}} { after $how [list ran $script] }\n"
    "proc hooked {} {\n"
    "  rename canvas_build canvas_build_orig\n"
    "  proc canvas_build {args} { set r [canvas_build_orig {*}$args]; update; return $r }\n"
    "}\n";

std::string Script(const std::string& body) {
  return std::string(kHarness) + body +
         "\nputs \"check [yarltest check]\"\n"
         "update\nputs alive\nexit 0\n";
}

void ExpectClean(const RunResult& r, const std::string& what) {
  EXPECT_EQ(r.status, 0) << what << "\n" << r.err.substr(0, 3000);
  EXPECT_NE(r.out.find("check \nalive\n"), std::string::npos) << what << "\n" << r.out << r.err.substr(0, 2000);
  EXPECT_EQ(r.err.find("freed while a command runs"), std::string::npos) << what << "\n" << r.err;
}

// A command that builds a window enters the event loop: the window's construction serves
// Tk's idle work, and a builder of the script library may serve more. A command an idle
// callback or a timer asks meanwhile that would free the window's root, or anything the
// command holds, is refused by name, and the command finishes on what it began with.
struct Entry {
  const char* setup;
  const char* armed;
  const char* command;
  const char* refused;
};
void PrintTo(const Entry& c, std::ostream* os) { *os << c.command << " with " << c.armed; }

const Entry kEntries[] = {
    {"__select 18 0 11", "arm {__edit 12 1 11}", "__node 6", "__edit"},
    {"__yarlparam 13 [__yarlparam 18 21 calls]; __select 18 0 10", "arm {__edit 12 1 11}", "__operation 12",
     "__edit"},
    {"", "arm {__edit 12 1 11}", "__operation 13 {10 11} calls calls 1 1 30 30 t", "__edit"},
    {"__select 18 0 10", "arm {__edit 12 1 10}", "__node 2", "__edit"},
    {"__select 18 0 10; __select 18 1 12", "arm {__file 10}", "__operation 0", "__file"},
    {"__select 18 0 10; __node 2; __view 0 [file join [pwd] v.view]; __file 0", "arm {__edit 12 1 10}",
     "__view 1 [file join [pwd] v.view]", "__edit"},
    {"hooked; __select 18 0 10; __select 18 1 12", "arm {__edit 12 0 10} 0", "__operation 0", "__edit"},
    {"hooked; __select 18 0 11", "arm {__file 10} 0", "__node 6", "__file"},
};

class HeldEntries : public testing::TestWithParam<Entry> {};

TEST_P(HeldEntries, RefuseWhatWouldFreeWhatTheCommandHolds) {
  const Entry& c = GetParam();
  std::string what = std::string(c.command) + " with " + c.armed;
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kGraph);
  RunResult r = s.RunScript(Script("__operation 9 {" + graph + "}\n" + c.setup + "\n" + c.armed + "\n" +
                                   c.command + "\nputs \"nodes [__info 0 10] [__info 0 11]\"\n"));
  ExpectClean(r, what);
  EXPECT_NE(r.out.find(std::string("refused: ") + c.refused + " refused: another command is running\n"),
            std::string::npos)
      << what << "\n" << r.out << r.err.substr(0, 2000);
  EXPECT_NE(r.out.find("nodes s f\n"), std::string::npos) << what << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(HeldSpanTk, HeldEntries, testing::ValuesIn(kEntries));

// A close asked while a window is built waits whole for the command's return: the
// selection, the filters and the active window stay as the command began with them, and
// the windows close afterwards.
TEST(HeldSpanTk, ACloseAskedWhileAWindowIsBuiltWaitsWhole) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kGraph);
  RunResult r = s.RunScript(Script("__operation 9 {" + graph +
                                   "}\n"
                                   "set start [llength [lindex [yarltest ids] 2]]\n"
                                   "__select 18 0 10; __node 6; set first [__window 6 0]\n"
                                   "__select 18 0 11\n"
                                   "arm {__file 0; list [__select 16] [__window 6 0]}\n"
                                   "__node 6\n"
                                   "puts \"first $first\"\n"
                                   "puts \"after [__select 16] [expr {[llength [lindex [yarltest ids] 2]] - $start}]\"\n"));
  ExpectClean(r, "close");
  // The node still selected, and the window active when the command began.
  std::string first = r.out.substr(r.out.find("first ") + 6);
  first = first.substr(0, first.find('\n'));
  EXPECT_NE(r.out.find("ran: 1 " + first + "\n"), std::string::npos) << r.out;
  // Then every window opened since the start is closed, and the selection cleared.
  EXPECT_NE(r.out.find("after 0 0\n"), std::string::npos) << r.out;
}

// Events for a window the editor does not list post, as any command naming it does; those
// of the window being built are dropped.
TEST(HeldSpanTk, EventsOfAnUnlistedWindowPostUnlessItIsBuilt) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kGraph);
  RunResult r = s.RunScript(Script("__operation 9 {" + graph +
                                   "}\n"
                                   "set next [expr {[lindex [lsort -integer [lindex [yarltest ids] 2]] end] + 1}]\n"
                                   "__select 18 0 10\n"
                                   "arm {__event expose $::next 0 0 5 5}\n"
                                   "__node 6\n"
                                   "ran {__event expose 999 0 0 5 5}\n"
                                   "ran {__event press_select 999 1 1}\n"));
  ExpectClean(r, "events");
  EXPECT_NE(r.out.find("ran: \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ran: \nError: Incorrect window (999) specified\nran: \nError: Incorrect window (999) specified\n"),
            std::string::npos)
      << r.out;
}

// A domain's script that chooses another domain while its own is read is refused: the
// domain in use is the one read, whole, with its own level type.
TEST(HeldSpanTk, ADomainsScriptMayNotChooseAnotherDomain) {
  YarleditSession s;
  const std::string domains = s.Root() + "/Yarl/domain/";
  std::filesystem::copy(domains + "c", domains + "a", std::filesystem::copy_options::recursive);
  std::filesystem::copy(domains + "c", domains + "b", std::filesystem::copy_options::recursive);
  s.WriteFile("Yarl/domain/b/Yarlarc", "calls Function Function\nlevel Unknown Unknown\ncomposite Unknown Unknown\n");
  s.WriteFile("Yarl/domain/a/Yarlycl", "set ::inner [list [catch {__file 10 b} m] $m]\n");
  std::string graph = s.WriteFile("g.ysf", kGraph);
  RunResult r = s.RunScript(Script("__operation 9 {" + graph +
                                   "}\n"
                                   "__file 10 a\n"
                                   "puts \"inner $::inner\"\n"
                                   "puts \"domain [__info 61 YARLDOMAIN] level [__yarlparam 18 21 level]\"\n"));
  ExpectClean(r, "domain");
  EXPECT_NE(r.out.find("inner 0 {\nError: No other domain may be chosen while domain a is read}\n"), std::string::npos)
      << r.out << r.err.substr(0, 2000);
  EXPECT_NE(r.out.find("domain a level 2\n"), std::string::npos) << r.out;
}

}  // namespace
