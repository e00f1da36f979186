/*
 * Reads and sets the editor's numbered parameters and domain type data for Tcl commands.
 * ParamCommand dispatches on argv[1]. Op 18 goes to ParamGetOp, which writes a number or text into
 * a fixed buffer that becomes the result. Ops 50 to 54 go to ParamFilterOp for the arc type filter
 * set. Any other op goes to ParamSetOp with argv[2], or 1, as the value. The attribute walks keep
 * their position in file-level counters between calls, so op 27 or 30 must start a walk before 28
 * or 31 can continue it.
 */
#include "ParamCommands.h"

#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CharType.h"
#include "CommandOps.h"
#include "Config.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "Gutil.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NumText.h"
#include "YarlDomain.h"
#include "YarlWindow.h"
#include "WindowRebuild.h"
#include "YclCommands.h"

namespace {

// The op that ParamCommand routes to ParamGetOp; in ParamSetOp the same number only answers 0.
const int kGetOp = 18;
// Size of the get buffer; ParamCommand refuses an input word of this length or more.
const int kBufferLength = 128;

// Position of the last attribute name answered by the get operations 27/28 and 30/31;
// -1 before the first. A position, not a tree iterator, so a domain replaced between
// the calls cannot leave it dangling.
int nodeAttrAt = -1;
int arcAttrAt = -1;

// Walks from the first attribute, taking index steps, so each call costs O(index) and a whole walk
// of n names costs O(n²). Gives null when there is no domain, the index is negative or the index
// is past the end.
const char* AttrAt(bool nodes, int index) {
  YarlDomain* domain = YinitGetDomain();
  if (domain == nullptr || index < 0) return nullptr;
  AvlIter it = nullptr;
  const char* name = nodes ? domain->FirstNodeAttr(it) : domain->FirstArcAttr(it);
  for (int i = 0; name != nullptr && i < index; ++i)
    name = nodes ? YarlDomain::NextNodeAttr(it) : YarlDomain::NextArcAttr(it);
  AvlSet::EndIteration(it);
  return name;
}

// When first is set, the position resets to 0. Otherwise it advances only during a walk, so after
// the end (-1) calls keep giving null until the next first call. With names a and b: first gives a
// at 0, next gives b at 1, and the next gives null and sets -1.
const char* NextAttr(bool nodes, bool first) {
  int& at = nodes ? nodeAttrAt : arcAttrAt;
  if (first) {
    at = 0;
  } else if (at >= 0) {
    ++at;
  }
  const char* name = AttrAt(nodes, at);
  if (name == nullptr) at = -1;
  return name;
}

int NumArcTypes() {
  YarlDomain* domain = YinitGetDomain();
  return domain != nullptr ? domain->NumArcTypes() : 0;
}

// A type named by the name word that the domain has; -1 after a posted error.
int KnownArcType(const char* name) {
  YarlDomain* domain = YinitGetDomain();
  int type = domain != nullptr ? domain->ArcType(name) : -1;
  // The upper bound also refuses a number the domain maps past its own count.
  if (type < 0 || type >= NumArcTypes()) {
    YarlError(YARL_ERROR, "Unknown arc type %s", name);
    return -1;
  }
  return type;
}

// A type name the files could not carry back as the same type is refused with a posted
// error, before the domain is asked; so is a name in use for a new or a renamed type,
// which would take the first one's nodes or arcs in the next load of a saved graph.
bool TypeNamePosted(YarlDomain* domain, const char* name, bool arc) {
  const char* kind = arc ? "arctype" : "nodetype";
  // NameFault gives a reason text for a refused name, or null. The "%.60s" format limits the
  // echoed name to 60 characters.
  if (const char* fault = domain->NameFault(name, arc)) {
    YarlError(YARL_ERROR, "%s name \"%.60s\" %s: refused", kind, name != nullptr ? name : "", fault);
    return true;
  }
  if ((arc ? domain->ArcType(name) : domain->NodeType(name)) >= 0) {
    YarlError(YARL_ERROR, "%s name \"%s\" is in use: refused", kind, name);
    return true;
  }
  return false;
}

// Creates a node or arc type after the name checks. Returns -1 when there is no domain or the name
// is refused. A negative answer from the domain is reported as the type field being full, with its
// capacity of kMaxType + 1.
int NewTypeNamed(YarlDomain* domain, const char* name, bool arc) {
  if (domain == nullptr || TypeNamePosted(domain, name, arc)) return -1;
  int type = arc ? domain->NewArcType(name) : domain->NewNodeType(name);
  if (type < 0) {
    if (arc)
      YarlError(YARL_ERROR, "No more arc types: an arc's type holds %d", GraphArc::kMaxType + 1);
    else
      YarlError(YARL_ERROR, "No more node types: a node's type holds %d", GraphNode::kMaxType + 1);
  }
  return type;
}

// Like KnownArcType but over node types; the domain check comes before the count is read.
int KnownNodeType(const char* name) {
  YarlDomain* domain = YinitGetDomain();
  int type = domain != nullptr ? domain->NodeType(name) : -1;
  if (type < 0 || domain == nullptr || type >= domain->NumNodeTypes()) {
    YarlError(YARL_ERROR, "Unknown node type %s", name);
    return -1;
  }
  return type;
}

// Writes text within length, always terminated, with null written as empty. A length of 0 or less
// leaves the buffer untouched.
void CopyText(char* buffer, int length, const char* text) {
  if (length <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(length), "%s", text != nullptr ? text : "");
}

}  // namespace

