/*
 * Registers the editor's Tcl commands and the adapters that turn each command's words into a call
 * on a replaceable table of operations. Most adapters check the word count, read numbers with
 * NumAtoi and default any missing word to 0 or empty text. They then call through ops, append the
 * numeric answer or the operation's own text to the interpreter result, and return the status of
 * any posted error. Each command is registered with a declaration of what it may do while a
 * posting waits. YclOps gives callers the live table to swap entries, and ResetYclOps restores the
 * defaults.
 */
#include "YclCommands.h"

#include <tcl.h>

#include <cstdio>
#include <cstdlib>

#include "CanvasEvents.h"
#include "CharType.h"
#include "Collapse.h"
#include "CommandScope.h"
#include "CommandOps.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "NumText.h"
#include "Startup.h"
#include "TestCommands.h"
#include "YarlDomain.h"
#include "YarlWindow.h"

// The process and file commands live in ProcessCommands.cpp.
int ExecFgCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int ExecBgCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int ForkCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int ExecvpCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int SleepCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv);
int UnlinkCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv);

namespace {

// Every command that answers a number formats it here first.
char numberText[32];
const char kEmpty[] = "";
const int kDefaultViewOp = 0;

YclOperations DefaultOps() {
  YclOperations ops;
  ops.select = SelectOp;
  ops.file = FileOp;
  ops.statistics = StatisticsOp;
  ops.operation = OperationOp;
  ops.server = ServerOp;
  ops.view = ViewOp;
  ops.window = WindowOp;
  ops.cursor = CursorOp;
  ops.special = SpecialOp;
  ops.quit = QuitOp;
  ops.move = MoveOp;
  ops.scale = ScaleOp;
  ops.node = NodeOp;
  ops.edit = EditOp;
  ops.event = EventOp;
  ops.filter = FilterOp;
  ops.openGeneral = open_general;
  ops.info = InfoCommand;
  ops.param = ParamCommand;
  return ops;
}

// A single table built at static initialisation; an entry replaced through YclOps takes effect on
// the next command that calls it.
YclOperations ops = DefaultOps();

int Num(const char* word) { return NumAtoi(word); }

// The number is appended even when the operation posted an error, and the status returned is the
// posted one.
int AppendNumber(Tcl_Interp* interp, int value) {
  std::snprintf(numberText, sizeof numberText, "%d", value);
  Tcl_AppendResult(interp, numberText, static_cast<char*>(nullptr));
  return YarlErrorStatus();
}

using WordsOp = int (*)(int, const char**, CharType*);

// An operation that parses its own words; its text is appended when it answers non-zero,
// or always.
int RunWords(Tcl_Interp* interp, WordsOp op, int argc, const char** argv, bool always) {
  // The result starts empty, so an operation that writes nothing appends an empty string when it
  // is appended at all.
  CharType result("");
  int value = op(argc, argv, &result);
  if ((value != 0 || always) && result.Text() != nullptr)
    Tcl_AppendResult(interp, result.Text(), static_cast<char*>(nullptr));
  return YarlErrorStatus();
}

int SelectCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  // At most three words; a missing one becomes 0 or a null text.
  if (argc > 4) return wrong_args(argc);
  int op = argc > 1 ? Num(argv[1]) : 0;
  int value = argc > 2 ? Num(argv[2]) : 0;
  const char* text = argc > 3 ? argv[3] : nullptr;
  return AppendNumber(interp, ops.select(op, value, text));
}

int MoveCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.move, argc, argv, false);
}
int EventCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.event, argc, argv, false);
}
int ScaleCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.scale, argc, argv, false);
}
int NodeCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.node, argc, argv, false);
}
int EditCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.edit, argc, argv, false);
}
int FilterCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.filter, argc, argv, true);
}
int InfoCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.info, argc, argv, false);
}
int YarlparamCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  return RunWords(interp, ops.param, argc, argv, false);
}

int FileCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc > 3) {
    YarlError(YARL_ERROR, "Wrong # of args for File Operation");
    return YarlErrorStatus();
  }
  // With no words the file operation runs as op 1 with no path; with one word the path is null.
  if (argc == 1)
    ops.file(1, nullptr);
  else
    ops.file(Num(argv[1]), argc > 2 ? argv[2] : nullptr);
  return YarlErrorStatus();
}

int StatisticsCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc > 2) return wrong_args(argc);
  // Without a word the statistics operation runs as op 3.
  ops.statistics(argc == 1 ? 3 : Num(argv[1]));
  return YarlErrorStatus();
}

int OperationCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  int op = argc > 1 ? Num(argv[1]) : 0;
  // Ops 1, 2, 13 and 14 get every word and always append their text; the others take at most a
  // text and a number, so "__operation 5 name 3" calls ops.operation(5, "name", 3).
  if (op == 1 || op == 2 || op == 13 || op == 14)
    return RunWords(interp, ops.openGeneral, argc, argv, true);
  if (argc > 4) return wrong_args(argc);
  const char* text = argc > 2 ? argv[2] : kEmpty;
  int value = argc > 3 ? Num(argv[3]) : 0;
  return AppendNumber(interp, ops.operation(op, text, value));
}

int ServerCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  // Needs one to three words: an op, then up to two texts that default to null.
  if (argc < 2 || argc > 4) return wrong_args(argc);
  ops.server(Num(argv[1]), argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr);
  return YarlErrorStatus();
}

int ViewCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc > 3) return wrong_args(argc);
  // No words run the view operation 0 with empty text.
  ops.view(argc > 1 ? Num(argv[1]) : kDefaultViewOp, argc > 2 ? argv[2] : kEmpty);
  return YarlErrorStatus();
}

int WindowCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  // Up to five words: the op, the window id and two numbers, then a text.
  if (argc > 6) return wrong_args(argc);
  int n[4] = {0, 0, 0, 0};
  // Only the first four words are read as numbers; the fifth is passed through as text.
  for (int i = 1; i < argc && i <= 4; ++i) n[i - 1] = Num(argv[i]);
  // The arc test names its two nodes by id.
  if (n[0] == 20)
    for (int i = 3; i < argc && i <= 4; ++i) n[i - 1] = EditorState::IdOfText(argv[i]);
  const char* text = argc > 5 ? argv[5] : kEmpty;
  return AppendNumber(interp, ops.window(n[0], n[1], n[2], n[3], text));
}

int EditorCmd(ClientData, Tcl_Interp*, int, const char**) {
  YarlError(YARL_ERROR, "Editor YCL commands are no longer supported");
  return YarlErrorStatus();
}

int CursorCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc > 3) return wrong_args(argc);
  int x = argc > 1 ? Num(argv[1]) : 0;
  // A single word sets both coordinates, so "__cursor 5" calls ops.cursor(5, 5); no words give (0,
  // 0).
  int y = argc > 2 ? Num(argv[2]) : x;
  ops.cursor(x, y);
  return YarlErrorStatus();
}

int QuitCmd(ClientData, Tcl_Interp*, int argc, const char**) {
  if (argc > 2) return wrong_args(argc);
  // With no word the quit operation gets 1; any word gives 0, and its value is never read.
  ops.quit(argc == 1 ? 1 : 0);
  return YarlErrorStatus();
}

int SpecialCmd(ClientData, Tcl_Interp*, int argc, const char** argv) {
  if (argc > 7) return wrong_args(argc);
  int w[6] = {0, 0, 0, 0, 0, 0};
  // Up to six numbers; each missing one stays 0.
  for (int i = 1; i < argc; ++i) w[i - 1] = Num(argv[i]);
  ops.special(w[0], w[1], w[2], w[3], w[4], w[5]);
  return YarlErrorStatus();
}

// A command's name, its Tcl procedure and the declaration RegisterCommand receives with it.
struct CommandRow {
  const char* name;
  Tcl_CmdProc* proc;
  CommandDeclaration declaration;
};

constexpr CommandAccess kReading = CommandAccess::kReading;
constexpr CommandAccess kChanging = CommandAccess::kChanging;
constexpr CommandAccess kClosing = CommandAccess::kClosing;

// What each command may do while a posting waits for its answer. Reading: queries of the
// selection, the model, the windows and the parameters that answer from what is there;
// the expose of a canvas, which draws what is there; commands that touch nothing of the
// editor. Anything else is changing, and an operation not known to read is taken as such.
const CommandRow kCommands[] = {
    {"__select", SelectCmd, {kChanging, "14,15,16,17", nullptr}},
    {"__move", MoveCmd, {kChanging, nullptr, nullptr}},
    {"__event", EventCmd, {kChanging, "expose", "destroy"}},
    {"__scale", ScaleCmd, {kChanging, nullptr, nullptr}},
    {"__node", NodeCmd, {kChanging, "0,7,8,9,99,100", nullptr}},
    {"__edit", EditCmd, {kChanging, "13,97,98,99", nullptr}},
    {"__file", FileCmd, {kChanging, nullptr, "0,2,20"}},
    {"__filter", FilterCmd, {kChanging, "9,10,11,12,13", nullptr}},
    {"__statistics", StatisticsCmd, {kChanging, nullptr, nullptr}},
    {"__operation", OperationCmd, {kChanging, nullptr, nullptr}},
    {"__server", ServerCmd, {kReading, nullptr, nullptr}},
    {"__view", ViewCmd, {kChanging, nullptr, nullptr}},
    {"__yarlparam", YarlparamCmd,
     {kChanging,
      "17,18 0,18 1,18 2,18 3,18 4,18 5,18 6,18 7,18 9,18 10,18 11,18 12,18 13,18 14,18 15,"
      "18 16,18 19,18 20,18 21,18 22,18 23,18 24,18 33,18 34,18 45,18 46,18 47,18 48,18 49,50",
      nullptr}},
    {"__window", WindowCmd, {kChanging, "6,9,10,11,12,13,14,20,21,22,25", "3"}},
    {"__editor", EditorCmd, {kReading, nullptr, nullptr}},
    {"__cursor", CursorCmd, {kChanging, nullptr, nullptr}},
    {"__info", InfoCmd,
     {kChanging, "0,1,2,3,4,5,6,11,14,17,18,19,20,21,22,23,24,27,33,34,36,44,54,56,57,61,63,70,71,99",
      nullptr}},
    {"__quit", QuitCmd, {kClosing, nullptr, nullptr}},
    {"__special", SpecialCmd, {kChanging, nullptr, nullptr}},
    // They run programs; an editor command their words name passes its own declaration.
    {"execfg", ExecFgCmd, {kReading, nullptr, nullptr}},
    {"execbg", ExecBgCmd, {kReading, nullptr, nullptr}},
    {"fork", ForkCmd, {kReading, nullptr, nullptr}},
    {"execvp", ExecvpCmd, {kChanging, nullptr, nullptr}},
    {"sleep", SleepCmd, {kReading, nullptr, nullptr}},
    {"unlink", UnlinkCmd, {kChanging, nullptr, nullptr}},
};

}  // namespace

