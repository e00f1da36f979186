/*
 * Writes YSF tuples as GXL elements: a type tuple becomes a node with an id and a type, any other
 * tuple becomes an arc numbered by FactIds, and a tuple whose relation is a declared attribute
 * only gets a warning on the standard error stream. Text passes through PutXmlText, which copies
 * runs of plain bytes in one Put and escapes or marks the rest. In the numeric form nodes are
 * named by numbers derived from pool handles instead of their text. Output failure is held by the
 * OutBuffer, checked after each element and once more by the final flush.
 */
#include "GxlElements.h"

#include <algorithm>
#include <cstdio>

#include "DomainFiles.h"
#include "Utf8.h"

namespace {

// kByteMark in UTF-8.
constexpr std::string_view kMark = "\xEF\xBF\xBD";

// Bytes written as they are, in text and in attribute values alike. DEL is
// an XML character, whatever other formats make of it.
struct PlainTable {
  // Bytes below 0x20 and above 0x7F stay false here, so they take the slow path of PutXmlText to
  // be escaped, checked as UTF-8 or marked.
  bool plain[256] = {};
  constexpr PlainTable() {
    for (int c = 0x20; c <= 0x7F; ++c) plain[c] = c != '&' && c != '<' && c != '>' && c != '"';
  }
  constexpr bool operator[](unsigned char c) const { return plain[c]; }
};
constexpr PlainTable kPlainXml;

// Warns about a tuple that names an attribute; the element is left out.
bool WarnAttributeTuple(const YsfTuple& t, bool keepFourth) {
  std::fputs("warning: ignoring YSF atttribute tuple:\n", stderr);
  return t.Print(stderr, keepFourth);
}

void PutQuotedNumber(OutBuffer& out, uint64_t number) {
  out.Put('"');
  out.PutInt(static_cast<int64_t>(number));
  out.Put('"');
}

void PutQuotedText(OutBuffer& out, std::string_view text) {
  out.Put('"');
  PutXmlText(out, text, true);
  out.Put('"');
}

}  // namespace

void PutXmlText(OutBuffer& out, std::string_view text, bool inAttribute) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t plain = 0;
  for (size_t i = 0; i < n;) {
    while (i < n && kPlainXml[p[i]]) ++i;
    if (i == n) break;
    unsigned char c = p[i];
    uint32_t code = c;
    // Bytes from 0x80 are decoded as a UTF-8 sequence; the max with 1 below keeps the scan moving
    // by at least one byte whatever length the decoder reports.
    size_t len = c >= 0x80 ? Utf8Sequence(p + i, n - i, &code) : 1;
    // A valid multi-byte character such as "é" (C3 A9) joins the pending run and advances i by 2;
    // the three excluded code points fall through to be marked.
    if (len > 1 && code != 0xFFFE && code != 0xFFFF && code != kByteMark) {
      i += len;
      continue;
    }
    // The pending run must be written before the replacement so the output keeps the input's
    // order.
    out.Put(text.substr(plain, i - plain));
    switch (c) {
      case '&': out.Put("&amp;"); break;
      case '<': out.Put("&lt;"); break;
      case '>': out.Put("&gt;"); break;
      // Inside an attribute value the quote, tab and newline become references; in element content
      // they are written as they are.
      case '"': out.Put(inAttribute ? "&quot;" : "\""); break;
      case '\t': out.Put(inAttribute ? "&#9;" : "\t"); break;
      case '\n': out.Put(inAttribute ? "&#10;" : "\n"); break;
      case '\r': out.Put("&#13;"); break;
      default:
        // Bytes XML cannot hold: controls, bytes that are not UTF-8, and the
        // bytes of U+FFFE, U+FFFF and of the mark itself.
        PutMarkedBytes(out, kMark, p + i, std::max<size_t>(len, 1));
        break;
    }
    // The next plain run starts after the byte or sequence just replaced.
    i += std::max<size_t>(len, 1);
    plain = i;
  }
  out.Put(text.substr(plain));
}

void PrintGxlStringAttr(OutBuffer& out, std::string_view name, std::string_view text) {
  out.Put("\n  <attr name=\"");
  PutXmlText(out, name, true);
  out.Put("\">\n    <string>");
  PutXmlText(out, text, false);
  out.Put("</string>\n  </attr>");
}

void PrintGxlIntAttr(OutBuffer& out, std::string_view name, int64_t number) {
  out.Put("\n  <attr name=\"");
  PutXmlText(out, name, true);
  out.Put("\">\n    <int>");
  out.PutInt(number);
  out.Put("</int>\n  </attr>");
}