// Sets the numbered parameter and returns value. The exceptions are op 13 with a bad type, which
// returns the current type; op 17, which returns the arc type; and op 18, which returns 0. Ops 5
// and 6 only log, and unknown ops do nothing.
int ParamSetOp(int op, int value) {
  EditorSetCursor(CURSOR_BUSY);
  EditorState* state = GetEditorState();
  int answer = value;
  switch (op) {
    case 0: state->SetOverviewDepth(value); break;
    case 1: state->SetProjectionDepth(value); break;
    case 2: state->SetHierarchyDepth(value); break;
    case 3: state->SetZoomPercent(value); break;
    case 4: state->SetScaleMode(value); break;
    case 5: LogAlert("Operations: Annotations are no longer supported"); break;
    case 6: LogAlert("Operations: Latex mode is no longer supported"); break;
    case 9: state->SetSpacing(value); break;
    case 10: state->SetHighThreshold(static_cast<float>(value)); break;
    case 11: state->SetLowThreshold(static_cast<float>(value)); break;
    // The stored flag is inverted: a value of 0 stores 1 and any other value stores 0. Op 14 does
    // the same.
    case 12: state->SetReportDetail(value == 0 ? 1 : 0); break;
    case 13:
      // The any-type stands; a type the domain lacks would leave every arc unmatched.
      if (value != -2 && (value < 0 || value >= NumArcTypes())) {
        YarlError(YARL_ERROR, "Invalid arc type (%d)", value);
        answer = state->GetArcType();
      } else {
        state->SetArcType(value);
      }
      break;
    case 14: state->SetInheritView(value == 0 ? 1 : 0); break;
    // Values other than 0 and 1 fold to 2, so 7 stores 2.
    case 15: state->SetMoveConstraint(value == 0 ? 0 : value == 1 ? 1 : 2); break;
    case 17: answer = state->GetArcType(); break;
    case 18: answer = 0; break;
    case 48: state->SetAllViews(value != 0 ? 1 : 0); break;
    default: break;
  }
  EditorSetCursor(CURSOR_NORMAL);
  return answer;
}

