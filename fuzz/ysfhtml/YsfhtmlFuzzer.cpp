// Feeds bytes to ysfhtml's readers of outside files: the first byte's low bit picks the
// template file or the source file, its other bits the page options; the rest is the
// file. The source's pages are written for a few bookmarks and anchors at fixed lines; a
// template is then used for the pages of a small fixed source.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "HtmlPageWriter.h"
#include "HtmlYsfTuple.h"
#include "YsfReadWrite.h"

namespace {

void WriteFile(const char* path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

const char kTuples[] =
    "type\tmain\tFunction\tsrc.c,1,1\n"
    "type\thelper\tFunction\tsrc.c,3,5\n"
    "calls\tmain\thelper\tsrc.c,2,3\n"
    "calls\thelper\tmain\tsrc.c,7,1\n"
    "refs\thelper\t\"a b\"\tsrc.c,100,2\n"
    // Enough links on one line that its names are found through the line's index.
    "type\tx\tVar\tsrc.c,4,1\n"
    "type\ta.b^2\tVar\tsrc.c,5,1\n"
    "type\tin\tVar\tsrc.c,6,1\n"
    "calls\tmain\tx\tsrc.c,2,1\n"
    "calls\tmain\tmain\tsrc.c,2,2\n"
    "calls\tmain\ta.b^2\tsrc.c,2,3\n"
    "calls\tmain\tin\tsrc.c,2,4\n"
    "calls\tmain\thelper\tsrc.c,2,5\n"
    "calls\tmain\tx\tsrc.c,2,6\n"
    "calls\tmain\tin\tsrc.c,2,7\n"
    "calls\tmain\ta.b^2\tsrc.c,2,8\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/yarl-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  AddBookmarkType("type");
  AddAnchorType("calls");
  AddAnchorType("refs");
  static const char kSource[] = "int main() {\n  helper();\n}\nvoid helper() {\n\tmain();\n}\n";
  WriteFile("fixed.c", reinterpret_cast<const uint8_t*>(kSource), sizeof kSource - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool useTemplate = data[0] & 1, split = data[0] & 2, preformatted = data[0] & 4;
  HtmlPageWriter writer;
  writer.SetTabWidth(data[0] & 8 ? 4 : 0);
  writer.SetMaxPageLines(data[0] & 16 ? 2 : 0);
  std::string tuples = kTuples;
  if (useTemplate) {
    WriteFile("template.html", data + 1, size - 1);
    if (!writer.ReadTemplateFile("template.html")) return 0;
    for (size_t at; (at = tuples.find("src.c")) != std::string::npos;) tuples.replace(at, 5, "fixed.c");
  } else {
    WriteFile("src.c", data + 1, size - 1);
  }
  FILE* in = fmemopen(tuples.data(), tuples.size(), "r");
  if (in == nullptr) std::abort();
  LocationTupleSet located;
  ReadYsfTuples(in, located, true, true);
  std::fclose(in);
  writer.GeneratePages(located, split, preformatted);
  return 0;
}