void PrintGxlLocationAttrs(OutBuffer& out, const YsfTuple& t, bool keepFourth) {
  // Locations are written only with -4 and a non-empty fourth component; lineno is left out when
  // the line is 0.
  if (!keepFourth || !t.fourth.NonEmpty()) return;
  PrintGxlStringAttr(out, "file", t.fourth.Text());
  if (t.line != 0) PrintGxlIntAttr(out, "lineno", t.line);
}

bool PrintGxlElement(OutBuffer& out, const YsfTuple& t, const AttributeNames& names,
                     bool keepFourth, FactIds& ids) {
  if (t.relation == TypeRelation) {
    out.Put("<node id=");
    PutQuotedText(out, t.source.Text());
    out.Put(" type=");
    PutQuotedText(out, t.destination.Text());
    out.Put('>');
    std::string_view source = t.source.Text();
    // A source such as "f^12" also gets a name attribute "f"; a source without '^' gets none in
    // this form.
    size_t caret = source.find('^');
    if (caret != std::string_view::npos) PrintGxlStringAttr(out, "name", source.substr(0, caret));
    PrintGxlLocationAttrs(out, t, keepFourth);
    out.Put("</node>\n");
  } else if (IsAttributeTuple(names, t)) {
    // The result here is that of writing the warning, not of out; a failed out shows at the next
    // element or the final flush.
    return WarnAttributeTuple(t, keepFourth);
  } else {
    out.Put("<arc id=");
    // Arc numbers start above every pool handle existing when ids was made, so they never equal a
    // node's number.
    PutQuotedNumber(out, ids.NextRelationId());
    out.Put(" source=");
    PutQuotedText(out, t.source.Text());
    out.Put(" type=");
    PutQuotedText(out, t.relation.Text());
    out.Put(" dest=");
    PutQuotedText(out, t.destination.Text());
    out.Put('>');
    PrintGxlLocationAttrs(out, t, keepFourth);
    out.Put("</arc>\n");
  }
  return !out.Failed();
}

bool PrintNumericGxlElement(OutBuffer& out, const YsfTuple& t, const AttributeNames& names,
                            bool keepFourth, FactIds& ids) {
  if (t.relation == TypeRelation) {
    out.Put("<node id=");
    PutQuotedNumber(out, FactIds::NodeId(t.source));
    out.Put(" type=");
    PutQuotedText(out, t.destination.Text());
    out.Put('>');
    std::string_view source = t.source.Text();
    size_t caret = source.find('^');
    // With "f^12" ysfID is "12" and name "f"; without '^', substr(0, npos) makes the whole source
    // the name.
    if (caret != std::string_view::npos) PrintGxlStringAttr(out, "ysfID", source.substr(caret + 1));
    PrintGxlStringAttr(out, "name", source.substr(0, caret));
    PrintGxlLocationAttrs(out, t, keepFourth);
    out.Put("</node>\n");
  } else if (IsAttributeTuple(names, t)) {
    return WarnAttributeTuple(t, keepFourth);
  } else {
    out.Put("<arc id=");
    PutQuotedNumber(out, ids.NextRelationId());
    out.Put(" source=");
    // NodeId comes from the pool handle, so an arc names the same number as its node's element
    // without any table.
    PutQuotedNumber(out, FactIds::NodeId(t.source));
    out.Put(" type=");
    PutQuotedText(out, t.relation.Text());
    out.Put(" dest=");
    PutQuotedNumber(out, FactIds::NodeId(t.destination));
    out.Put('>');
    PrintGxlLocationAttrs(out, t, keepFourth);
    out.Put("</arc>\n");
  }
  return !out.Failed();
}

bool PrintGxlElements(OutBuffer& out, const YsfTupleSet& set, const AttributeNames& names,
                      bool keepFourth, bool numeric) {
  FactIds ids;
  // ForEachFact stops at the first element that answers false and, without -4, skips repeats that
  // differ only in location.
  bool ok = ForEachFact(set, keepFourth, [&](const YsfTuple& t) {
    return numeric ? PrintNumericGxlElement(out, t, names, keepFourth, ids)
                   : PrintGxlElement(out, t, names, keepFourth, ids);
  });
  // Flush runs first, so buffered elements are still written after a failure, and either failure
  // makes the result false.
  return out.Flush() && ok;
}
