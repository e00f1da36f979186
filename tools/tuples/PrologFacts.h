#pragma once

#include <string>
#include <string_view>

#include "AttributeNames.h"
#include "ConverterOptions.h"
#include "FactIds.h"
#include "OutBuffer.h"
#include "TupleSet.h"
#include "YsfTuple.h"

// Writes a text as a quoted Prolog atom that reads back as the same text.
void PutPrologAtom(OutBuffer& out, std::string_view text);

// One argument of a domain fact: "_" for an empty or "Unknown" component.
void PrintPrologArg(OutBuffer& out, PoolString component);

// One fact per domain tuple: the functor and the chosen components.
void PrintDomainFacts(OutBuffer& out, const YsfTupleSet& set, const char* functor,
                      std::initializer_list<PoolString YsfTuple::*> components);

// Reads the domain's files and writes its facts as it goes; adds the declared
// attribute names, then writes one fact per name. False when a file could not
// be read (the facts so far stay written).
bool LoadDomain(OutBuffer& out, const std::string& domain, AttributeNames& names);

// The facts of one input tuple; false once the output failed.
bool PrintPrologFact(OutBuffer& out, const YsfTuple& tuple, const AttributeNames& names,
                     bool keepFourth, FactIds& ids);
bool PrintNumericPrologFact(OutBuffer& out, const YsfTuple& tuple, const AttributeNames& names,
                            bool keepFourth, FactIds& ids);

// The discontiguous declarations.
void PrintPrologDeclarations(OutBuffer& out);

// The facts of every tuple in set order; false once the output failed.
bool PrintPrologFacts(OutBuffer& out, const YsfTupleSet& set, const AttributeNames& names,
                      bool keepFourth, bool numeric);
