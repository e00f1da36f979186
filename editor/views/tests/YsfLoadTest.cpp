#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "ModelCheck.h"
#include "YsfLoad.h"
#include "YsfSave.h"

namespace {

// ParseNodeName splits in place; every case starts with id 99 and type -5 so that the
// values it leaves alone show.
struct NodeNameCase {
  const char* token;
  const char* idText;
  const char* name;
  int id;
  int type;
};

class ParseNodeNameTest : public EditorFixture, public testing::WithParamInterface<NodeNameCase> {};

TEST_P(ParseNodeNameTest, SplitsFromTheRight) {
  const NodeNameCase& c = GetParam();
  std::vector<char> buffer(c.token, c.token + std::strlen(c.token) + 1);
  char* token = buffer.data();
  char* name = nullptr;
  int id = 99;
  int type = -5;
  EXPECT_EQ(ParseNodeName(token, name, id, type), 0);
  EXPECT_STREQ(token, c.idText);
  EXPECT_STREQ(name, c.name);
  EXPECT_EQ(id, c.id);
  EXPECT_EQ(type, c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ParseNodeNameTest,
    testing::Values(NodeNameCase{"Function!12!main", "12", "main", 12, 2},
                    NodeNameCase{"12!Main", "12", "Main", 12, -5},
                    NodeNameCase{"main", "main", "main", 99, -5},
                    NodeNameCase{"Type!0!main", "0", "main", 0, -1},
                    NodeNameCase{"007!x", "007", "x", 7, -5},
                    NodeNameCase{"-3!x", "-3", "x", -3, -5},
                    NodeNameCase{"abc!x", "abc", "x", 0, -5},
                    NodeNameCase{"12!", "12", "", 12, -5},
                    NodeNameCase{"Module!a!b!c", "b", "c", 0, -1}));

// One structured file: its result, the lines it must write on stderr (in order) and the
// nodes and arcs it registers besides Root.
struct LoadCase {
  const char* label;
  std::string text;
  int result;
  std::vector<std::string> messages;
  int nodes;
  int arcs;
};

class LoadTable : public EditorFixture, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTable, ResultMessagesAndCounts) {
  const LoadCase& c = GetParam();
  std::string path = WriteFile("ysf", c.text);
  testing::internal::CaptureStderr();
  int result = LoadYSF(path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, c.result) << err;
  std::size_t at = 0;
  for (const std::string& m : c.messages) {
    std::size_t found = err.find("yarl_editor_ysfload_tests " + m + "\n", at);
    if (found == std::string::npos) found = err.find(m + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing: " << m << "\nin:\n" << err;
    at = found + m.size();
  }
  if (c.messages.empty()) {
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(state->NodeCount(), c.nodes + 1) << err;
  EXPECT_EQ(state->ArcCount(), c.arcs) << err;
  EXPECT_EQ(ModelConsistencyFault(), "") << err;
}

const char* kGraph =
    "n!type \"1!Root\" Unknown\n"
    "a!level 1!2000 \"1100!mod\"\n"
    "n!type \"1100!mod\" Module\n"
    "a!level 1100!2001 \"1200!f\"\n"
    "a!level 1100!2002 \"1201!g\"\n"
    "a!call 1200!2003 \"1201!g\"\n"
    "a!weight 2003 \"7\"\n";

INSTANTIATE_TEST_SUITE_P(
    Files, LoadTable,
    testing::Values(
        LoadCase{"Empty", "", 0, {}, 0, 0},
        LoadCase{"Graph", kGraph, 3, {}, 3, 4},
        LoadCase{"InvalidObjectTypeEveryTuple",
                 "n!type \"1!Root\" Unknown\nx!foo 1 2\nx!foo 1 2\n",
                 0,
                 {"alert: Invalid YSF object type in x!foo", "alert: Invalid YSF object type in x!foo"},
                 0,
                 0},
        LoadCase{"UnknownNamesOncePerName",
                 "n!type \"1!Root\" Unknown\na!type-5 1!9 \"2!x\"\nbogus 1 2\na!type-5 1!8 \"2!x\"\n",
                 0,
                 {"alert: Unknown arc type (type-5)", "alert: Unknown arc type (bogus)",
                  "alert: 2 arctypes and 3 arcs ignored"},
                 0,
                 0},
        LoadCase{"OneUnknownName", "n!type \"1!Root\" Unknown\nbogus 1 2\n", 0,
                 {"alert: 1 arctype and 1 arc ignored"}, 0, 0},
        LoadCase{"TwoTuplesOnOneLine", "n!type \"1!Root\" Unknown a!level 1!5 \"3!a\"\n", 1, {}, 1, 1},
        LoadCase{"EndStopsReading",
                 "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\"\n@end\na!level 1!6 \"4!b\"\n", 1,
                 {}, 1, 1},
        LoadCase{"EmptyQuotedRelationEnds",
                 "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\"\n\"\" 1!6 \"4!b\"\n", 1, {}, 1, 1},
        LoadCase{"MissingSourceOnTheLine",
                 "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\"\n\"a!level\"\n1!6 \"4!b\"\n", 1,
                 {"error: YSF parse error on src"}, 1, 1},
        LoadCase{"MissingDestinationAtTheEnd", "n!type \"1!Root\" Unknown\na!level 1!5", 0,
                 {"error: YSF parse error on dst"}, 0, 0},
        LoadCase{"AnyTypeMakesNoArc", "n!type \"1!Root\" Unknown\na!any 1!5 \"3!a\"\n", 1,
                 {"error: invalid arctype -2 in new_grapharc()", "alert: 1 node of the file that nothing reaches from Root, kept outside Root's tree"}, 1, 0},
        LoadCase{"DuplicateArcAttributeKeepsTheOld",
                 "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\"\na!weight 5 \"1\"\na!weight 5 \"2\"\n",
                 1, {"error: Duplicate attribute weight for arc id 5"}, 1, 1},
        LoadCase{"AttributeOfAMissingArc", "n!type \"1!Root\" Unknown\na!weight 77 \"1\"\n", 0,
                 {"error: Arc 77-->? missing - attribute weight = 1 omitted"}, 0, 0},
        LoadCase{"NodeTypeClash",
                 "n!type \"1!Root\" Unknown\na!ref 3!5 \"4!b\"\na!call 4!6 \"5!c\"\n", 3,
                 {"alert: 3 nodes of the file that nothing reaches from Root, kept outside Root's tree",
                  "error: nodetype clash (Function vs old Variable) for b, resetting"},
                 3,
                 2},
        LoadCase{"UndefinedNodeTypeAttribute", "n!type \"1!Root\" Unknown\nn!type \"3!a\" Nope\n", 1,
                 {"error: nodetype \"Nope\" undefined", "alert: 1 node of the file that nothing reaches from Root, kept outside Root's tree"}, 1, 0},
        LoadCase{"IdTextsAreKeys",
                 "n!type \"1!Root\" Unknown\nn!file \"007!x\" a\nn!file \"7!y\" b\n", 2,
                 {"alert: 2 nodes of the file that nothing reaches from Root, kept outside Root's tree", "alert: 1 id of the file already in use, given fresh ones"},
                 2,
                 0},
        LoadCase{"FourthTokenShiftsTheTuples",
                 "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\" f.c,1,2\na!level 1!6 \"4!b\"\n", 1,
                 {"alert: Unknown arc type (f.c,1,2)", "error: YSF parse error on src",
                  "alert: 1 arctype and 1 arc ignored"},
                 1, 1},
        LoadCase{"ASecondArcOfATypeBetweenTwoNodesIsTheFirst",
                 "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\"\na!level 1!6 \"3!a\"\n"
                 "a!call 3!7 \"3!a\"\na!call 3!8 \"3!a\"\n",
                 1, {}, 1, 2},
        // Names that begin with a NUL byte are empty: both tuples join Root to one node.
        LoadCase{"TokensStartingWithNul",
                 std::string("n!type \"1!Root\" Unknown\na!level 1!5 \"\0x\"\na!level 1!6 \"\0y\"\n", 58),
                 1, {}, 1, 1},
        LoadCase{"ANodeThatOnlyAnUnknownArcTypeWouldReach",
                 "n!type \"1!Root\" Unknown\na!bogus 1!10 \"2!x\"\nn!type \"2!x\" Function\n", 1,
                 {"alert: Unknown arc type (bogus)", "alert: 1 node of the file that nothing reaches from Root, kept outside Root's tree",
                  "alert: 1 arctype and 1 arc ignored"},
                 1,
                 0},
        // Refused for their ends, each with its error line; the one alert counts them.
        LoadCase{"LevelArcsIntoRootAndSelfLoopsAreCounted",
                 "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\"\na!level 3!6 \"3!a\"\n"
                 "a!level 3!7 \"1!Root\"\na!call 3!8 \"3!a\"\n",
                 1,
                 {"error: level arc 6 of the file into a left out: that node takes no such parent",
                  "error: level arc 7 of the file into Root left out: that node takes no such parent",
                  "alert: 2 level arcs of the file left out: into Root or the clipboard node, or from a node to itself"},
                 1,
                 2}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.label); });

TEST_F(EditorFixture, StructuredLoadKeepsIdsTypesAndAttributes) {
  std::string path = WriteFile("ysf", std::string(kGraph) + "n!loc \"1200!f\" \"x!y z\"\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(path.c_str()), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(root->GetId(), 1);
  GraphNode* mod = state->NodeById(1100);
  GraphNode* f = state->NodeById(1200);
  GraphNode* g = state->NodeById(1201);
  ASSERT_NE(mod, nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(mod->GetLabel(), "mod");
  EXPECT_EQ(mod->GetType(), kModule);
  // Made as a level child (Unknown), then met as the source of a call.
  EXPECT_EQ(f->GetType(), kFunction);
  EXPECT_EQ(g->GetLevel(), 2);
  EXPECT_STREQ(f->GetAttr("loc"), "x!y z");
  GraphArc* call = state->ArcById(2003);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->GetType(), kCall);
  EXPECT_EQ(call->GetSource(), f);
  EXPECT_EQ(call->GetDestination(), g);
  EXPECT_STREQ(call->GetAttr("weight"), "7");
}

// A type number past int names no type, in a node token and in a type attribute alike;
// read as 32 bits it would be type 4.
TEST_F(EditorFixture, TypeNumbersPastIntNameNoType) {
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\n"
                               "a!level 1!5 \"4294967300!3!a\"\n"
                               "a!level 1!6 \"2!4!b\"\n"
                               "n!type \"4!b\" \"4294967300\"\n");
  testing::internal::CaptureStderr();
  LoadYSF(path.c_str());
  std::string log = testing::internal::GetCapturedStderr();
  GraphNode* a = state->NodeById(3);
  GraphNode* b = state->NodeById(4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->GetType(), 4);
  EXPECT_EQ(b->GetType(), kFunction);
  EXPECT_NE(log.find("nodetype \"4294967300\" undefined"), std::string::npos) << log;
}

// An arc type number past what an arc's type holds is no type: cut to eight bits, 258 would
// be the level type, and the arc a level arc into Root or from a node to itself.
TEST_F(EditorFixture, ArcTypeNumbersPastTheFieldMakeNoArc) {
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\n"
                               "a!level 1!5 \"3!a\"\n"
                               "a!258 3!6 \"1!Root\"\n"
                               "a!258 3!7 \"3!a\"\n"
                               "a!259 3!8 \"1!Root\"\n");
  testing::internal::CaptureStderr();
  LoadYSF(path.c_str());
  std::string log = testing::internal::GetCapturedStderr();
  GraphNode* a = state->NodeById(3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->NumArcsAllTypes(1), 0);
  EXPECT_EQ(root->NumArcsAllTypes(0), 0);
  for (const char* id : {"6", "7", "8"}) {
    EXPECT_EQ(state->ArcById(std::stoi(id)), nullptr) << id;
    EXPECT_NE(log.find(std::string("arc ") + id + " of the file left out: Arc type"), std::string::npos) << log;
  }
}

TEST_F(EditorFixture, RootTakesTheFileIdAndArcsWithoutIdGetFreshOnes) {
  std::string path = WriteFile("ysf", "n!type \"42!Root\" Unknown\nlevel 42 \"7!a\"\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(path.c_str()), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(root->GetId(), 42);
  EXPECT_EQ(state->NodeById(42), root);
  EXPECT_EQ(state->NodeById(1), nullptr);
  GraphNode* a = state->NodeById(7);
  ASSERT_NE(a, nullptr);
  AvlIter it = nullptr;
  GraphArc* arc = a->FirstAdj(it, 2);
  AvlSet::EndIteration(it);
  ASSERT_NE(arc, nullptr);
  EXPECT_GT(arc->GetId(), EditorState::kIdStart);
}

TEST_F(EditorFixture, LoadingTwiceRenumbersAndLosesNothing) {
  std::string path = WriteFile("ysf", kGraph);
  testing::internal::CaptureStderr();
  ASSERT_EQ(LoadYSF(path.c_str()), 3);
  std::string first = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(path.c_str()), 3);
  std::string second = testing::internal::GetCapturedStderr();
  // Three nodes and four arcs of the second copy found their ids taken; one line says so.
  EXPECT_NE(second.find("alert: 7 ids of the file already in use, given fresh ones\n"),
            std::string::npos)
      << second;
  EXPECT_EQ(second.find("already exists"), std::string::npos) << second;
  EXPECT_EQ(state->NodeCount(), 7);
  EXPECT_EQ(state->ArcCount(), 8);
  // Every registered node is found under its own id, and the copies are joined alike.
  int calls = 0;
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
    EXPECT_EQ(state->NodeById(n->GetId()), n);
    AvlIter ai = nullptr;
    for (GraphArc* a = n->FirstAdj(ai, 1); a != nullptr; a = n->NextAdj(ai, 1)) {
      EXPECT_EQ(state->ArcById(a->GetId()), a);
      EXPECT_STREQ(a->GetSource()->GetLabel(), "f");
      EXPECT_STREQ(a->GetDestination()->GetLabel(), "g");
      EXPECT_EQ(a->GetDestination()->GetLevel(), 2);
      ++calls;
    }
  }
  EXPECT_EQ(calls, 2);
}

