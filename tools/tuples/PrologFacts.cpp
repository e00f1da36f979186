/*
 * Turns tuples into Prolog facts written through an OutBuffer, passing every text through
 * PutPrologAtom so that it reads back as the same bytes. LoadDomain writes the domain's entity,
 * relation and attribute facts and fills the attribute names. PrintPrologFacts later consults
 * those names, through IsAttributeTuple, to tell attribute tuples from relations. It prints each
 * fact in a named form keyed by node texts or a numeric form keyed by node ids, numbering
 * relations with one FactIds per call. The discontiguous declarations are needed because one
 * tuple's output mixes functors, so facts of a functor are not adjacent.
 */
#include "PrologFacts.h"

#include <algorithm>

#include "DomainFiles.h"
#include "Utf8.h"

namespace {

const PoolString& UnknownName() {
  static const PoolString unknown("Unknown");
  return unknown;
}

// Bytes that stand for themselves inside a quoted atom.
struct PlainTable {
  // Printable ASCII except quote and backslash; built at compile time through the constexpr
  // constructor.
  bool plain[256] = {};
  constexpr PlainTable() {
    for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '\'' && c != '\\';
  }
  constexpr bool operator[](unsigned char c) const { return plain[c]; }
};
constexpr PlainTable kPlainAtom;

void PutHexEscape(OutBuffer& out, uint32_t code) {
  static const char kHex[] = "0123456789abcdef";
  char text[16];
  char* p = text + sizeof text;
  // SWI-Prolog refuses U+D8000 to U+DFFFF in the \x...\ form ("Illegal character
  // code") but reads them in its eight-digit \U form.
  bool eight_digits = code >= 0xD8000 && code <= 0xDFFFF;
  if (!eight_digits) *--p = '\\';
  // Digits are written backward from the end of text, at least one of them. Code 0 gives \x0\, and
  // 0xE9 gives \xe9\. 0xD8000 gives \U000d8000, padded to eight digits and without the closing
  // backslash. Eleven bytes at most fit in text.
  for (int digits = 0; code != 0 || digits == 0 || (eight_digits && digits < 8); ++digits) {
    *--p = kHex[code & 0xF];
    code >>= 4;
  }
  *--p = eight_digits ? 'U' : 'x';
  *--p = '\\';
  out.Put(std::string_view(p, static_cast<size_t>(text + sizeof text - p)));
}

// The part of a node name before its first '^', and the part after it.
std::string_view NamePart(std::string_view name) { return name.substr(0, name.find('^')); }

// The "file" and "lineno" attributes of a numbered subject.
void PutFileAttributes(OutBuffer& out, const YsfTuple& t, bool keepFourth, uint64_t id) {
  // File attributes only with keepFourth and a file component; lineno only when the line is
  // nonzero.
  if (!keepFourth || !t.fourth.NonEmpty()) return;
  out.Put("\nattribute(");
  out.PutInt(static_cast<int64_t>(id));
  out.Put(", 'file', ");
  PutPrologAtom(out, t.fourth.Text());
  out.Put(").");
  if (t.line != 0) {
    out.Put("\nattribute(");
    out.PutInt(static_cast<int64_t>(id));
    out.Put(", 'lineno', ");
    out.PutInt(t.line);
    out.Put(").");
  }
}

}  // namespace

void PutPrologAtom(OutBuffer& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  out.Put('\'');
  // Runs of plain bytes are copied by one Put each rather than byte by byte.
  size_t plain = 0;  // start of the run not yet written
  for (size_t i = 0; i < n;) {
    while (i < n && kPlainAtom[p[i]]) ++i;
    if (i == n) break;
    unsigned char c = p[i];
    uint32_t code = c;
    // Non-ASCII bytes are read as one UTF-8 sequence, so a valid sequence becomes a single escape
    // of its code: é, bytes C3 A9, gives \xe9\.
    size_t len = c >= 0x80 ? Utf8Sequence(p + i, n - i, &code) : 1;
    // The pending plain run goes out before the escape, keeping the bytes in order.
    out.Put(text.substr(plain, i - plain));
    if (c >= 0x80 && (len == 0 || code == kByteMark)) {
      // Read as a Latin-1 character, a byte would be the atom of a UTF-8 name.
      PutMarkedBytes(out, "\\xfffd\\", p + i, std::max<size_t>(len, 1));
      // At least one byte is consumed even when len is 0, so the loop always advances.
      i += std::max<size_t>(len, 1);
      plain = i;
      continue;
    }
    switch (c) {
      case '\'': out.Put("\\'"); break;
      case '\\': out.Put("\\\\"); break;
      case '\n': out.Put("\\n"); break;
      case '\t': out.Put("\\t"); break;
      case '\r': out.Put("\\r"); break;
      // Control characters and every character beyond ASCII are escaped, so
      // the facts read back alike whatever the reader's locale.
      default: PutHexEscape(out, code); break;
    }
    i += len;
    plain = i;
  }
  // The tail after the last escape, or the whole text when nothing needed escaping; an empty text
  // gives ''.
  out.Put(text.substr(plain));
  out.Put('\'');
}

