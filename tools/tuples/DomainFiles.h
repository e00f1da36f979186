#pragma once

#include <string>

#include "AttributeNames.h"
#include "TupleSet.h"
#include "YsfTuple.h"

// The converters read the editor's domain files as YSF: quiet, without
// locations, so short lines give tuples with empty components.

// Reads one file of the domain into the set. On failure the message is on the
// standard error stream and the caller ends with status 1.
bool ReadDomainFile(const std::string& domain, const char* fileName, YsfTupleSet& set);

// The name a "Yarlattr" line declares: its last non-empty component.
PoolString DomainAttributeName(const YsfTuple& tuple);

// Reads "Yarlnode", "Yarlarc" and "Yarlattr" and adds the declared attribute
// names; false when a file is missing or unreadable.
bool ReadDomainFiles(const std::string& domain, YsfTupleSet& nodes, YsfTupleSet& arcs,
                     AttributeNames& names);

inline bool IsAttributeTuple(const AttributeNames& names, const YsfTuple& tuple) {
  return names.Contains(tuple.relation);
}