TEST_F(EditorFixture, AFileWithoutRootGoesToTheFlatReader) {
  std::string path = WriteFile("ysf", "call \"12!Main\" \"13!f\"\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(path.c_str()), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("alert: YSF file is missing \"Root\" as root node.\n"), std::string::npos) << err;
  EXPECT_NE(err.find("alert: Reading file as unstructured YSF.\n"), std::string::npos) << err;
  EXPECT_NE(Named("12!Main"), nullptr);
  EXPECT_NE(base->GetYarlNode(Named("13!f")), nullptr);
  EXPECT_EQ(Named("12!Main")->GetType(), kFunction);
}

TEST_F(EditorFixture, MissingFilesAnswerMinusOne) {
  std::string missing = dir_.File("nothing/ysf");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(missing.c_str()), -1);
  EXPECT_EQ(ReadYSF(missing.c_str()), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error: couldn't open YSF file " + missing + "\n"), std::string::npos);
  EXPECT_EQ(state->NodeCount(), 1);
}

TEST_F(EditorFixture, DbLoadReadsTheDatabaseFile) {
  WriteFile("db/ysf", kGraph);
  ConfigSet("DBDIR", dir_.File("db").c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(DbLoadYSF(), 3);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(state->NodeCount(), 4);
}

struct FlatCase {
  const char* label;
  const char* text;
  int result;
  std::vector<std::string> messages;
  int arcType;  // of the arc f -> g afterwards, -1 for none
};

class FlatTable : public EditorFixture, public testing::WithParamInterface<FlatCase> {};

TEST_P(FlatTable, CountsAndMessages) {
  const FlatCase& c = GetParam();
  std::string path = WriteFile("flat", c.text);
  testing::internal::CaptureStderr();
  int result = ReadYSF(path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, c.result) << err;
  for (const std::string& m : c.messages) EXPECT_NE(err.find(m + "\n"), std::string::npos) << m << "\n" << err;
  if (c.messages.empty()) {
    EXPECT_EQ(err.find("alert:"), std::string::npos) << err;
  }
  GraphNode* f = Named("f");
  GraphNode* g = Named("g");
  GraphArc* arc = f != nullptr && g != nullptr ? f->FindArc(g, 1) : nullptr;
  EXPECT_EQ(arc != nullptr ? arc->GetType() : -1, c.arcType);
  EXPECT_EQ(ModelConsistencyFault(), "") << err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FlatTable,
    testing::Values(
        FlatCase{"Empty", "", 0, {}, -1},
        FlatCase{"SameArcTwice", "call f g\ncall f g\n", 2,
                 {"alert: ReadYSF(), 1 duplicate arc read, 0 replaced"}, EditorFixture::kCall},
        FlatCase{"LowerTypeWins", "call f g\nref f g\n", 2,
                 {"alert: ReadYSF(), 1 duplicate arc read, 1 replaced"}, EditorFixture::kRef},
        FlatCase{"HigherTypeLeavesIt", "ref f g\ncall f g\n", 2,
                 {"alert: ReadYSF(), 1 duplicate arc read, 0 replaced"}, EditorFixture::kRef},
        FlatCase{"OppositeDirectionIsAnotherArc", "call f g\ncall g f\n", 2, {}, EditorFixture::kCall},
        FlatCase{"UnknownNames", "bogus f g\nbogus f g\nother f g\n", 0,
                 {"alert: ReadYSF(), arctype \"bogus\" unknown", "alert: ReadYSF(), arctype \"other\" unknown",
                  "alert: ReadYSF(), 2 arctypes (and 3 arcs) ignored"},
                 -1},
        FlatCase{"NodeAttributes", "file f a.c\ntype g Module\ncall f g\n", 2, {}, EditorFixture::kCall},
        // A second level arc would push the first out of the nodes' sets.
        FlatCase{"SameLevelArcTwice", "level f g\nlevel f g\n", 2,
                 {"alert: ReadYSF(), 1 duplicate arc read, 0 replaced"}, -1},
        // The lower type is the level type, whose arc joins f and g already: retyping the
        // composite arc would push that one out of the sets; the tuple means it.
        FlatCase{"LowerTypeHeldByALevelArc", "2\nf g 3\nf g 2\nf g", 2,
                 {"alert: ReadYSF(), 1 duplicate arc read, 0 replaced"}, EditorFixture::kComposite}),
    [](const testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.label); });

