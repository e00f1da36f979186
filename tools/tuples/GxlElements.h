#pragma once

#include <string_view>

#include "AttributeNames.h"
#include "ConverterOptions.h"
#include "FactIds.h"
#include "OutBuffer.h"
#include "TupleSet.h"
#include "YsfTuple.h"

// Writes a text escaped for XML: markup characters as entities (and, inside
// an attribute value, the quote and the blanks that a parser would normalise
// as character references); characters XML cannot carry, and bytes that are
// not UTF-8, as U+FFFD.
void PutXmlText(OutBuffer& out, std::string_view text, bool inAttribute);

void PrintGxlStringAttr(OutBuffer& out, std::string_view name, std::string_view text);
void PrintGxlIntAttr(OutBuffer& out, std::string_view name, int64_t number);
void PrintGxlLocationAttrs(OutBuffer& out, const YsfTuple& tuple, bool keepFourth);

// The element of one tuple, or the warning for an attribute tuple; false once
// an output failed.
bool PrintGxlElement(OutBuffer& out, const YsfTuple& tuple, const AttributeNames& names,
                     bool keepFourth, FactIds& ids);
bool PrintNumericGxlElement(OutBuffer& out, const YsfTuple& tuple, const AttributeNames& names,
                            bool keepFourth, FactIds& ids);

// The elements of every tuple in set order; false once an output failed.
bool PrintGxlElements(OutBuffer& out, const YsfTupleSet& set, const AttributeNames& names,
                      bool keepFourth, bool numeric);
