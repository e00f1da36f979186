// Feeds bytes to cfacts as preprocessed C. The first byte's low bit puts a line marker
// naming the text itself first, so that columns are looked up in an original that
// differs from the preprocessed lines wherever the marker moves them. Facts without
// locations must be those with locations, the locations left out and each call pair
// written once per body. And what a body declares stays in it: a function first that
// declares each name of the facts as a function, and one that declares it as a
// function in one block, as a type in the next, hidden by a variable in a block
// within it where the name is called, and as a type in a last block, add their own
// facts and change nothing else; so do functions where the types are hidden by each
// statement that declares (a for clause, an enumeration, alone or in a sizeof, a
// statement expression) and
// hold again after it. A last function calls each name in parentheses as a member of a
// call's result, through a pointer and a cast, with parameters that define types.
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
  std::string text = "void zz_declares(void) {" + functions + " }\nvoid zz_scope(void) {\n {" +
                     functions + " }\n {" + types + " {" + variables + calls + " } }\n {" +
                     types + " }\n}\n";
  if (names.empty()) return text;
  // Types hidden by each statement that declares, called inside it; after it they are
  // types again, and (N)(mN)(0) casts a call of the marker mN. No name starts as the
  // markers do, so that none is a type.
  std::string marker = "zz_";
  for (auto name = names.begin(); name != names.end();) {
    if (name->compare(0, marker.size(), marker) == 0) {
      marker = "z" + marker;
      name = names.begin();
    } else {
      ++name;
    }
  }
  std::string list, hidden, after;
  for (const std::string& name : names) {
    list += (list.empty() ? " " : ", ") + name;
    hidden += " " + name + "(0);";
    after += " (" + name + ")(" + marker + name + ")(0);";
  }
  const std::string scoped[][2] = {
      {"zz_for", " for (int" + list + ";;) if (0) ; else {" + hidden + " }"},
      {"zz_enum", " { enum {" + list + " };" + hidden + " }"},
      {"zz_sizeof", " { (void)sizeof(enum {" + list + " });" + hidden + " }"},
      {"zz_braces", " int " + marker + " = ({ int" + list + ";" + hidden + " 0; });"},
  };
  for (const auto& [function, statement] : scoped) {
    text += "void " + function + "(void) {" + types + statement + after + " }\n";
    itsFacts += "type\t" + function + "\tFunction\n";
    for (const std::string& name : names) itsFacts += "calls\t" + function + "\t" + name + "\n";
    for (const std::string& name : names) {
      itsFacts += "calls\t" + function + "\t" + marker + name + "\n";
    }
  }
  // Each name called as a member of a call's result, in parentheses, through a pointer
  // and a cast, of a cast call's result, in a definition whose parameters define types.
  const std::string get = marker + "get(0)", val = marker + "val(0)";
  std::string shapes;
  for (const std::string& name : names) {
    shapes += " (" + get + "->" + name + ")(1); (*" + get + "->" + name + ")(2); (" + val + "." +
              name + ")(3); (*(int (*)(int))" + get + "->" + name + ")(4); ((" + val + ".s->" +
              name + "))(5); (*" + val + ".t[0]." + name + ")(6); (((struct " + marker + "S *)" +
              get + ")->" + name + ")(7); ((struct " + marker + "S *)" + get + ")->a[0]->" + name +
              "(8);";
  }
  const std::string function = marker + "shapes";
  text += "void " + function + "(struct " + marker + "S { int a; } *p, enum { " + marker +
          "E } e, int b[sizeof(union { int c; })]) {" + shapes + " }\n";
  itsFacts += "type\t" + function + "\tFunction\n";
  for (auto name = names.begin(); name != names.end(); ++name) {
    if (name == names.begin()) itsFacts += "calls\t" + function + "\t" + marker + "get\n";
    itsFacts += "calls\t" + function + "\t" + *name + "\n";
    if (name == names.begin()) itsFacts += "calls\t" + function + "\t" + marker + "val\n";
  }
  return text;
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