TEST_F(EditorFixture, FlatReaderAttachesToTheViewEnteredLast) {
  testing::internal::CaptureStderr();
  YarlNode* first = GutilNewNode(base, "dup", kFunction, 0, 0);
  YarlNode* second = GutilNewNode(base, "dup", kFunction, 10, 10);
  std::string path = WriteFile("flat", "call dup z\n");
  EXPECT_EQ(ReadYSF(path.c_str()), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("alert: ReadYSF(), 2 nodes already in window\n"), std::string::npos) << err;
  EXPECT_NE(err.find("alert: ReadYSF(), only 1 distinct names!\n"), std::string::npos) << err;
  GraphNode* z = Named("z");
  ASSERT_NE(z, nullptr);
  // The views are walked in address order; the later one wins.
  YarlNode* last = std::less<YarlNode*>()(first, second) ? second : first;
  EXPECT_NE(last->GetNode()->FindArc(z, 1), nullptr);
}

TEST_F(EditorFixture, ResetFreesEverythingOnce) {
  std::string path = WriteFile("ysf", kGraph);
  testing::internal::CaptureStderr();
  LoadYSF(path.c_str());
  LoadYSF(path.c_str());
  base->Rebuild();
  YarlNode* extra = GutilNewNode(base, "extra", kFunction, 5, 5);
  state->SelectNode(Named("mod"));
  state->FilterNode(extra);
  // An arc the registry refused and a node only the name registry holds.
  GraphNode* f = state->NodeById(1200);
  GraphArc* stray = TestArcPastTheRules(f, root, kRef);
  f->AddArc(stray);
  root->AddArc(stray);
  GraphArc* clipArc = GutilCreate_arc(GetClipNode(), f, kLevel);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(clipArc, nullptr);
  testing::internal::CaptureStderr();
  state->Reset();
  testing::internal::GetCapturedStderr();
  // The base window no longer names the Root that went.
  EXPECT_EQ(base->RootCount(), 0);
  EXPECT_EQ(state->SelectedCount(), 0);
  EXPECT_EQ(state->FilteredCount(), 0);
  EXPECT_EQ(base->YarlNodeCount(), 0);
  EXPECT_EQ(GetClipNode()->NumArcsAllTypes(2), 0);
  // Tear-down checks the instance counts.
}

