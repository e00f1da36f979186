// Feeds bytes to one domain file through the domain loader: the first byte picks the file
// (Yarlnode, Yarlarc, Yarlattr, Yarlcolor), the rest is its content; the other files are
// missing, so their defaults apply. Every type must have a name that finds it or a later
// type of the same name (a repeated name leads to the newest), a colour, and end types
// in range; no attribute may be nameless. A view saved over the domain must read back.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EditorHarness.h"
#include "Config.h"
#include "YarlDomain.h"

namespace {

const char* const kFiles[] = {"Yarlnode", "Yarlarc", "Yarlattr", "Yarlcolor"};

void Fail(const char* what, int type) {
  std::fprintf(stderr, "domain unsound: %s (type %d)\n", what, type);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::StartEditor();
  mkdir("d", 0777);
  for (const char* file : kFiles) std::remove((std::string("d/") + file).c_str());
  const char* chosen = kFiles[data[0] % 4];
  fuzz::WriteInput((std::string("d/") + chosen).c_str(), data + 1, size - 1);
  ConfigSet("YARLINIT", ".");
  YinitSetDomain("d");
  YarlDomain* d = YinitGetDomain();
  for (int t = 0; t < d->NumNodeTypes(); ++t) {
    const char* name = d->NodeTypeName(t);
    if (name == nullptr || name[0] == '\0') Fail("node type without a name", t);
    int found = d->NodeType(name);
    if (found < t || std::strcmp(d->NodeTypeName(found), name) != 0) Fail("node type not found by its name", t);
    DomainColor c;
    if (d->GetNodeColor(t, c) != 1) Fail("node type without a colour", t);
  }
  for (int t = 0; t < d->NumArcTypes(); ++t) {
    const char* name = d->ArcTypeName(t);
    if (name == nullptr || name[0] == '\0') Fail("arc type without a name", t);
    // Names that begin with "any" read as the any-type.
    int found = d->ArcType(name);
    if (std::strncmp(name, "any", 3) != 0 && (found < t || std::strcmp(d->ArcTypeName(found), name) != 0))
      Fail("arc type not found by its name", t);
    DomainColor c;
    if (d->GetArcColor(t, c) != 1) Fail("arc type without a colour", t);
    int source = d->ArcSrcType(t), destination = d->ArcDstType(t);
    if (source < -1 || source >= d->NumNodeTypes() || destination < -1 || destination >= d->NumNodeTypes())
      Fail("arc type with an end type out of range", t);
  }
  AvlIter it = nullptr;
  for (const char* a = d->FirstNodeAttr(it); a != nullptr; a = YarlDomain::NextNodeAttr(it)) {
    if (a[0] == '\0') Fail("node attribute without a name", -1);
  }
  it = nullptr;
  for (const char* a = d->FirstArcAttr(it); a != nullptr; a = YarlDomain::NextArcAttr(it)) {
    if (a[0] == '\0') Fail("arc attribute without a name", -1);
  }
  // A view of the base window over this domain reads back, also after an arc type is
  // added, whatever the configured window geometry.
  fuzz::PickWindowGeometry(data[0] / 4);
  fuzz::OpenEditor();
  if ((data[0] & 0x80) != 0) d->NewArcType("added");
  fuzz::CheckViewRoundTrip("a domain loaded");
  fuzz::CloseEditor();
  fuzz::PickWindowGeometry(0);
  return 0;
}