// The buffer carries the input word in and the answer out. The word is copied to name first
// because the answer overwrites the buffer. Text answers go through answerText and numbers through
// number, and 1 is returned on every path. Op 24 with five arc types writes "5".
int ParamGetOp(int op, char* buffer, int length, const char* second) {
  EditorState* state = GetEditorState();
  YarlDomain* domain = YinitGetDomain();
  char name[kBufferLength];
  CopyText(name, sizeof name, buffer);
  bool isText = false;
  const char* text = nullptr;
  int number = 0;
  // Marks the answer as text; a null text is later written as empty by CopyText.
  auto answerText = [&](const char* t) {
    isText = true;
    text = t;
  };
  switch (op) {
    case 0: number = state->GetOverviewDepth(); break;
    case 1: number = state->GetProjectionDepth(); break;
    case 2: number = state->GetHierarchyDepth(); break;
    case 3: number = state->GetZoomPercent(); break;
    case 4: number = state->GetScaleMode(); break;
    case 5: number = state->GetAnnotations(); break;
    case 6: LogAlert("Operations: Latex mode is no longer supported"); break;
    case 7: number = state->GetParam7(); break;
    case 9: number = state->GetSpacing(); break;
    case 10: number = TruncToInt(state->GetHighThreshold()); break;
    case 11: number = TruncToInt(state->GetLowThreshold()); break;
    case 12: number = state->GetReportDetail(); break;
    case 13: number = state->GetArcType(); break;
    case 14: number = state->GetInheritView(); break;
    case 15: number = state->GetMoveConstraint(); break;
    case 16: number = state->GetParam16(); break;
    case 19: number = domain != nullptr ? domain->NodeType(name) : -1; break;
    case 20:
    // Ops 20 and 33 both give the node type name for the number read from the buffer.
    case 33: answerText(domain != nullptr ? domain->NodeTypeName(NumAtoi(name)) : nullptr); break;
    case 21: number = domain != nullptr ? domain->ArcType(name) : -1; break;
    case 22: answerText(domain != nullptr ? domain->ArcTypeName(NumAtoi(name)) : nullptr); break;
    case 23: number = domain != nullptr ? domain->NumNodeTypes() : 0; break;
    case 24: number = NumArcTypes(); break;
    case 25: number = NewTypeNamed(domain, name, false); break;
    case 26: number = NewTypeNamed(domain, name, true); break;
    case 27: answerText(NextAttr(true, true)); break;
    case 28: answerText(NextAttr(true, false)); break;
    case 29: number = domain != nullptr ? domain->NumNodeAttrs() : 0; break;
    case 30: answerText(NextAttr(false, true)); break;
    case 31: answerText(NextAttr(false, false)); break;
    case 32: number = domain != nullptr ? domain->NumArcAttrs() : 0; break;
    case 34: answerText(ConfigGet("YARLDOMAIN")); break;
    case 35:
      // Renames the node type named in the buffer to second, unless the new name is refused. The
      // answer is empty either way.
      if (name[0] != '\0' && second != nullptr && domain != nullptr && !TypeNamePosted(domain, second, false))
        domain->ChangeNodeTypeName(name, second);
      answerText("");
      break;
    case 36:
      // Arc renames answer with the domain's number, or -1 when the name is refused. Missing words
      // or no domain give an empty answer.
      if (name[0] != '\0' && second != nullptr && domain != nullptr)
        number = TypeNamePosted(domain, second, true) ? -1 : domain->ChangeArcTypeName(name, second);
      else
        answerText("");
      break;
    case 40:
    case 41: {
      answerText("");
      int type = KnownArcType(name);
      if (type < 0) break;
      std::string reason;
      // The level type is read before the change so that a change can be detected and the windows
      // rebuilt.
      int level = state->GetLevelType();
      // Op 40 passes the type first and -1 second, op 41 the reverse. On failure, GutilSetArcRoles
      // fills reason.
      if (!GutilSetArcRoles(op == 40 ? type : -1, op == 41 ? type : -1, false, &reason)) {
        YarlError(YARL_ERROR, "%s", reason.c_str());
      } else if (level != state->GetLevelType()) {
        // The windows show the hierarchy of the level arcs.
        WindowRebuildAll();
      }
      break;
    }
    case 42: {
      answerText("");
      int type = KnownNodeType(name);
      if (type >= 0) state->SetCollapseType(type);
      break;
    }
    case 45: number = state->GetLevelType(); break;
    case 46: number = state->GetCompositeType(); break;
    case 47: number = state->GetCollapseType(); break;
    case 48: number = state->GetAllViews(); break;
    case 49: number = GetRootNode() != nullptr ? GetRootNode()->GetId() : -1; break;
    default:
      // An unknown op posts the error and answers with empty text.
      YarlError(YARL_ERROR, "Invalid operation (%d)", op);
      answerText("");
      break;
  }
  if (isText) {
    CopyText(buffer, length, text);
  } else if (length > 0) {
    std::snprintf(buffer, static_cast<size_t>(length), "%d", number);
  }
  return 1;
}

