// The readers of a domain's files: "Yarlnode", "Yarlarc", "Yarlattr", "Yarlcolor"
// and the domain script "Yarlycl".
#include <tcl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Config.h"
#include "Diagnostics.h"
#include "Fscan.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NumText.h"
#include "SafeFile.h"
#include "YarlDomain.h"

namespace {

constexpr int kLineSize = 256;
// The line buffer that the domain readers share.
char domainLine[kLineSize];

struct File {
  explicit File(const std::string& path) : handle(OpenForReading(path.c_str())) {}
  ~File() {
    if (handle != nullptr) std::fclose(handle);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  FILE* handle;
};

bool BeginsWithDigit(const char* text) { return std::isdigit(static_cast<unsigned char>(text[0])) != 0; }

// A type file's optional count line; the first type line is left in the buffer.
struct TypeLines {
  int declared = 0;
  bool counted = false;
  int length = 0;
};

TypeLines FirstTypeLine(FILE* file) {
  TypeLines lines;
  lines.length = fscanl(file, domainLine, kLineSize);
  if (lines.length > 0 && BeginsWithDigit(domainLine)) {
    lines.counted = true;
    lines.declared = NumAtoi(domainLine);
    lines.length = fscanl(file, domainLine, kLineSize);
  }
  return lines;
}

const DomainColor kDefaultColor{65535, 0, 0};

// The last number the model's field holds is kept for the required type while the file
// has not declared it: true, with an error line, for any other name that would take it.
bool TakesLastNumber(const char* name, const char* required, int next, int last, int declared) {
  if (next != last || declared != -1 || std::strcmp(name, required) == 0) return false;
  LogError("type \"%.60s\" refused: the last of the %d types the model holds is kept for \"%s\"", name, last + 1,
           required);
  return true;
}

}  // namespace

void YarlDomain::ReadNodeInfo() {
  std::string path = FilePath("Yarlnode");
  File file(path);
  if (file.handle == nullptr) {
    LogAlert("couldn't open node file %s, using %d node types", path.c_str(), 4);
    char name[32];
    for (int i = 0; i < 4; ++i) {
      std::snprintf(name, sizeof name, "nodetype%d", i);
      if (NewNodeType(name) >= 0) nodeTypeIcons_.Append("");
    }
    return;
  }
  const char* iconDirValue = ConfigGet("ICONDIR");
  std::string iconDir = iconDirValue != nullptr ? iconDirValue : "";
  TypeLines lines = FirstTypeLine(file.handle);
  int taken = 0;
  int fields = 0;
  while (lines.length > 0 && (lines.declared == 0 || taken < lines.declared)) {
    char name[kLineSize], icon[kLineSize], number[kLineSize];
    fields = std::sscanf(domainLine, "%255s %255s %255s", name, icon, number);
    const char* digits = number;
    int unused = 0;
    if (fields == 3 && !NumScan(digits, unused)) fields = 2;
    ++taken;
    // A line that starts with a NUL byte holds no name; it is taken and makes no type.
    int type = fields >= 1 && !TakesLastNumber(name, "Collapse", numNodeTypes_, GraphNode::kMaxType, NodeType("Collapse"))
                   ? NewNodeType(name)
                   : -1;
    if (type >= 0) {
      std::string iconPath = fields >= 2 && !iconDir.empty() ? iconDir + "/" + icon : "";
      nodeTypeIcons_.Append(iconPath.c_str());
    }
    if (lines.declared != 0 && taken >= lines.declared) break;
    lines.length = fscanl(file.handle, domainLine, kLineSize);
  }
  if (fields == 3) LogAlert("archaic syntax in file %s", path.c_str());
  if (taken != numNodeTypes_) LogError("problem with nodetype count %d vs %d", taken, numNodeTypes_);
  if (lines.counted && lines.declared != 0 && lines.declared != taken) {
    LogAlert("%d nodetypes declared, but %d read", lines.declared, taken);
  }
}

void YarlDomain::ReadArcInfo() {
  std::string path = FilePath("Yarlarc");
  File file(path);
  if (file.handle == nullptr) {
    LogAlert("couldn't open arc file %s, using %d arc types", path.c_str(), 8);
    char name[32];
    for (int i = 0; i < 8; ++i) {
      std::snprintf(name, sizeof name, "arctype%d", i);
      NewArcType(name);
    }
    return;
  }
  TypeLines lines = FirstTypeLine(file.handle);
  int taken = 0;
  int fields = 0;
  while (lines.length > 0 && (lines.declared == 0 || taken < lines.declared)) {
    char words[4][kLineSize];
    fields = std::sscanf(domainLine, "%255s %255s %255s %255s", words[0], words[1], words[2], words[3]);
    ++taken;
    int source = 0, destination = 0;
    if (fields == 3) {
      source = NodeType(words[1]);
      destination = NodeType(words[2]);
    } else if (fields == 4) {
      source = NodeType(words[2]);
      destination = NodeType(words[3]);
    }
    if (fields >= 1 && !TakesLastNumber(words[0], "composite", numArcTypes_, GraphArc::kMaxType, ArcType("composite")) &&
        NewArcType(words[0]) >= 0) {
      arcSrcTypes_.Append(source);
      arcDstTypes_.Append(destination);
    }
    if (lines.declared != 0 && taken >= lines.declared) break;
    lines.length = fscanl(file.handle, domainLine, kLineSize);
  }
  if (fields == 2 || fields == 4) LogAlert("archaic syntax in file %s", path.c_str());
  if (lines.counted && lines.declared != 0 && lines.declared != taken) {
    LogAlert("%d arctypes read, but %d declared", taken, lines.declared);
  }
  if (taken != numArcTypes_) LogError("arctype count problem in ReadArcInfo");
}

void YarlDomain::ReadAttrInfo() {
  File file(FilePath("Yarlattr"));
  if (file.handle == nullptr) return;
  // Names as long as the YSF readers take them; a longer token ends the reading there.
  std::string tokenText, classText;
  long line = 1;
  int read;
  while ((read = fscans(file.handle, tokenText, line)) > 0) {
    const char* token = tokenText.c_str();
    if (std::strcmp(token, "attr") != 0) {
      // A token that starts with a NUL byte names nothing.
      if (token[0] == '\0') continue;
      DeclareAttr(nodeAttrs_, token);
      DeclareAttr(arcAttrs_, token);
      continue;
    }
    if ((read = fscans(file.handle, classText, line)) <= 0) {
      if (read == 0) LogError("missing object class in Yarlattr file");
      return;
    }
    const char* objectClass = classText.c_str();
    bool forNodes = false, forArcs = false;
    if (std::strcmp(objectClass, "Object") == 0) {
      forNodes = forArcs = true;
    } else if (std::strcmp(objectClass, "Node") == 0) {
      forNodes = true;
    } else if (std::strcmp(objectClass, "Arc") == 0) {
      forArcs = true;
    } else if (ArcType(objectClass) != -1) {
      forArcs = true;
    } else if (NodeType(objectClass) != -1) {
      forNodes = true;
    }
    if ((read = fscans(file.handle, tokenText, line)) <= 0) {
      if (read == 0) LogError("missing attribute name in Yarlattr file");
      return;
    }
    token = tokenText.c_str();
    if (forNodes && token[0] != '\0') DeclareAttr(nodeAttrs_, token);
    if (forArcs && token[0] != '\0') DeclareAttr(arcAttrs_, token);
    if (!forNodes && !forArcs) LogError("unknown class \"%s\" in Yarlattr file", objectClass);
  }
}

void YarlDomain::ReadColorInfo() {
  delete[] colors_;
  numColors_ = numNodeTypes_ + numArcTypes_;
  colorNodeTypes_ = numNodeTypes_;
  colors_ = new DomainColor[numColors_ > 0 ? numColors_ : 1];
  std::string path = FilePath("Yarlcolor");
  File file(path);
  if (file.handle == nullptr) {
    LogAlert("can't read color file %s, using defaults", path.c_str());
    for (int i = 0; i < numColors_; ++i) colors_[i] = kDefaultColor;
    return;
  }
  // A file without a single line gives the colours of a missing file; a short file
  // repeats its last line, which fscanl leaves in the buffer.
  std::snprintf(domainLine, sizeof domainLine, "%d %d %d", kDefaultColor.red, kDefaultColor.green,
                kDefaultColor.blue);
  for (int i = 0; i < numColors_; ++i) {
    fscanl(file.handle, domainLine, kLineSize);
    int red = 0, green = 0, blue = 0;
    const char* p = domainLine;
    if (!NumScan(p, red) || !NumScan(p, green) || !NumScan(p, blue)) {
      if (i < colorNodeTypes_) {
        LogError("problem in color file %s", path.c_str());
      } else {
        LogError("problem in color file %s (arcs)", path.c_str());
      }
      colors_[i] = kDefaultColor;
      continue;
    }
    colors_[i].red = static_cast<uint16_t>(red & 0xffff);
    colors_[i].green = static_cast<uint16_t>(green & 0xffff);
    colors_[i].blue = static_cast<uint16_t>(blue & 0xffff);
  }
}

void YarlDomain::LoadDomainScript() {
  std::string path = FilePath("Yarlycl");
  {
    File file(path);
    if (file.handle == nullptr) return;
  }
  LogTrace("loading %s", path.c_str());
  Tcl_Interp* interp = YclInterpreter();
  if (interp == nullptr) {
    LogError("no YCL interpreter to evaluate %s", path.c_str());
    return;
  }
  // The editor evaluates on its own behalf: the running command's result stays.
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  // Unheld: the domain runs its script on purpose; choosing another domain meanwhile is refused.
  if (EvalScriptFile(interp, path.c_str()) != TCL_OK) {
    LogError("failure to evaluate %s", path.c_str());
    LogError("%s", Tcl_GetStringResult(interp));
  }
  Tcl_RestoreInterpState(interp, saved);
}
