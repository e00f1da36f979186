#include "YsfSave.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AvlSet.h"
#include "ClipBoard.h"
#include "Config.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeIndex.h"
#include "SafeFile.h"
#include "YarlArc.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

namespace {

// The output of one save, gathered in a buffer and handed to the file in large pieces;
// a formatted print per token costs more than the rest of the save.
class Out {
 public:
  void Open(FILE* file) {
    file_ = file;
    buffer_.clear();
    buffer_.reserve(kChunk + 4096);
  }
  void Close() {
    Flush();
    file_ = nullptr;
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const char* text, size_t n) {
    buffer_.append(text, n);
    if (buffer_.size() >= kChunk) Flush();
  }
  void Put(char c) { buffer_.push_back(c); }
  void PutInt(int value) {
    char text[16];
    char* end = text + sizeof text;
    char* p = end;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    Put(p, static_cast<size_t>(end - p));
  }
  // A write error shows in the file's error flag, which the commit checks.
  void Flush() {
    if (!buffer_.empty() && file_ != nullptr) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kChunk = 1 << 16;
  FILE* file_ = nullptr;
  std::string buffer_;
};

Out out;

void PutQuoted(const char* text, char quote) {
  out.Put(quote);
  out.Put(text);
  out.Put(quote);
}

const char* Label(const GraphNode* node) {
  return node->GetLabel() != nullptr ? node->GetLabel() : "";
}

// The reader splits a node token at its last '!', and a quoted token holds one kind of
// quote and ends at a quote that no backslash precedes. A label it would not take back
// is written in the nearest form that it does, so the node keeps its tuples and arcs.
bool MendLabel(const char* label, std::string& mended) {
  std::size_t n = std::strlen(label);
  bool bang = std::memchr(label, '!', n) != nullptr;
  bool both = std::memchr(label, '"', n) != nullptr && std::memchr(label, '\'', n) != nullptr;
  bool slash = n != 0 && label[n - 1] == '\\';
  if (!bang && !both && !slash) return false;
  mended.assign(label, n);
  for (char& c : mended) {
    if (c == '!') c = '|';
    if (both && c == '"') c = '\'';
  }
  if (slash) mended.back() = '/';
  return true;
}

// A node token "id!name" with the name as written, and its quote; the id part holds
// neither quotes nor backslashes.
struct NodeToken {
  explicit NodeToken(const GraphNode* node) : label(Label(node)) {
    if (MendLabel(label, mended)) label = mended.c_str();
    quote = label[0] == '\0' ? '"' : YsfQuoteFor(label);
  }
  const char* label;
  char quote;
  std::string mended;
};

void PutNodeToken(const GraphNode* node, const NodeToken& token) {
  out.Put(token.quote);
  out.PutInt(node->GetId());
  out.Put('!');
  out.Put(token.label);
  out.Put(token.quote);
}

// Attribute tuples of the save under way that the domain does not declare: written for
// the tools that read them, and counted, since a load into this domain passes over them.
int undeclared = 0;

// What the save under way changed or left out, for the one alert that tells the user:
// names written in their nearest form, values and attributes left out, the first few
// of each named.
struct SaveLosses {
  static constexpr std::size_t kNamed = 3;
  int changed = 0;
  int leftOut = 0;
  std::vector<std::string> changedNamed;
  std::vector<std::string> leftOutNamed;
  void Changed(std::string what) {
    if (changedNamed.size() < kNamed) changedNamed.push_back(std::move(what));
    ++changed;
  }
  void LeftOut(std::string what) {
    if (leftOutNamed.size() < kNamed) leftOutNamed.push_back(std::move(what));
    ++leftOut;
  }
};
SaveLosses losses;

// The types the save under way writes by a name that the domain's files do not give
// their number (added or renamed since): a new graph reads the domain afresh, and a load
// into it passes over their arcs and gives their nodes another type.
struct UnfiledTypes {
  static constexpr std::size_t kNamed = 10;
  std::vector<signed char> seen[2];
  std::vector<std::string> named;
  int count = 0;
  void Reset() {
    YarlDomain* domain = YinitGetDomain();
    seen[0].assign(domain != nullptr ? domain->NumNodeTypes() : 0, 0);
    seen[1].assign(domain != nullptr ? domain->NumArcTypes() : 0, 0);
    named.clear();
    count = 0;
  }
  void Note(bool arc, int type, const char* name) {
    std::vector<signed char>& met = seen[arc ? 1 : 0];
    if (type < 0 || static_cast<std::size_t>(type) >= met.size() || met[type] != 0) return;
    met[type] = 1;
    YarlDomain* domain = YinitGetDomain();
    if (domain == nullptr || (arc ? domain->ArcTypeAsFilesDeclare(type) : domain->NodeTypeAsFilesDeclare(type))) return;
    if (named.size() < kNamed) named.push_back(std::string(arc ? "arc type " : "node type ") + name);
    ++count;
  }
};
UnfiledTypes unfiled;

std::string Listed(const std::vector<std::string>& named, int count) {
  std::string text;
  for (const std::string& what : named) text += (text.empty() ? "" : ", ") + what;
  if (count > static_cast<int>(named.size())) text += ", ...";
  return text;
}

// One posted alert per save, so a save from a menu is not silent about what it lost.
void PostLosses() {
  if (losses.changed == 0 && losses.leftOut == 0 && undeclared == 0 && unfiled.count == 0) return;
  std::string text = "The save changed " + std::to_string(losses.changed) + " name" +
                     (losses.changed == 1 ? "" : "s") + " to the nearest form a file holds";
  if (losses.changed != 0) text += " (" + Listed(losses.changedNamed, losses.changed) + ")";
  text += " and left out " + std::to_string(losses.leftOut) + " value" + (losses.leftOut == 1 ? "" : "s");
  if (losses.leftOut != 0) text += " (" + Listed(losses.leftOutNamed, losses.leftOut) + ")";
  if (undeclared != 0)
    text += "; a load into this domain passes over " + std::to_string(undeclared) +
            " attribute tuple" + (undeclared == 1 ? "" : "s") + " of undeclared names";
  if (unfiled.count != 0)
    text += "; the domain's files do not declare " + std::to_string(unfiled.count) + " type" +
            (unfiled.count == 1 ? "" : "s") + " it wrote (" + Listed(unfiled.named, unfiled.count) +
            "): a load into the domain read again from its files passes over their arcs and " +
            "gives their nodes another type";
  YarlError(YARL_ALERT, "%s", text.c_str());
}

// What one save counts for its alert starts from nothing.
void BeginSave() {
  undeclared = 0;
  losses = SaveLosses();
  unfiled.Reset();
}

// Whether the reader takes an attribute tuple back as the same attribute. A name must be
// one unquoted relation token; an arc's must not read as an arc type, and a node's must
// not be one of those that retype, renumber or rename the node. Such tuples would shift
// or misread the tuples after them, so they are left out.
bool AttrNameReadsBack(const GraphNode* node, const GraphArc* arc, const char* name) {
  std::size_t n = std::strlen(name);
  YarlDomain* domain = YinitGetDomain();
  bool whole = n != 0 && std::strpbrk(name, " \t\n\r\f\v") == nullptr;
  if (whole && arc != nullptr) whole = domain == nullptr || domain->ArcType(name) == -1;
  if (whole && node != nullptr) whole = !YarlDomain::NamesNodeKey(name);
  if (!whole) {
    if (node != nullptr)
      LogAlert("attribute \"%s\" of node %d!%s would not read back, left out", name, node->GetId(),
               Label(node));
    else
      LogAlert("attribute \"%s\" of arc %d would not read back, left out", name, arc->GetId());
    losses.LeftOut("attribute \"" + std::string(name).substr(0, 40) + "\" of " +
                   (node != nullptr ? "node " + std::to_string(node->GetId()) : "arc " + std::to_string(arc->GetId())));
    return false;
  }
  bool declared = domain == nullptr || (node != nullptr ? domain->IsNodeAttr(name) : domain->IsArcAttr(name));
  if (!declared) ++undeclared;
  return true;
}

// One tuple of the structured form: relation, the node's token, the quoted value.
int PutNodeTuple(GraphNode* node, const char* name, const char* value) {
  NodeToken token(node);
  char valueQuote = YsfQuoteFor(value);
  if (valueQuote == 0) {
    LogAlert("%s of node %d!%s cannot be written as YSF tokens, left out: %s", name,
             node->GetId(), Label(node), value);
    losses.LeftOut(std::string(name).substr(0, 40) + " of node " + std::to_string(node->GetId()));
    return 0;
  }
  out.Put("n!", 2);
  out.Put(name);
  out.Put('\t');
  PutNodeToken(node, token);
  out.Put('\t');
  PutQuoted(value, valueQuote);
  out.Put('\n');
  return 1;
}

}  // namespace

int DumpNodeAttr(GraphNode* node, const char* name) {
  const char* value;
  if (std::strcmp(name, "type") == 0) {
    YarlDomain* domain = YinitGetDomain();
    value = domain != nullptr ? domain->NodeTypeName(node->GetType()) : nullptr;
    if (value != nullptr) unfiled.Note(false, node->GetType(), value);
  } else {
    value = node->GetAttr(name);
  }
  if (value == nullptr) return 0;
  return PutNodeTuple(node, name, value);
}

int DumpArcAttr(GraphArc* arc, const char* name) {
  const char* value = arc->GetAttr(name);
  if (value == nullptr) return 0;
  char quote = YsfQuoteFor(value);
  if (quote == 0) {
    LogAlert("%s of arc %d cannot be written as a YSF token, left out: %s", name, arc->GetId(),
             value);
    losses.LeftOut(std::string(name).substr(0, 40) + " of arc " + std::to_string(arc->GetId()));
    return 0;
  }
  out.Put("a!", 2);
  out.Put(name);
  out.Put('\t');
  out.PutInt(arc->GetId());
  out.Put('\t');
  PutQuoted(value, quote);
  out.Put('\n');
  return 1;
}

int DumpArc(GraphArc* arc) {
  GraphNode* source = arc->GetSource();
  GraphNode* destination = arc->GetDestination();
  NodeToken token(destination);
  YarlDomain* domain = YinitGetDomain();
  const char* typeName = domain != nullptr ? domain->ArcTypeName(arc->GetType()) : nullptr;
  out.Put("a!", 2);
  if (typeName != nullptr) {
    unfiled.Note(true, arc->GetType(), typeName);
    out.Put(typeName);
  } else {
    out.Put("type-", 5);
    out.PutInt(arc->GetType());
  }
  out.Put('\t');
  out.PutInt(source->GetId());
  out.Put('!');
  out.PutInt(arc->GetId());
  out.Put('\t');
  PutNodeToken(destination, token);
  out.Put('\n');
  // The file holds no contributor list: its names are passed over unread, and no list is
  // recomputed for a save.
  AvlIter iter = nullptr;
  for (const char* name = arc->FirstOwnAttr(iter); name != nullptr; name = GraphArc::NextOwnAttr(iter)) {
    if (AttrNameReadsBack(nullptr, arc, name)) DumpArcAttr(arc, name);
  }
  return 1;
}

namespace {

// A node's state in a save: below Root or the walk's own root by level arcs and not
// written yet, or written. What the clipboard alone holds stays out unless it is below
// the walk's own root, although arcs of the graph reach it: written, it would read back
// as nodes the graph never held. Any other node is written, a node below nothing too
// (its level arc cut), which the load keeps as the file holds it: nothing is lost.
enum SaveState { kToWrite = 0, kWritten = 1 };

void Mark(GraphNode* top, SaveState state, NodeIndex& nodes) {
  if (top == nullptr || !nodes.Emplace(top, state).second) return;
  std::vector<GraphNode*> stack{top};
  while (!stack.empty()) {
    GraphNode* node = stack.back();
    stack.pop_back();
    AvlIter iter = nullptr;
    for (GraphArc* a = node->FirstAdj(iter, 3); a != nullptr; a = node->NextAdj(iter, 3))
      if (nodes.Emplace(a->GetDestination(), state).second) stack.push_back(a->GetDestination());
  }
}

// Writes one node's type and attributes.
void DumpNodeTuples(GraphNode* node) {
  std::string mended;
  if (MendLabel(Label(node), mended)) {
    LogAlert("node %d!%s would not read back whole, written as %s", node->GetId(), Label(node),
             mended.c_str());
    losses.Changed("node " + std::to_string(node->GetId()) + " as " + mended.substr(0, 40));
  }
  DumpNodeAttr(node, "type");
  AvlIter iter = nullptr;
  for (const char* name = node->FirstAttr(iter); name != nullptr; name = GraphNode::NextAttr(iter))
    if (AttrNameReadsBack(node, nullptr, name)) DumpNodeAttr(node, name);
}

}  // namespace

// Depth first along leaving arcs, each node once, with its tuples and then every leaving
// arc whose destination the save writes too; an explicit stack, so long chains do not
// exhaust the call stack. Destinations are pushed in reverse, so they come off in the
// order of the out-arc set. A save from Root then writes, by id, whatever that walk did
// not reach (a node cut loose from the hierarchy, what only such a node reaches): the
// graph the user still has is written whole, but for what the clipboard alone holds.
int DumpTree(GraphNode* root) {
  NodeIndex nodes;
  Mark(GetRootNode(), kToWrite, nodes);
  Mark(root, kToWrite, nodes);
  ClipboardOnly clipboard;
  auto leftOut = [&](const GraphNode* node, int state) { return state < 0 && clipboard.Holds(node); };
  std::vector<GraphNode*> stack;
  std::vector<GraphNode*> children;
  auto walk = [&](GraphNode* start) {
    stack.assign(1, start);
    while (!stack.empty()) {
      GraphNode* node = stack.back();
      stack.pop_back();
      const auto [state, fresh] = nodes.Emplace(node, kWritten);
      if (!fresh) {
        if (state != kToWrite) continue;
        nodes.Set(node, kWritten);
      }
      DumpNodeTuples(node);
      children.clear();
      AvlIter iter = nullptr;
      for (void* a = node->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
        GraphArc* arc = static_cast<GraphArc*>(a);
        const int reached = nodes.Find(arc->GetDestination());
        if (leftOut(arc->GetDestination(), reached)) continue;
        DumpArc(arc);
        if (reached != kWritten) children.push_back(arc->GetDestination());
      }
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  };
  walk(root);
  if (root != GetRootNode()) return 0;
  std::vector<GraphNode*> unreached;
  AvlIter iter = nullptr;
  EditorState* state = GetEditorState();
  for (GraphNode* node = state->FirstNode(iter); node != nullptr; node = EditorState::NextNode(iter)) {
    int at = nodes.Find(node);
    if (at != kWritten && !leftOut(node, at)) unreached.push_back(node);
  }
  for (GraphNode* node : unreached)
    if (nodes.Find(node) != kWritten) walk(node);
  return 0;
}

int SaveYSF(const char* path, YarlWindow* window) {
  if (window == nullptr) return -1;
  GraphNode* root = window->GetRootNode();
  if (root == nullptr) {
    LogError("NULL node of activewin! Correct wintype??");
    return -1;
  }
  LogAlert("saving YSF file from node %s into file %s", root->GetLabel(), path);
  SafeFile file(path);
  if (file.Get() == nullptr) {
    LogError("cannot open file %s", path);
    return -1;
  }
  out.Open(file.Get());
  BeginSave();
  DumpTree(root);
  out.Close();
  if (undeclared != 0)
    LogAlert("%d attribute tuple%s of names that the domain does not declare: a load passes over %s",
             undeclared, undeclared == 1 ? "" : "s", undeclared == 1 ? "it" : "them");
  if (!file.Commit()) {
    LogError("cannot write file %s", path);
    return -1;
  }
  PostLosses();
  return 0;
}

int DbSaveYSF() {
  const char* dir = ConfigGet("DBDIR");
  std::string path = std::string(dir != nullptr && dir[0] != '\0' ? dir : ".") + "/ysf";
  LogTrace("DbSaveYSF: file = %s", path.c_str());
  return SaveYSF(path.c_str(), GetBaseWindow());
}

namespace {

// A name of the flat form: bare when fscans reads it back so, else in quotes; false when
// no form carries it whole.
bool FlatTokenWritable(const char* text) { return FscanBare(text) || YsfQuoteFor(text) != 0; }

void PutFlatToken(const char* text) {
  if (FscanBare(text))
    out.Put(text);
  else
    PutQuoted(text, YsfQuoteFor(text));
}

void PutFlatTuple(const char* relation, const char* source, const char* destination) {
  PutFlatToken(relation);
  out.Put('\t');
  PutFlatToken(source);
  out.Put('\t');
  PutFlatToken(destination);
  out.Put('\n');
}

void FlatLeftOut(const std::string& what, const char* why) {
  LogAlert("%s %s, left out of the flat file", what.c_str(), why);
  losses.LeftOut(what.substr(0, 60));
}

// A node's type and attribute tuples, each written only when the flat reader reads its
// relation back as what it was: the type tuple as the node's type by the same name, an
// attribute as the same attribute of the node (or, undeclared, as a tuple passed over).
void WriteFlatNode(YarlDomain* domain, GraphNode* node) {
  const char* label = Label(node);
  std::string what = "node " + std::string(label).substr(0, 40);
  if (!FlatTokenWritable(label)) {
    FlatLeftOut(what, "has a name no token carries");
    return;
  }
  const char* typeName = domain != nullptr ? domain->NodeTypeName(node->GetType()) : nullptr;
  if (typeName == nullptr || domain->NodeType(typeName) != node->GetType() || !FlatTokenWritable(typeName) ||
      FlatRelationOf("type") != FlatRelation::kNodeType) {
    FlatLeftOut("type of " + what, "does not read back as the node's type");
  } else {
    unfiled.Note(false, node->GetType(), typeName);
    PutFlatTuple("type", label, typeName);
  }
  AvlIter attrs = nullptr;
  for (const char* name = node->FirstAttr(attrs); name != nullptr; name = GraphNode::NextAttr(attrs)) {
    const char* value = node->GetAttr(name);
    std::string attr = "attribute \"" + std::string(name).substr(0, 40) + "\" of " + what;
    FlatRelation reads = FlatRelation::kEnd;
    if (FlatTokenWritable(name)) reads = FlatRelationOf(name);
    if (reads != FlatRelation::kNodeAttr && reads != FlatRelation::kUnknown) {
      FlatLeftOut(attr, "would not read back as that attribute");
      continue;
    }
    if (value == nullptr || YsfQuoteFor(value) == 0) {
      FlatLeftOut(attr, "has a value no token carries");
      continue;
    }
    if (reads == FlatRelation::kUnknown) ++undeclared;
    PutFlatToken(name);
    out.Put('\t');
    PutFlatToken(label);
    out.Put('\t');
    PutQuoted(value, YsfQuoteFor(value));
    out.Put('\n');
  }
}

// An arc tuple, written when its relation reads back as the arc's own type; an arc of a
// type without a name goes out as "unknown", which the reader passes over.
bool WriteFlatArc(YarlDomain* domain, GraphArc* arc) {
  const char* src = Label(arc->GetSource());
  const char* dst = Label(arc->GetDestination());
  std::string what = "arc " + std::to_string(arc->GetId());
  if (!FlatTokenWritable(src) || !FlatTokenWritable(dst)) {
    FlatLeftOut(what, "joins a node whose name no token carries");
    return false;
  }
  const char* typeName = domain != nullptr ? domain->ArcTypeName(arc->GetType()) : nullptr;
  int reads = -1;
  if (typeName != nullptr && FlatTokenWritable(typeName) && FlatRelationOf(typeName, &reads) == FlatRelation::kArc &&
      reads == arc->GetType()) {
    unfiled.Note(true, arc->GetType(), typeName);
    PutFlatTuple(typeName, src, dst);
    return true;
  }
  if (typeName == nullptr && FlatRelationOf("unknown") == FlatRelation::kUnknown) {
    losses.LeftOut(what + " of a type without a name");
    PutFlatTuple("unknown", src, dst);
    return true;
  }
  FlatLeftOut(what, "has a type whose name does not read back as it");
  return false;
}

}  // namespace

int WriteYSF(const char* path) {
  YarlWindow* window = PeekActiveWindow();
  if (window == nullptr) return -1;
  SafeFile file(path);
  if (file.Get() == nullptr) {
    LogError("couldn't open YSF file %s", path);
    return -1;
  }
  YarlDomain* domain = YinitGetDomain();
  out.Open(file.Get());
  BeginSave();
  AvlIter iter = nullptr;
  for (YarlNode* view = window->FirstYarlNode(iter); view != nullptr; view = window->NextYarlNode(iter))
    if (view->IsVisible()) WriteFlatNode(domain, view->GetNode());
  int count = 0;
  for (YarlNode* view = window->FirstYarlNode(iter); view != nullptr; view = window->NextYarlNode(iter)) {
    AvlIter arcs = nullptr;
    for (YarlArc* arcView = view->FirstArc(arcs, YarlNode::kOutArcs); arcView != nullptr;
         arcView = view->NextArc(arcs, YarlNode::kOutArcs)) {
      if (arcView->IsVisible() && WriteFlatArc(domain, arcView->GetArc())) ++count;
    }
  }
  out.Close();
  if (!file.Commit()) {
    LogError("couldn't write YSF file %s", path);
    return -1;
  }
  PostLosses();
  return count;
}
