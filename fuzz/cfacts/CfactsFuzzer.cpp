// Feeds bytes to cfacts as preprocessed C. The first byte's low bit puts a line marker
// naming the text itself first, so that columns are looked up in an original that
// differs from the preprocessed lines wherever the marker moves them. Facts without
// locations must be those with locations, the locations left out and each call pair
// written once per body. And what a body declares stays in it: a function first that
// declares each name of the facts as a function, and one that declares it as a
// function in one block, as a type in the next, hidden by a variable in a block
// within it where the name is called, and as a type in a last block, add their own
// facts and change nothing else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Cfacts.h"

namespace {

std::string OncePerBody(const std::string& located) {
  std::string facts;
  std::set<std::string> called;
  for (size_t at = 0, end; (end = located.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = located.substr(at, end - at);
    size_t third = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
    if (third == std::string::npos) std::abort();
    line.resize(third);
    if (line.compare(0, 5, "type\t") == 0) {
      called.clear();
    } else if (!called.insert(line).second) {
      continue;
    }
    facts += line + "\n";
  }
  return facts;
}

// A definition whose blocks declare the names of the facts, and its own facts.
std::string Declaring(const std::string& facts, std::string& itsFacts) {
  std::set<std::string> names;
  size_t end;
  for (size_t at = 0; names.size() < 64 && (end = facts.find('\n', at)) != std::string::npos;
       at = end + 1) {
    std::string line = facts.substr(at, end - at);
    size_t second = line.find('\t') + 1;
    size_t third = line.find('\t', second) + 1;
    names.insert(line.substr(second, third - 1 - second));
    names.insert(line.substr(third));
  }
  names.erase("Function");
  std::string types, functions, variables, calls;
  itsFacts = "type\tzz_declares\tFunction\ntype\tzz_scope\tFunction\n";
  for (const std::string& name : names) {
    types += " typedef int " + name + ";";
    functions += " extern int " + name + "(int);";
    variables += " int " + name + ";";
    calls += " " + name + "(0);";
    itsFacts += "calls\tzz_scope\t" + name + "\n";
  }
  // Functions; types, hidden by variables in an inner block; types again, last.
  return "void zz_declares(void) {" + functions + " }\nvoid zz_scope(void) {\n {" + functions +
         " }\n {" + types + " {" + variables + calls + " } }\n {" + types + " }\n}\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/yarl-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    FILE* file = std::fopen("orig.c", "wb");
    if (file == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    text = "# 1 \"orig.c\"\n" + text;
  }
  std::string plain, located, plainError, locatedError;
  bool plainOk = CfactsExtract(text, false, plain, plainError);
  bool locatedOk = CfactsExtract(text, true, located, locatedError);
  if (plainOk != locatedOk || plainError != locatedError) std::abort();
  if (OncePerBody(located) != plain) std::abort();
  std::string itsFacts, declared, declaredError;
  std::string prefix = Declaring(plain, itsFacts);
  bool declaredOk = CfactsExtract(prefix + text, false, declared, declaredError);
  if (declaredOk != plainOk || declared != itsFacts + plain) std::abort();
  return 0;
}
