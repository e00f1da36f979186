/*
 * Sorts tuples into anchors, bookmarks and others by their relation, using two bit-vectors indexed
 * by pool id that AddAnchorType and AddBookmarkType fill. A tuple's kind is fixed once, in its
 * constructor, so every type must be added before tuples are made. Print adds a "nodeurl" line
 * after each bookmark, and LocationOrder sorts tuples by the text of their fourth component, then
 * by line and column.
 */
#include "HtmlYsfTuple.h"

#include <string>
#include <vector>

namespace {

// Membership by pool id.
std::vector<bool>& AnchorTypes() {
  static std::vector<bool> types;
  return types;
}
std::vector<bool>& BookmarkTypes() {
  static std::vector<bool> types;
  return types;
}

void AddType(std::vector<bool>& types, std::string_view name) {
  uint32_t id = PoolString(name).Id();
  // The vector grows to reach the new id, and every slot it adds is false.
  if (id >= types.size()) types.resize(id + 1, false);
  types[id] = true;
}

bool HasType(const std::vector<bool>& types, PoolString name) {
  // An id beyond the vector's end belongs to a type that was never added.
  return name.Id() < types.size() && types[name.Id()];
}

// Pooled before any input is read, like the library's own constants.
const PoolString& kNodeUrl = NodeUrlRelation();

}  // namespace

const PoolString& NodeUrlRelation() {
  static const PoolString nodeUrl("nodeurl");
  return nodeUrl;
}

void AddAnchorType(std::string_view name) { AddType(AnchorTypes(), name); }
void AddBookmarkType(std::string_view name) { AddType(BookmarkTypes(), name); }

HtmlYsfTuple::HtmlYsfTuple(PoolString relation, PoolString source, PoolString destination,
                           PoolString fourth, int32_t line, int32_t column, PoolString page)
    : YsfTuple(relation, source, destination, fourth, line, column), page(page) {
  SetKind();
}

HtmlYsfTuple::HtmlYsfTuple(const YsfTuple& tuple, PoolString page) : YsfTuple(tuple), page(page) {
  SetKind();
}

void HtmlYsfTuple::SetKind() {
  if (line == 0) {
    kind = kOther;
  } else if (HasType(BookmarkTypes(), relation)) {
    kind = kBookmark;
  } else if (HasType(AnchorTypes(), relation)) {
    kind = kAnchor;
  } else {
    kind = kOther;
  }
}

bool HtmlYsfTuple::Print(FILE* stream, bool keepFourth) const {
  bool ok = YsfTuple::Print(stream, keepFourth);
  if (kind != kBookmark) return ok;
  std::fputs(kNodeUrl.CStr(), stream);
  putc_unlocked('\t', stream);
  PrintQuoted(stream, source.Text());
  putc_unlocked('\t', stream);
  // One component, however the page is named.
  std::string url(page.Text());
  // For example, page "a_0012.html" with anchor 1 gives "a_0012.html#1".
  url += '#';
  url += std::to_string(anchor);
  PrintQuoted(stream, url);
  // False when the tuple or the "nodeurl" line failed, or when the stream's error flag is set.
  return putc_unlocked('\n', stream) != EOF && ok && !ferror_unlocked(stream);
}

bool LocationOrder::operator()(const YsfTuple& a, const YsfTuple& b) const {
  if (int c = ComparePoolTexts(a.fourth, b.fourth)) return c < 0;
  if (a.line != b.line) return a.line < b.line;
  if (a.column != b.column) return a.column < b.column;
  // Ties go to the tuples' own operator<.
  return a < b;
}