// Node types in a structured file: what the file states (a type tuple, or a type name in
// a token) stands over an arc's default end types, silently; a clash line comes exactly
// when a type above 0 gives way to another; Root keeps its type whatever arcs enter it.
struct TypeCase {
  const char* label;
  const char* text;  // after Root's type tuple
  std::vector<std::pair<const char*, int>> types;
  std::vector<std::string> clashes;
};

class NodeTypes : public EditorFixture, public testing::WithParamInterface<TypeCase> {};

TEST_P(NodeTypes, StatedTypesStandOverArcDefaults) {
  const TypeCase& c = GetParam();
  std::string path = WriteFile("ysf", std::string("n!type \"1!Root\" Unknown\n") + c.text);
  testing::internal::CaptureStderr();
  LoadYSF(path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  for (const auto& [name, type] : c.types) {
    ASSERT_NE(Named(name), nullptr) << name;
    EXPECT_EQ(Named(name)->GetType(), type) << name << "\n" << err;
  }
  std::string expected;
  for (const std::string& line : c.clashes) expected += "yarledit error: " + line + "\n";
  std::string errors;
  for (std::size_t at = 0, end; at < err.size(); at = end + 1) {
    end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    if (err.compare(at, 16, "yarledit error: ") == 0) errors += err.substr(at, end + 1 - at);
  }
  EXPECT_EQ(errors, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NodeTypes,
    testing::Values(
        TypeCase{"TypeTupleBeforeTheArc",
                 "a!level 1!8001 \"201!m\"\na!level 1!8002 \"202!f\"\nn!type \"201!m\" \"Module\"\n"
                 "n!type \"202!f\" \"Function\"\na!call 202!8003 \"201!m\"\n",
                 {{"m", EditorFixture::kModule}, {"f", EditorFixture::kFunction}},
                 {}},
        TypeCase{"TypeTupleAfterTheArc",
                 "a!level 1!10 \"3!a\"\na!call 3!11 \"4!b\"\nn!type \"4!b\" Variable\n",
                 {{"a", EditorFixture::kFunction}, {"b", EditorFixture::kVariable}},
                 {}},
        TypeCase{"StatedUnknownStays", "n!type \"3!a\" Unknown\na!call 3!11 \"4!b\"\n",
                 {{"a", EditorFixture::kUnknown}, {"b", EditorFixture::kFunction}},
                 {}},
        TypeCase{"TypeNameInTheToken",
                 "a!call 3!11 \"Module!4!b\"\na!ref 4!12 \"5!c\"\na!call 6!13 \"4!b\"\n",
                 {{"b", EditorFixture::kModule}},
                 {}},
        TypeCase{"LaterStatedTypeWinsWithAClash",
                 "n!type \"3!a\" Module\na!call 3!11 \"4!b\"\nn!type \"3!a\" Variable\n",
                 {{"a", EditorFixture::kVariable}},
                 {"nodetype clash (Variable vs old Module) for a, resetting"}},
        TypeCase{"TwoDefaultsClash", "a!ref 3!5 \"4!b\"\na!call 4!6 \"5!c\"\n",
                 {{"b", EditorFixture::kFunction}},
                 {"nodetype clash (Function vs old Variable) for b, resetting"}},
        TypeCase{"RootIsNeverRetypedByAnArc", "a!level 1!4 \"3!a\"\na!call 3!5 \"1!Root\"\na!ref 1!6 \"4!v\"\n",
                 {{"Root", EditorFixture::kUnknown}, {"a", EditorFixture::kFunction}},
                 {}}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.label); });

// A domain may declare the names of a contributor list, and a file may write a list after
// its arc. Each name is read once: no list is computed while the file is still read, so
// none meets the file's tuples, and the list after the load is the one computed.
TEST_F(EditorFixture, ContributorTuplesAfterTheirArcAreNoDuplicates) {
  const char* domainDir = ConfigGet("YARLINIT");
  ASSERT_NE(domainDir, nullptr);
  {
    std::ofstream attrs(std::string(domainDir) + "/d/Yarlattr", std::ios::app);
    attrs << "attr Arc NumContribs\nattr Arc C0\nattr Arc C1\nattr Arc C2\n";
  }
  YinitGetDomain()->ReadAttrInfo();
  std::string path = WriteFile("contribs.ysf",
                               "n!type \"1!Root\" Unknown\n"
                               "a!level 1!500 \"10!S\"\na!level 1!501 \"20!P\"\n"
                               "a!level 10!502 \"11!a\"\na!level 20!503 \"21!b\"\n"
                               "a!level 20!504 \"22!c\"\n"
                               "a!call 11!601 \"21!b\"\na!call 11!602 \"22!c\"\n"
                               "a!composite 10!700 \"20!P\"\n"
                               "a!NumContribs 700 \"3\"\na!C0 700 \"601\"\na!C1 700 \"602\"\na!C2 700 \"999\"\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(LoadYSF(path.c_str()), 5);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  GraphArc* composite = state->ArcById(700);
  ASSERT_NE(composite, nullptr);
  ASSERT_EQ(composite->GetNumContribs(), 2);
  // One leaf's arcs go in set order, which is by address.
  std::set<int> contributors{composite->GetContrib(0), composite->GetContrib(1)};
  EXPECT_EQ(contributors, (std::set<int>{601, 602}));
  EXPECT_EQ(ModelConsistencyFault(), "");
}

// An arc whose file id another arc holds gets a fresh id; the attribute tuples of the
// file that name that id go to the arc this load made for it, not to the other arc.
TEST_F(EditorFixture, AttributesOfARenumberedArcReachTheArcOfTheirFile) {
  std::string a = WriteFile("a.ysf",
                            "n!type \"1!Root\" Unknown\na!level 1!500 \"10!a1\"\n"
                            "a!level 1!501 \"11!a2\"\na!call 10!502 \"11!a2\"\n"
                            "a!weight 502 \"from-file-A\"\n");
  std::string b = WriteFile("b.ysf",
                            "n!type \"1!Root\" Unknown\na!level 1!600 \"20!b1\"\n"
                            "a!level 1!601 \"21!b2\"\na!call 20!502 \"21!b2\"\n"
                            "a!weight 502 \"from-file-B\"\na!loc 502 \"b-loc\"\n"
                            "a!call 21!502 \"20!b1\"\na!weight 502 \"second\"\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(LoadYSF(a.c_str()), 2);
  ASSERT_EQ(LoadYSF(b.c_str()), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("alert: 2 ids of the file already in use, given fresh ones\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("Duplicate attribute"), std::string::npos) << err;
  GraphArc* fromA = state->ArcById(502);
  ASSERT_NE(fromA, nullptr);
  EXPECT_STREQ(fromA->GetSource()->GetLabel(), "a1");
  EXPECT_STREQ(fromA->GetAttr("weight"), "from-file-A");
  EXPECT_EQ(fromA->GetAttr("loc"), nullptr);
  GraphArc* first = Named("b1")->FindArc(Named("b2"), 1);
  GraphArc* second = Named("b2")->FindArc(Named("b1"), 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->GetId(), 502);
  EXPECT_STREQ(first->GetAttr("weight"), "from-file-B");
  EXPECT_STREQ(first->GetAttr("loc"), "b-loc");
  // The file's second arc of that id is the one the later tuple means.
  EXPECT_STREQ(second->GetAttr("weight"), "second");
}

// Arc sets hold one arc per type and pair of ends. A tuple that repeats an arc, in one
// file or over a load into a graph that has it (a self-arc of Root), means that arc: no
// second arc is made, and the attribute tuples of its id reach the arc kept.
TEST_F(EditorFixture, ARepeatedArcIsTheArcAlreadyThere) {
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\na!level 1!500 \"10!a\"\n"
                               "a!call 10!502 \"10!a\"\na!call 10!503 \"10!a\"\n"
                               "a!weight 503 \"w\"\na!call 1!504 \"1!Root\"\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(LoadYSF(path.c_str()), 1);
  ASSERT_EQ(LoadYSF(path.c_str()), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ModelConsistencyFault(), "");
  EXPECT_EQ(state->ArcCount(), 5);
  GraphArc* kept = state->ArcById(502);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(state->ArcById(503), nullptr);
  EXPECT_STREQ(kept->GetAttr("weight"), "w");
}

// Ids at the top of the 32-bit range: the object is kept with a fresh id and one alert,
// tuples naming it through the file's ids still find it, and no new id is ever one that
// a live node or arc holds, nor outside the range.
TEST_F(EditorFixture, TheLargestIdLeavesTheCounterRoom) {
  // Nodes made before the load hold the first ids after the start value.
  testing::internal::CaptureStderr();
  std::vector<GraphNode*> early;
  for (int i = 0; i < 3; ++i) early.push_back(GutilCreateNode(root, "early", kModule));
  testing::internal::GetCapturedStderr();
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\n"
                               "a!level 1!4 \"2147483646!top\"\n"
                               "a!level 1!5 \"2147483647!big\"\n"
                               "a!level 1!6 \"100!a\"\n"
                               "a!level 1!7 \"101!b\"\n"
                               "a!level 1!8 \"103!c\"\n"
                               "a!level 1!4294967298 \"4294967296!huge\"\n"
                               "n!file \"2147483647!big\" \"big.c\"\n"
                               "a!call 2147483647!2147483647 \"100!a\"\n"
                               "a!weight 2147483647 \"9\"\n"
                               "n!id \"101!b\" \"2147483647\"\n"
                               "n!id \"103!c\" \"100\"\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(LoadYSF(path.c_str()), 6);
  std::string err = testing::internal::GetCapturedStderr();
  // Alerts name an id as the file writes it, not as far as an int holds it.
  EXPECT_EQ(err,
            "yarledit alert: id 2147483647 of the file is out of range, given a fresh one\n"
            "yarledit alert: id 4294967296 of the file is out of range, given a fresh one\n"
            "yarledit alert: id 4294967298 of the file is out of range, given a fresh one\n"
            "yarledit alert: id 2147483647 of the file is out of range, given a fresh one\n"
            "yarledit alert: id 2147483647 of the file is out of range, given a fresh one\n"
            "yarledit alert: 1 id of the file already in use, given fresh ones\n");
  GraphNode* big = Named("big");
  ASSERT_NE(big, nullptr);
  EXPECT_LT(big->GetId(), 2147483647);
  EXPECT_EQ(state->NodeById(big->GetId()), big);
  EXPECT_STREQ(big->GetAttr("file"), "big.c");
  GraphArc* call = big->FindArc(Named("a"), 1);
  ASSERT_NE(call, nullptr);
  EXPECT_STREQ(call->GetAttr("weight"), "9");
  EXPECT_EQ(Named("b")->GetId(), 101);
  EXPECT_EQ(Named("c")->GetId(), 103);
  EXPECT_EQ(Named("top")->GetId(), 2147483646);
  // The counter reached the top during the load and started again from below.
  testing::internal::CaptureStderr();
  std::vector<GraphNode*> made;
  for (int i = 0; i < 5; ++i) made.push_back(GutilCreateNode(root, "new", kModule));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (GraphNode* n : made) {
    EXPECT_GT(n->GetId(), EditorState::kIdStart);
    EXPECT_EQ(state->NodeById(n->GetId()), n);
  }
  for (const char* name : {"a", "b", "c", "big", "top"}) EXPECT_EQ(state->NodeById(Named(name)->GetId()), Named(name));
  for (GraphNode* n : early) EXPECT_EQ(state->NodeById(n->GetId()), n);
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it))
    EXPECT_NE(n->GetId(), GetClipNode()->GetId());
}

// An id that a file gives is read whole and taken only inside the range, when no other
// node holds it; otherwise the node keeps its own id and the alert says why. Nothing a
// value wraps or saturates to is ever taken, Root's id least of all.
TEST_F(EditorFixture, IdAttributesOutsideTheRangeOrHeldAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"-4294967295", "alert: id -4294967295 of the file is out of range, given a fresh one"},
      {"-2147483649", "alert: id -2147483649 of the file is out of range, given a fresh one"},
      {"4294967297", "alert: id 4294967297 of the file is out of range, given a fresh one"},
      {"2147483647", "alert: id 2147483647 of the file is out of range, given a fresh one"},
      {"-7", "alert: id -7 of the file is out of range, given a fresh one"},
      {"0", "alert: id of 0 for node \"p\""},
      {"1", "alert: 1 id of the file already in use, given fresh ones"}};
  for (const auto& [value, alert] : cases) {
    std::string path = WriteFile("ysf", std::string("n!type \"1!Root\" Unknown\n"
                                                    "a!level 1!500 \"100!p\"\n"
                                                    "n!id \"100!p\" \"") + value + "\"\n");
    testing::internal::CaptureStderr();
    ASSERT_EQ(LoadYSF(path.c_str()), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(alert) + "\n"), std::string::npos) << value << "\n" << err;
    GraphNode* p = Named("p");
    ASSERT_NE(p, nullptr) << value;
    EXPECT_EQ(p->GetId(), 100) << value;
    EXPECT_EQ(state->NodeById(1), root) << value;
    EXPECT_EQ(ModelConsistencyFault(), "") << value;
    testing::internal::CaptureStderr();
    state->Reset();
    testing::internal::GetCapturedStderr();
    root = EnsureRootNode();
    base->SetRootNode(root);
  }
}

