// The information command: one value of a node, an arc, a type, a colour or the
// configuration at a time, read or set by the scripts.

#include <tcl.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ArcViewList.h"
#include "Array.h"
#include "AvlSet.h"
#include "CanvasEvents.h"
#include "CharType.h"
#include "CommandOps.h"
#include "Config.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "DupList.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "NodeViewList.h"
#include "NumText.h"
#include "WindowRange.h"
#include "YarlArc.h"
#include "YarlColorMap.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YclCommands.h"

namespace {

// Returned as is by op 70.
const char kVersion[] = "19-Nov-2002";

// An attribute-name walk kept between calls: the names as they were at its first call,
// and the id of their node or arc; a name deleted since is passed over.
struct AttrWalk {
  // Id of the node or arc whose names were captured; each step looks the owner up again by this
  // id, so once the owner is deleted the walk yields nothing more.
  int id = 0;
  std::vector<std::string> names;
  // Index of the next captured name to try; it advances past skipped names as well.
  size_t next = 0;
};
// Node and arc walks are kept apart, so one of each can be under way at once; starting a walk of a
// kind discards the earlier walk of that kind.
AttrWalk nodeAttrs;
AttrWalk arcAttrs;

// The scripts' one id set, while it exists.
std::unique_ptr<std::set<int>> scriptIds;

// The answer of the current call.
std::string answer;

const char* Answer(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 256-byte buffer, so longer output is cut short, and keeps the text in the shared
// answer so the returned pointer survives the return.
const char* Answer(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  answer = buffer;
  return answer.c_str();
}

const char* AnswerText(const char* text) {
  answer = text;
  return answer.c_str();
}

template <typename Owner>
const char* StartWalk(AttrWalk& walk, const Owner* owner) {
  walk.id = owner->GetId();
  walk.names.clear();
  walk.next = 0;
  AvlIter it = nullptr;
  for (const char* n = owner->FirstAttr(it); n != nullptr; n = Owner::NextAttr(it)) walk.names.push_back(n);
  return nullptr;
}

template <typename Owner>
const char* NextName(AttrWalk& walk, const Owner* owner) {
  while (owner != nullptr && walk.next < walk.names.size()) {
    const std::string& name = walk.names[walk.next++];
    if (owner->GetAttr(name.c_str()) != nullptr) return AnswerText(name.c_str());
  }
  return nullptr;
}

// The node's view in the active window, posting why there is none.
YarlNode* ActiveView(GraphNode* node) {
  YarlWindow* active = WindowGetActive();
  if (active == nullptr) return nullptr;
  YarlNode* view = active->GetYarlNode(node);
  if (view == nullptr) YarlError(YARL_ERROR, "Yarlnode \"%s\" does not exist", node->GetLabel());
  return view;
}

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

// A composite arc's contributors are computed from the graph, as a load computes them.
bool ContribListNamed(const char* name) {
  // Used by the arc set and delete ops (29, 41), which then refuse the change.
  if (!GraphArc::NamesContribList(name)) return false;
  YarlError(YARL_ERROR, "Arc attribute %s is a contributor list, which the editor computes", name);
  return true;
}

const char* ColorAnswer(const DomainColor& c) {
  // Components are held on a 16-bit scale; shifting by 8 gives the 8-bit value, e.g. 65280 becomes
  // 255.
  return Answer("%d %d %d", c.red >> 8, c.green >> 8, c.blue >> 8);
}

// Three components on the 8-bit scale, each clamped to 255, into 16-bit ones.
bool ParseColor(const char* text, DomainColor& color) {
  int argc = 0;
  const char** argv = nullptr;
  if (text == nullptr || Tcl_SplitList(nullptr, text, &argc, &argv) != TCL_OK) {
    YarlError(YARL_ERROR, "Invalid color specification %s", text != nullptr ? text : "");
    return false;
  }
  bool ok = argc == 3;
  if (ok) {
    uint16_t parts[3];
    for (int i = 0; i < 3; ++i) {
      unsigned v = static_cast<uint16_t>(NumAtoi(argv[i]));
      if (v > 255) v = 255;
      parts[i] = static_cast<uint16_t>(v * 256);
    }
    color.red = parts[0];
    color.green = parts[1];
    color.blue = parts[2];
  }
  // The split array is freed on both the success and the wrong-count paths, once the split itself
  // has succeeded.
  Tcl_Free(reinterpret_cast<char*>(argv));
  if (!ok) YarlError(YARL_ERROR, "Invalid color specification %s", text);
  return ok;
}

// Writes object sizes and instance counts to the trace log; reached only through op 99.
void Sizes() {
  LogTrace("Sizes: Node=%d, Arc=%d, RN=%d, RA=%d, AN=%d, AA=%d,",
           static_cast<int>(sizeof(GraphNode)), static_cast<int>(sizeof(GraphArc)),
           static_cast<int>(sizeof(YarlNode)), static_cast<int>(sizeof(YarlArc)),
           static_cast<int>(sizeof(NodeViewList)), static_cast<int>(sizeof(ArcViewList)));
  LogTrace("AVL sets: %d (obj) and %d (%d char)", static_cast<int>(AvlSet::PoolBytes()), 0, 0);
  EditorState* state = GetEditorState();
  LogTrace("Editor: %d arcs %d nodes, array alloc %d objectptrs", state->ArcCount(),
           state->NodeCount(), Array::NumObjectPtrs());
  LogTrace("nnodes=%d nrnodes=%d narcs=%d nrarcs=%d nanodes=%d naarcs=%d",
           GraphNode::NumInstances(), YarlNode::InstanceCount(), GraphArc::NumInstances(),
           YarlArc::InstanceCount(), NodeViewList::NumInstances(), ArcViewList::NumInstances());
  LogTrace("ndup=%d", DupList::NumInstances());
}

// Getters answer the value, setters answer the empty string, and failures answer null after
// posting a message.
const char* NodeOpInfo(int op, GraphNode* node, const char* text, const char* text2) {
  EditorState* state = GetEditorState();
  YarlDomain* domain = YinitGetDomain();
  switch (op) {
    case 0:
      return AnswerText(node->GetLabel() != nullptr ? node->GetLabel() : "");
    case 1: {
      YarlNode* v = ActiveView(node);
      return v != nullptr ? Answer("%d %d", v->GetX(), v->GetY()) : nullptr;
    }
    case 2: {
      YarlNode* v = ActiveView(node);
      return v != nullptr ? Answer("%d", v->GetBox()) : nullptr;
    }
    case 3:
      return Answer("%d", node->GetType());
    case 4: {
      if (Empty(text)) {
        YarlError(YARL_ERROR, "No node attribute specified");
        return nullptr;
      }
      const char* value = node->GetAttr(text);
      return value != nullptr ? AnswerText(value) : nullptr;
    }
    // "1" or "0" for whether the active window shows the node; null when no window is active.
    case 6: {
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return nullptr;
      return AnswerText(active->GetYarlNode(node) != nullptr ? "1" : "0");
    }
    case 7:
      // A node that keeps its name gets a null answer, with no message posted here.
      if (NodeKeepsItsName(node)) return nullptr;
      state->RenameNode(node, text != nullptr ? text : "");
      return AnswerText("");
    case 8: {
      int x = 0, y = 0;
      const char* p = text;
      // NumScan advances p, so the second call reads the second number; e.g. "10 20" sets x 10 and
      // y 20.
      if (text == nullptr || !NumScan(p, x) || !NumScan(p, y)) {
        YarlError(YARL_ERROR, "Invalid node position %s", text != nullptr ? text : "");
        return nullptr;
      }
      YarlNode* v = ActiveView(node);
      if (v == nullptr) return nullptr;
      // The point is brought into the world range before the view moves.
      FitWorldPoint(x, y);
      v->SetXY(x, y);
      return AnswerText("");
    }
    case 9: {
      // An unknown name and a missing domain both give -1 and the same error.
      int type = domain != nullptr ? domain->NodeType(text) : -1;
      if (type < 0) {
        YarlError(YARL_ERROR, "Node type \"%s\" is undefined!", text != nullptr ? text : "");
        return nullptr;
      }
      EventUpdateNodeType(node, type);
      return AnswerText("");
    }
    case 10:
      if (Empty(text)) {
        YarlError(YARL_ERROR, "No node attribute specified");
        return nullptr;
      }
      if (text2 == nullptr) {
        YarlError(YARL_ERROR, "No node attribute value specified");
        return nullptr;
      }
      node->SetAttr(text, text2);
      return AnswerText("");
    case 11:
      node->PrintAttrs();
      return AnswerText("");
    case 12:
      // Op 12 starts the walk and at once answers its first name; the node is found again by id,
      // as in every later step.
      StartWalk(nodeAttrs, node);
      return NextName(nodeAttrs, state->NodeById(nodeAttrs.id));
    case 13:
      // Op 13 continues the stored walk. The node passed in is unused, but InfoOp still requires
      // that its id resolve.
      return NextName(nodeAttrs, state->NodeById(nodeAttrs.id));
    case 14:
      return Answer("%d", node->NumAttrs());
    case 15:
    case 16: {
      YarlNode* v = ActiveView(node);
      if (v == nullptr) return nullptr;
      if (op == 15) {
        state->FilterNode(v);
      } else {
        state->UnfilterNode(v);
      }
      return AnswerText("");
    }
    case 17: {
      int type = domain != nullptr ? domain->ArcType(text) : -1;
      if (type == -1) {
        YarlError(YARL_ERROR, "Arc type \"%s\" is undefined!", text != nullptr ? text : "");
        return nullptr;
      }
      // Only "in" selects incoming arcs; any other text, or none, counts outgoing ones.
      int direction = text2 != nullptr && std::strcmp(text2, "in") == 0 ? 0 : 1;
      return Answer("%d", node->NumArcs(type, direction));
    }
    case 18: {
      YarlNode* v = ActiveView(node);
      if (v == nullptr) return nullptr;
      // The answer is "1" when the view is not deselected and the empty string otherwise, which
      // still counts as an answer.
      return AnswerText(v->IsDeselected() == 0 ? "1" : "");
    }
    case 19: {
      YarlNode* v = ActiveView(node);
      if (v == nullptr) return nullptr;
      return AnswerText(v->TestFlag(YarlNode::kHideLabel) ? "1" : "0");
    }
    case 32: {
      int x = 0, y = 0;
      const char* p = text;
      if (text == nullptr || !NumScan(p, x) || !NumScan(p, y)) {
        YarlError(YARL_ERROR, "Invalid node position %s", text != nullptr ? text : "");
        return nullptr;
      }
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return nullptr;
      // Op 32 converts canvas coordinates to world and then to NDC, and stores the result on the
      // graph node rather than on a view.
      YarlNdc ndc = YarlWindow::World2NDC2d(active->Canvas2World(YarlPoint{x, y, 0}));
      node->SetPosition(ndc.x, ndc.y);
      return AnswerText("");
    }
    case 33: {
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return nullptr;
      // Op 33 is the reverse of op 32: from the node's NDC position to canvas coordinates in the
      // active window.
      YarlPoint p = active->World2Canvas(YarlWindow::NDC2World(node->GetX(), node->GetY()));
      return Answer("%d %d", p.x, p.y);
    }
    case 40:
      if (Empty(text)) {
        YarlError(YARL_ERROR, "No node attribute specified");
        return nullptr;
      }
      // The answer is the name that was removed; null when DelAttr reports nothing was deleted.
      return node->DelAttr(text) ? AnswerText(text) : nullptr;
    default:
      break;
  }
  // Reached for node-range ops with no case above, such as negative ones.
  YarlError(YARL_ERROR, "Invalid operation (%d)", op);
  return nullptr;
}

const char* ArcOpInfo(int op, GraphArc* arc, const char* text, const char* text2) {
  YarlDomain* domain = YinitGetDomain();
  switch (op) {
    case 20:
    case 27:
      YarlError(YARL_ERROR, "Arc names have not been implemented");
      return nullptr;
    case 21:
      // 0 stands for a missing end.
      return Answer("%d", arc->GetSource() != nullptr ? arc->GetSource()->GetId() : 0);
    case 22:
      return Answer("%d", arc->GetDestination() != nullptr ? arc->GetDestination()->GetId() : 0);
    case 23:
      return Answer("%d", arc->GetType());
    case 24: {
      // Unlike the node case, an empty name gives null without a message.
      const char* value = Empty(text) ? nullptr : arc->GetAttr(text);
      return value != nullptr ? AnswerText(value) : nullptr;
    }
    case 28: {
      int type = domain != nullptr ? domain->ArcType(text) : -1;
      // The upper bound also rejects a name that the domain resolves beyond its arc-type count; a
      // null domain never reaches the call, because the type is then -1.
      if (type < 0 || type >= domain->NumArcTypes()) {
        YarlError(YARL_ERROR, "Invalid arc type %s", text != nullptr ? text : "");
        return nullptr;
      }
      // RetypeArcOrSay posts its own reason when it refuses.
      if (!RetypeArcOrSay(arc, type)) return nullptr;
      return AnswerText("");
    }
    case 29:
      if (Empty(text)) {
        YarlError(YARL_ERROR, "No arc attribute specified");
        return nullptr;
      }
      if (text2 == nullptr) {
        YarlError(YARL_ERROR, "No arc attribute value specified");
        return nullptr;
      }
      if (ContribListNamed(text)) return nullptr;
      arc->SetAttr(text, text2);
      return AnswerText("");
    case 41:
      if (Empty(text)) {
        YarlError(YARL_ERROR, "No arc attribute specified");
        return nullptr;
      }
      if (ContribListNamed(text)) return nullptr;
      return arc->DelAttr(text) ? AnswerText(text) : nullptr;
    case 42:
      StartWalk(arcAttrs, arc);
      return NextName(arcAttrs, GetEditorState()->ArcById(arcAttrs.id));
    case 43:
      return NextName(arcAttrs, GetEditorState()->ArcById(arcAttrs.id));
    case 44:
      return Answer("%d", arc->NumAttrs());
    default:
      break;
  }
  YarlError(YARL_ERROR, "Invalid operation (%d)", op);
  return nullptr;
}

// The text is a type name. An arc type at or beyond the domain's count is treated as unknown, like
// a missing one.
const char* TypeOpInfo(int op, const char* text, const char* text2) {
  YarlDomain* domain = YinitGetDomain();
  const char* name = text != nullptr ? text : "";
  int arcType = domain != nullptr ? domain->ArcType(name) : -1;
  if (domain != nullptr && arcType >= domain->NumArcTypes()) arcType = -1;
  int nodeType = domain != nullptr ? domain->NodeType(name) : -1;
  DomainColor color;
  switch (op) {
    case 34:
      // A nonnegative type implies the domain exists, so it can be dereferenced here.
      if (arcType < 0 || !domain->GetArcColor(arcType, color)) {
        YarlError(YARL_ERROR, "Invalid arc type %s", name);
        return nullptr;
      }
      return ColorAnswer(color);
    case 35:
      if (arcType < 0) {
        YarlError(YARL_ERROR, "Invalid arc type %s", name);
        return nullptr;
      }
      if (!ParseColor(text2, color)) return nullptr;
      // The colour map, when there is one, is updated before the domain's own table.
      if (YarlColorMap* map = GetColorMap()) map->SetArcColor(arcType, color);
      domain->SetArcColor(arcType, color);
      return AnswerText("");
    case 36:
      if (nodeType < 0 || !domain->GetNodeColor(nodeType, color)) {
        YarlError(YARL_ERROR, "GETNODECOLOR: Invalid node type %s", name);
        return nullptr;
      }
      return ColorAnswer(color);
    case 37:
      if (nodeType < 0) {
        YarlError(YARL_ERROR, "Invalid node type %s", name);
        return nullptr;
      }
      if (!ParseColor(text2, color)) return nullptr;
      if (YarlColorMap* map = GetColorMap()) map->SetNodeColor(nodeType, color);
      domain->SetNodeColor(nodeType, color);
      return AnswerText("");
    case 38:
      // Op 38 ignores the name and saves every colour.
      YinitSaveColors();
      return AnswerText("");
    case 39: {
      if (nodeType < 0) {
        YarlError(YARL_ERROR, "Invalid node type %s", name);
        return nullptr;
      }
      const char* icon = domain->NodeTypeIcon(nodeType);
      return icon != nullptr ? AnswerText(icon) : nullptr;
    }
    default:
      break;
  }
  return nullptr;
}

// The set is created only by op 51 and only while none exists. A second create is refused, and
// "vok" is the success answer.
const char* SetOpInfo(int op, int id) {
  if (op == 51) {
    if (scriptIds != nullptr) {
      YarlError(YARL_ERROR, "Tcl-accessible sets are not implemented");
      return nullptr;
    }
    scriptIds.reset(new std::set<int>());
    return AnswerText("vok");
  }
  // Without a set, every op but 51 answers the empty string and does nothing.
  if (scriptIds == nullptr) return AnswerText("");
  switch (op) {
    case 52:
      scriptIds->insert(id);
      return AnswerText("");
    case 53:
      scriptIds->erase(id);
      return AnswerText("");
    case 54:
      return scriptIds->count(id) != 0 ? AnswerText("vok") : nullptr;
    case 55:
      scriptIds.reset();
      return AnswerText("");
    case 56:
      // Op 56 answers the smallest id; an empty set, or one whose smallest id is 0, answers null.
      if (scriptIds->empty() || *scriptIds->begin() == 0) return nullptr;
      return Answer("%d", *scriptIds->begin());
    default:
      // Any other op in the range, that is op 57, answers the number of ids.
      return Answer("%d", static_cast<int>(scriptIds->size()));
  }
}

const char* ConfigOpInfo(int op, const char* text, const char* text2) {
  const char* key = text != nullptr ? text : "";
  switch (op) {
    case 61: {
      // A nonzero number as the second word passes flag 1 to ConfigGet.
      const char* value = ConfigGet(key, text2 != nullptr && NumAtoi(text2) != 0 ? 1 : 0);
      return value != nullptr ? AnswerText(value) : nullptr;
    }
    case 62:
      // Without a value, op 62 changes nothing but still succeeds.
      if (text2 != nullptr) ConfigSet(key, text2);
      return AnswerText("");
    default:
      // Reached for op 63, which dumps the configuration.
      ConfigDump();
      return AnswerText("");
  }
}

// The subject's text when it names no id, so that the error names it as written.
const char* refusedId = nullptr;

bool TakesNoSubject(int op) {
  // These ops use no node or arc id; every other op resolves one.
  return op == 5 || (op >= 34 && op <= 39) || (op >= 51 && op <= 57) || (op >= 61 && op <= 63);
}

}  // namespace

// The answer, or null for none; valid until the next call.
const char* InfoOp(int op, int id, const char* text, const char* text2) {
  // Cleared so that a path which posts nothing leaves no stale text behind.
  answer.clear();
  // The sizes are logged, and the null answer makes the command return 0.
  if (op == 99) {
    Sizes();
    return nullptr;
  }
  if (op == 70) return AnswerText(kVersion);
  if (op == 71) return AnswerText(ShiftKeyDown() ? "1" : "0");
  EditorState* state = GetEditorState();
  if (!TakesNoSubject(op)) {
    // Ops below 20, including negative ones, and ops 32, 33 and 40 act on a node; all others that
    // need a subject are sent to the arc path.
    if (op < 20 || op == 32 || op == 33 || op == 40) {
      GraphNode* node = state->NodeById(id);
      if (node == nullptr) {
        if (refusedId != nullptr) {
          YarlError(YARL_ERROR, "Node %s not found", refusedId);
        } else {
          YarlError(YARL_ERROR, "Node %d not found", id);
        }
        return nullptr;
      }
      return NodeOpInfo(op, node, text, text2);
    }
    GraphArc* arc = state->ArcById(id);
    if (arc == nullptr) {
      if (refusedId != nullptr) {
        YarlError(YARL_ERROR, "Arc %s not found", refusedId);
      } else {
        YarlError(YARL_ERROR, "Arc %d not found", id);
      }
      return nullptr;
    }
    return ArcOpInfo(op, arc, text, text2);
  }
  if (op == 5) {
    // Op 5 is the reverse lookup: a node name to its id.
    GraphNode* node = state->NodeByName(text != nullptr ? text : "");
    if (node == nullptr) {
      YarlError(YARL_ERROR, "Node %s not found", text != nullptr ? text : "");
      return nullptr;
    }
    return Answer("%d", node->GetId());
  }
  if (op >= 34 && op <= 39) return TypeOpInfo(op, text, text2);
  if (op >= 51 && op <= 57) return SetOpInfo(op, id);
  // Only ops 61 to 63 remain at this point.
  return ConfigOpInfo(op, text, text2);
}

// argv[0] is the command word and argv[1] the op, so words counts what follows the command.
int InfoCommand(int argc, const char** argv, CharType* result) {
  int words = argc - 1;
  int op = words >= 1 ? NumAtoi(argv[1]) : 0;
  const char* value = nullptr;
  // These ops take a type name or config key in argv[2] instead of an id; op 38 takes no name and
  // goes through the id path.
  bool typed = op == 34 || op == 35 || op == 36 || op == 37 || op == 39 || op == 61 || op == 62;
  if (words >= 2 && typed) {
    // The op is passed in the id slot, which the type and config handlers ignore; any words after
    // argv[3] are dropped. Example: "35 flow {255 0 0}" sets the colour of arc type flow.
    value = InfoOp(op, op, argv[2], words == 3 ? argv[3] : nullptr);
  } else if (words == 1) {
    // A lone op gets id 0 and empty text.
    value = InfoOp(op, 0, "", nullptr);
  } else if (words >= 2 && words <= 4) {
    int id = EditorState::IdOfText(argv[2]);
    // IdOfText gives 0 for text that is not an id; the not-found messages then quote the text as
    // written.
    refusedId = id == 0 ? argv[2] : nullptr;
    value = InfoOp(op, id, words >= 3 ? argv[3] : "", words == 4 ? argv[4] : nullptr);
    // Reset so no later call quotes this call's argv.
    refusedId = nullptr;
  } else {
    // Reached with no words, or with more than four for ops that take an id.
    YarlError(YARL_ERROR, "Wrong number of arguments (%d)", argc);
    return 0;
  }
  // A null answer makes the command fail and leaves the result untouched.
  if (value == nullptr) return 0;
  result->Append(value);
  return 1;
}