void PrintPrologArg(OutBuffer& out, PoolString component) {
  // The anonymous variable lets the fact match any value for an empty (id 0) or "Unknown"
  // component.
  if (!component.NonEmpty() || component == UnknownName()) {
    out.Put('_');
  } else {
    PutPrologAtom(out, component.Text());
  }
}

// Member pointers choose the components, so one routine prints entity/1 from relation and
// relation/3 from source, relation and destination, for example relation(a, b, c).
void PrintDomainFacts(OutBuffer& out, const YsfTupleSet& set, const char* functor,
                      std::initializer_list<PoolString YsfTuple::*> components) {
  for (size_t i = 0; i < set.size(); ++i) {
    YsfTuple t = set[i];
    out.Put(functor);
    out.Put('(');
    const char* separator = "";
    for (PoolString YsfTuple::*component : components) {
      out.Put(separator);
      PrintPrologArg(out, t.*component);
      separator = ", ";
    }
    out.Put(").\n");
  }
}

bool LoadDomain(OutBuffer& out, const std::string& domain, AttributeNames& names) {
  YsfTupleSet nodes, arcs, attributes;
  if (!ReadDomainFile(domain, "Yarlnode", nodes)) return false;
  PrintDomainFacts(out, nodes, "entity", {&YsfTuple::relation});
  if (!ReadDomainFile(domain, "Yarlarc", arcs)) return false;
  PrintDomainFacts(out, arcs, "relation",
                   {&YsfTuple::source, &YsfTuple::relation, &YsfTuple::destination});
  if (!ReadDomainFile(domain, "Yarlattr", attributes)) return false;
  for (size_t i = 0; i < attributes.size(); ++i) names.Add(DomainAttributeName(attributes[i]));
  // Every name in names is written, including any added before this call, in sorted order rather
  // than read order.
  for (PoolString name : names.Sorted()) {
    out.Put("attribute(_, ");
    PutPrologAtom(out, name.Text());
    out.Put(").\n");
  }
  return true;
}

void PrintPrologDeclarations(OutBuffer& out) {
  out.Put(":- discontiguous(entity/1).\n");
  out.Put(":- discontiguous(entity/2).\n");
  out.Put(":- discontiguous(relation/3).\n");
  out.Put(":- discontiguous(relation/4).\n");
  out.Put(":- discontiguous(attribute/2).\n");
  out.Put(":- discontiguous(attribute/3).\n\n");
}