// Two nodes given id 0 would share one registry slot: each keeps its own id, its type,
// its attributes and its arcs.
TEST_F(EditorFixture, IdZeroForTwoNodesKeepsBoth) {
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\n"
                               "a!level 1!500 \"100!p\"\na!level 1!501 \"101!q\"\n"
                               "a!call 100!502 \"101!q\"\n"
                               "n!id \"100!p\" \"0\"\nn!id \"101!q\" \"0\"\n"
                               "n!type \"100!p\" Function\nn!file \"101!q\" \"q.c\"\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(LoadYSF(path.c_str()), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("id of 0 for node \"q\""), std::string::npos) << err;
  EXPECT_EQ(ModelConsistencyFault(), "");
  EXPECT_EQ(state->NodeById(0), nullptr);
  ASSERT_EQ(state->NodeById(100), Named("p"));
  ASSERT_EQ(state->NodeById(101), Named("q"));
  EXPECT_EQ(Named("p")->GetType(), kFunction);
  EXPECT_STREQ(Named("q")->GetAttr("file"), "q.c");
  EXPECT_NE(Named("p")->FindArc(Named("q"), 1), nullptr);
}

// What the editor writes reads back with the same ids: a node made after a load whose
// last id is the largest gets an id that the next load takes as it stands.
TEST_F(EditorFixture, IdsTheCounterHandsOutReadBack) {
  std::string path = WriteFile("ysf", "n!type \"1!Root\" Unknown\na!level 1!2147483646 \"100!top\"\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(LoadYSF(path.c_str()), 1);
  GraphNode* made = GutilCreateNode(root, "made", kModule);
  int id = made->GetId();
  EXPECT_TRUE(EditorState::IdInRange(id)) << id;
  ASSERT_EQ(SaveYSF(path.c_str(), base), 0);
  state->Reset();
  root = EnsureRootNode();
  base->SetRootNode(root);
  ASSERT_EQ(LoadYSF(path.c_str()), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("fresh"), std::string::npos) << err;
  ASSERT_NE(Named("made"), nullptr);
  EXPECT_EQ(Named("made")->GetId(), id);
  EXPECT_EQ(Named("top")->FindArc(root, 2)->GetId(), 2147483646);
}

// Attribute tuples of the arc met twice reach the arc that stands for both.
TEST_F(EditorFixture, AttributesOfAnArcMetTwiceReachTheFirst) {
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\na!level 1!5 \"3!a\"\n"
                               "a!call 3!7 \"3!a\"\na!call 3!8 \"3!a\"\na!weight 8 \"2\"\n");
  testing::internal::CaptureStderr();
  LoadYSF(path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  GraphArc* call = state->ArcById(7);
  ASSERT_NE(call, nullptr) << err;
  EXPECT_STREQ(call->GetAttr("weight"), "2");
  EXPECT_EQ(state->ArcById(8), nullptr);
}

// A load adds no arc: the parts that nothing reaches from Root along any arc stay as
// the file holds them, outside Root's tree, and one alert counts their nodes. f, which a
// call reaches, is not among them.
TEST_F(EditorFixture, PartsNothingReachesStayAsTheFileHoldsThem) {
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\na!level 1!500 \"10!s\"\n"
                               "a!call 10!501 \"11!f\"\na!level 11!502 \"12!g\"\n"
                               "n!type \"13!lone\" Function\nn!type \"14!x\" Module\n"
                               "a!level 14!503 \"15!y\"\na!level 15!504 \"14!x\"\n"
                               "n!type \"16!kid\" Function\nn!type \"17!mom\" Module\n"
                               "a!level 17!505 \"16!kid\"\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(path.c_str()), 8);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "yarledit alert: 5 nodes of the file that nothing reaches from Root, kept outside Root's tree\n");
  EXPECT_EQ(ModelConsistencyFault(), "") << err;
  EXPECT_EQ(state->ArcCount(), 6);
  std::set<std::string> below;
  AvlIter it = nullptr;
  for (GraphArc* a = root->FirstAdj(it, 3); a != nullptr; a = root->NextAdj(it, 3))
    below.insert(a->GetDestination()->GetLabel());
  EXPECT_EQ(below, (std::set<std::string>{"s"}));
  for (const char* name : {"f", "lone", "mom"}) EXPECT_EQ(Named(name)->NumArcs(kLevel, 0), 0) << name;
  EXPECT_EQ(Named("kid")->NumArcs(kLevel, 0), 1);
}

// A file that renames Root would be read back flat once saved: Root keeps its name, the
// error says so, and other nodes are still renamed. The domain declares "name" a node
// attribute for this test.
TEST_F(EditorFixture, RootKeepsItsNameInALoadedFile) {
  std::string fixtureDomains = ConfigGet("YARLINIT");
  TempDir domains;
  for (const char* file : {"Yarlnode", "Yarlarc", "Yarlattr", "Yarlcolor"}) {
    std::ifstream in(fixtureDomains + "/d/" + file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    domains.Write(std::string("d/") + file, text + (std::strcmp(file, "Yarlattr") == 0 ? "attr Node name\n" : ""));
  }
  struct DomainBack {
    std::string dir;
    ~DomainBack() {
      ConfigSet("YARLINIT", dir.c_str());
      testing::internal::CaptureStderr();
      YinitSetDomain("d");
      testing::internal::GetCapturedStderr();
    }
  } back{fixtureDomains};
  ConfigSet("YARLINIT", domains.path().c_str());
  testing::internal::CaptureStderr();
  YinitSetDomain("d");
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(YinitGetDomain()->IsNodeAttr("name"));
  std::string path = WriteFile("ysf",
                               "n!type \"1!Root\" Unknown\nn!name \"1!Root\" \"Main\"\n"
                               "a!level 1!5 \"3!a\"\nn!name \"3!a\" \"b\"\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(path.c_str()), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("The node Root may not be renamed"), std::string::npos) << err;
  EXPECT_STREQ(root->GetLabel(), "Root");
  EXPECT_EQ(state->NodeByName("Root"), root);
  EXPECT_EQ(state->NodeByName("Main"), nullptr);
  GraphNode* a = state->NodeById(3);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->GetLabel(), "b");
}

}  // namespace

namespace {

class EndlessToken : public EditorFixture {
 protected:
  // A file of the given text and then one token of NUL bytes, tens of megabytes long but
  // sparse: it costs nothing on disk.
  std::string WithEndlessToken(const std::string& name, const std::string& text) {
    std::string path = WriteFile(name, text);
    EXPECT_EQ(truncate(path.c_str(), off_t{64} << 20), 0);
    return path;
  }
};

// A token past the bound ends either reader at the line it began on; what was read
// before it stays, and the model is sound.
TEST_F(EndlessToken, EndsEitherLoadAtItsLineKeepingWhatWasRead) {
  std::string structured = WithEndlessToken("s.ysf",
                                            "n!type\t\"1!Root\"\t\"Unknown\"\n"
                                            "a!level\t1!100\t\"101!a\"\n"
                                            "n!type\t\"101!a\"\t\"Module\"\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadYSF(structured.c_str()), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error: token on line 4 runs past 8388608 bytes: the reading ends there\n"), std::string::npos)
      << err;
  EXPECT_EQ(err.find("parse error"), std::string::npos) << err;
  ASSERT_NE(Named("a"), nullptr);
  EXPECT_EQ(Named("a")->GetType(), kModule);
  EXPECT_EQ(ModelConsistencyFault(), "");

  std::string flat = WithEndlessToken("f.ysf", "type f Function\ncall f\tg\n\n\"x y\" ");
  WindowSetActive(base);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadYSF(flat.c_str()), 2);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error: token on line 4 runs past 8388608 bytes: the reading ends there\n"), std::string::npos)
      << err;
  ASSERT_NE(Named("f"), nullptr);
  ASSERT_NE(Named("g"), nullptr);
  EXPECT_NE(Named("f")->FindArc(Named("g"), 1), nullptr);
  EXPECT_EQ(ModelConsistencyFault(), "");
}

}  // namespace