YclOperations& YclOps() { return ops; }
void ResetYclOps() { ops = DefaultOps(); }

// Test commands are added only when the YCL_TEST environment variable is set, at any value.
void ycl_register_commands(Tcl_Interp* interp) {
  for (const CommandRow& row : kCommands) RegisterCommand(interp, row.name, row.proc, row.declaration);
  if (std::getenv("YCL_TEST") != nullptr) RegisterTestCommands(interp);
  SetPostingHook(EventEndGesture);
}

// Always reports TCL_OK; errors posted during registration are not passed back.
int Yarlcommands_Init(Tcl_Interp* interp) {
  ycl_register_commands(interp);
  return TCL_OK;
}

void InstallCommands() {
  // Registering with a null interpreter leaves the package available to be loaded into
  // interpreters later.
  Tcl_StaticPackage(nullptr, "Yarlcommands", Yarlcommands_Init, nullptr);
  SetResetCompositeArcs([] {
    // Composite arcs are reset only while a root node exists.
    if (GraphNode* root = GetRootNode()) reset_composite_arcs(root);
  });
}

// Answers the posted error status rather than a Tcl code of its own.
int wrong_args(int argc) {
  YarlError(YARL_ERROR, "Wrong number of arguments (%d)", argc);
  return YarlErrorStatus();
}

// Only an exact count passes; the error is posted but no status is returned.
bool CheckArgCount(int argc, int n) {
  if (argc == n) return true;
  YarlError(YARL_ERROR, "Wrong number of arguments (%d)", argc);
  return false;
}

void AppendInt(int value, CharType* result) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  // A space goes in only when the result already holds text: an empty result given 3 then 4
  // becomes "3 4".
  if (result->Text() != nullptr && result->Text()[0] != '\0') result->Append(" ");
  result->Append(text);
}

bool WindowByIdText(const char* text, YarlWindow** window) {
  // A null text or one that reads as 0 means the active window, and having none fails without
  // posting an error.
  int number = text == nullptr ? 0 : NumAtoi(text);
  if (number == 0) {
    *window = WindowGetActive();
    return *window != nullptr;
  }
  *window = GetEditorState()->WindowById(number);
  if (*window != nullptr) return true;
  YarlError(YARL_ERROR, "Incorrect window (%d) specified", number);
  return false;
}

bool NodeByIdText(const char* text, GraphNode** node) {
  *node = GetEditorState()->NodeById(EditorState::IdOfText(text));
  if (*node != nullptr) return true;
  YarlError(YARL_ERROR, "Node %s not found", text != nullptr ? text : "");
  return false;
}

bool RetypeArcOrSay(GraphArc* arc, int type) {
  // A refusal here returns false without posting this function's message.
  if (RefuseArcOfType(arc->GetSource(), arc->GetDestination(), type)) return false;
  // A failed retype is reported as an arc of that type already joining the same two nodes; a type
  // the domain cannot name prints as "?".
  if (WindowSetArcType(arc, type)) return true;
  YarlDomain* domain = YinitGetDomain();
  const char* name = domain != nullptr ? domain->ArcTypeName(type) : nullptr;
  YarlError(YARL_ERROR, "An arc of type %s already leads from %s to %s", name != nullptr ? name : "?",
            arc->GetSource()->GetLabel() != nullptr ? arc->GetSource()->GetLabel() : "",
            arc->GetDestination()->GetLabel() != nullptr ? arc->GetDestination()->GetLabel() : "");
  return false;
}

bool ArcByIdText(const char* text, GraphArc** arc) {
  *arc = GetEditorState()->ArcById(EditorState::IdOfText(text));
  if (*arc != nullptr) return true;
  YarlError(YARL_ERROR, "Arc %s not found", text != nullptr ? text : "");
  return false;
}