// A type tuple gives an entity fact on the node text, and an attribute tuple gives attribute/3.
// Any other tuple gives a numbered relation/4 whose file attributes are keyed by that number.
bool PrintPrologFact(OutBuffer& out, const YsfTuple& t, const AttributeNames& names,
                     bool keepFourth, FactIds& ids) {
  if (t.relation == TypeRelation) {
    out.Put("entity(");
    PutPrologAtom(out, t.source.Text());
    out.Put(", ");
    PutPrologAtom(out, t.destination.Text());
    out.Put(").");
    std::string_view source = t.source.Text();
    size_t caret = source.find('^');
    // Only a source with a caret gets a name attribute: "foo^12" gives attribute('foo^12', 'name',
    // 'foo').
    if (caret != std::string_view::npos) {
      out.Put("\nattribute(");
      PutPrologAtom(out, source);
      out.Put(", 'name', ");
      PutPrologAtom(out, source.substr(0, caret));
      out.Put(").");
    }
    // Keyed by the source atom, not a number, so PutFileAttributes cannot serve here.
    if (keepFourth && t.fourth.NonEmpty()) {
      out.Put("\nattribute(");
      PutPrologAtom(out, source);
      out.Put(", 'file', ");
      PutPrologAtom(out, t.fourth.Text());
      out.Put(").");
      if (t.line != 0) {
        out.Put("\nattribute(");
        PutPrologAtom(out, source);
        out.Put(", 'lineno', ");
        out.PutInt(t.line);
        out.Put(").");
      }
    }
  } else if (IsAttributeTuple(names, t)) {
    out.Put("attribute(");
    PutPrologAtom(out, t.source.Text());
    out.Put(", ");
    PutPrologAtom(out, t.relation.Text());
    out.Put(", ");
    PutPrologAtom(out, t.destination.Text());
    out.Put(").\n");
    // Attribute facts carry their own newline and return early, skipping the shared one below.
    return !out.Failed();
  } else {
    // Only relation tuples take an id, so ids count relations alone.
    uint64_t id = ids.NextRelationId();
    out.Put("relation(");
    out.PutInt(static_cast<int64_t>(id));
    out.Put(", ");
    PutPrologAtom(out, t.source.Text());
    out.Put(", ");
    PutPrologAtom(out, t.relation.Text());
    out.Put(", ");
    PutPrologAtom(out, t.destination.Text());
    out.Put(").");
    PutFileAttributes(out, t, keepFourth, id);
  }
  // Each tuple's facts end with one newline; the facts after the first began with their own "\n".
  out.Put('\n');
  return !out.Failed();
}

bool PrintNumericPrologFact(OutBuffer& out, const YsfTuple& t, const AttributeNames& names,
                            bool keepFourth, FactIds& ids) {
  if (t.relation == TypeRelation) {
    // The node is named by the id NodeId gives for its source, and relation facts below use the
    // same call for their endpoints.
    uint64_t node = FactIds::NodeId(t.source);
    out.Put("entity(");
    out.PutInt(static_cast<int64_t>(node));
    out.Put(", ");
    PutPrologAtom(out, t.destination.Text());
    out.Put(").");
    std::string_view source = t.source.Text();
    size_t caret = source.find('^');
    // "foo^12" gives ysfID '12' and name 'foo'; "bar" has no caret and gets only name 'bar'.
    if (caret != std::string_view::npos) {
      out.Put("\nattribute(");
      out.PutInt(static_cast<int64_t>(node));
      out.Put(", 'ysfID', ");
      PutPrologAtom(out, source.substr(caret + 1));
      out.Put(").");
    }
    out.Put("\nattribute(");
    out.PutInt(static_cast<int64_t>(node));
    out.Put(", 'name', ");
    PutPrologAtom(out, NamePart(source));
    out.Put(").");
    // File attributes here are keyed by the node id, and for a relation by its relation id.
    PutFileAttributes(out, t, keepFourth, node);
  } else if (IsAttributeTuple(names, t)) {
    out.Put("attribute(");
    out.PutInt(static_cast<int64_t>(FactIds::NodeId(t.source)));
    out.Put(", ");
    PutPrologAtom(out, t.relation.Text());
    out.Put(", ");
    PutPrologAtom(out, t.destination.Text());
    out.Put(").\n");
    return !out.Failed();
  } else {
    uint64_t id = ids.NextRelationId();
    out.Put("relation(");
    out.PutInt(static_cast<int64_t>(id));
    out.Put(", ");
    out.PutInt(static_cast<int64_t>(FactIds::NodeId(t.source)));
    out.Put(", ");
    PutPrologAtom(out, t.relation.Text());
    out.Put(", ");
    out.PutInt(static_cast<int64_t>(FactIds::NodeId(t.destination)));
    out.Put(").");
    PutFileAttributes(out, t, keepFourth, id);
  }
  out.Put('\n');
  return !out.Failed();
}

bool PrintPrologFacts(OutBuffer& out, const YsfTupleSet& set, const AttributeNames& names,
                      bool keepFourth, bool numeric) {
  // A fresh FactIds per call, so relation numbering starts over with each call.
  FactIds ids;
  bool ok = ForEachFact(set, keepFourth, [&](const YsfTuple& t) {
    return numeric ? PrintNumericPrologFact(out, t, names, keepFourth, ids)
                   : PrintPrologFact(out, t, names, keepFourth, ids);
  });
  // Flush runs even after a failed fact, so held bytes are written; the result is false if either
  // failed.
  return out.Flush() && ok;
}