// Handles the arc type filter set with at most one extra word. Op 50 appends each name in the set
// followed by a space, 51 resets the set, 52 resets it and adds each name from a Tcl list, and 53
// and 54 add or remove one name. Returns 0 only for a wrong word count or an unreadable list.
int ParamFilterOp(int argc, const char** argv, CharType* result) {
  if (argc < 2 || argc > 3) {
    YarlError(YARL_ERROR, "Invalid parameter for operation %s", argv[0]);
    return 0;
  }
  EditorState* state = GetEditorState();
  const char* word = argc > 2 ? argv[2] : nullptr;
  switch (NumAtoi(argv[1])) {
    case 50: {
      YarlDomain* domain = YinitGetDomain();
      int n = NumArcTypes();
      // The loop stops at the smaller of the domain's count and the set's size, so no bit past
      // either is read.
      for (int t = 0; t < n && t < state->GetArcTypeSet().Size(); ++t) {
        if (!state->GetArcTypeSet().GetBit(t)) continue;
        const char* name = domain->ArcTypeName(t);
        result->Append(name != nullptr ? name : "");
        result->Append(" ");
      }
      break;
    }
    case 51: state->ResetArcTypeSet(); break;
    case 52: {
      // The reset comes before the word check, so op 52 with no word leaves the set reset.
      state->ResetArcTypeSet();
      if (word == nullptr) break;
      int count = 0;
      const char** names = nullptr;
      // No interpreter: its own message would come before the command's texts.
      if (Tcl_SplitList(nullptr, word, &count, &names) != TCL_OK) {
        YarlError(YARL_ERROR, "Invalid arc type set specification");
        return 0;
      }
      for (int i = 0; i < count; ++i) state->SetArcTypeNameInSet(names[i], 1);
      Tcl_Free(reinterpret_cast<char*>(names));
      break;
    }
    case 53: state->SetArcTypeNameInSet(word, 1); break;
    case 54: state->SetArcTypeNameInSet(word, 0); break;
    default: break;
  }
  return 1;
}

// Tcl entry whose answers are appended to result as decimal text. With no op word, it sets
// parameter 13, the arc type, to 1 and answers ParamSetOp's result.
int ParamCommand(int argc, const char** argv, CharType* result) {
  char number[32];
  auto answer = [&](int value) {
    std::snprintf(number, sizeof number, "%d", value);
    result->Append(number);
    return 1;
  };
  if (argc <= 1) return answer(ParamSetOp(13, 1));
  int op = NumAtoi(argv[1]);
  if (op == kGetOp) {
    // The get op takes 3 to 5 words: op, get code, an optional input word and an optional second
    // word used by the renames.
    if (argc < 3 || argc > 5) {
      wrong_args(argc);
      return 0;
    }
    char buffer[kBufferLength] = "";
    if (argc > 3) {
      // A word of kBufferLength characters or more is refused rather than cut, so a name is never
      // read truncated.
      if (std::strlen(argv[3]) >= sizeof buffer) {
        YarlError(YARL_ERROR, "Argument string %-20.20s... is too long", argv[3]);
        return 0;
      }
      std::snprintf(buffer, sizeof buffer, "%s", argv[3]);
    }
    ParamGetOp(NumAtoi(argv[2]), buffer, kBufferLength, argc > 4 ? argv[4] : nullptr);
    result->Append(buffer);
    return 1;
  }
  if (op >= 50 && op <= 54) {
    if (ParamFilterOp(argc, argv, result)) return 1;
    YarlError(YARL_ERROR, "Parameter operation failed");
    return 0;
  }
  // An op with no value word is set to 1. With one word, op 13 reads "any" as the any-type -2 and
  // other words as numbers. Four or more words fall through to wrong_args.
  if (argc == 2) return answer(ParamSetOp(op, 1));
  if (argc == 3)
    return answer(ParamSetOp(op, op == 13 && std::strcmp(argv[2], "any") == 0
                                     ? -2
                                     : NumAtoi(argv[2])));
  wrong_args(argc);
  return 0;
}
