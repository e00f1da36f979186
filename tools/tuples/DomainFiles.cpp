/*
 * Locates a domain's files under $YARL/Yarl/domain/<domain>, or under ./<domain> when YARL is
 * unset, reads each into a tuple set, and collects the attribute names that the Yarlattr file
 * declares. ReadDomainFiles stops at the first file that fails, so the files after it stay unread
 * and their sets stay as they were.
 */
#include "DomainFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "OpenForReading.h"
#include "YsfReadWrite.h"

bool ReadDomainFile(const std::string& domain, const char* fileName, YsfTupleSet& set) {
  std::string path;
  if (const char* root = std::getenv("YARL")) {
    path = std::string(root) + "/Yarl/domain/" + domain + "/" + fileName;
  } else {
    std::fprintf(stderr, "$YARL not set, looking for domain files in ./%s.\n", domain.c_str());
    path = "./" + domain + "/" + fileName;
  }
  FILE* file = OpenForReading(path.c_str());
  if (file == nullptr) {
    // What stands there is no regular file: it opens, but gives no domain to read.
    std::fprintf(stderr,
                 errno == EINVAL ? "error reading Yarl domain file %s."
                                 : "unable to open Yarl domain file %s.",
                 path.c_str());
    return false;
  }
  bool ok = ReadYsfTuples(file, set, false, true);
  std::fclose(file);
  if (!ok) std::fprintf(stderr, "error reading Yarl domain file %s.", path.c_str());
  return ok;
}

PoolString DomainAttributeName(const YsfTuple& tuple) {
  // The last non-empty component wins: a tuple with relation "attr", source "size" and an empty
  // destination gives "size"; one with only a relation gives the relation.
  if (tuple.destination.NonEmpty()) return tuple.destination;
  if (tuple.source.NonEmpty()) return tuple.source;
  return tuple.relation;
}

bool ReadDomainFiles(const std::string& domain, YsfTupleSet& nodes, YsfTupleSet& arcs,
                     AttributeNames& names) {
  YsfTupleSet attributes;
  if (!ReadDomainFile(domain, "Yarlnode", nodes) || !ReadDomainFile(domain, "Yarlarc", arcs) ||
      !ReadDomainFile(domain, "Yarlattr", attributes))
    return false;
  // Add skips repeats, so a name declared twice, or already added from the options, is kept once.
  for (size_t i = 0; i < attributes.size(); ++i) names.Add(DomainAttributeName(attributes[i]));
  return true;
}
