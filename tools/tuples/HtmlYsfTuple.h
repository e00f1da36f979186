#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "YsfTuple.h"

// ysfhtml's tuple: a YsfTuple with the page and anchor of its location and
// its kind, fixed when the tuple is made from the anchor and bookmark types.
class HtmlYsfTuple : public YsfTuple {
 public:
  enum Kind : int32_t { kOther = 0, kAnchor = 1, kBookmark = 2 };

  HtmlYsfTuple(PoolString relation, PoolString source, PoolString destination, PoolString fourth,
               int32_t line, int32_t column, PoolString page);
  explicit HtmlYsfTuple(const YsfTuple& tuple, PoolString page = EmptyString);

  // The tuple, then for a bookmark its "nodeurl" line.
  bool Print(FILE* stream, bool keepFourth) const override;

  // Page and anchor take no part in any order, so they may be set while the
  // tuple sits in an ordered set.
  mutable PoolString page;
  mutable int32_t anchor = 0;
  int32_t kind = kOther;

 private:
  void SetKind();
};

void AddAnchorType(std::string_view name);
void AddBookmarkType(std::string_view name);

const PoolString& NodeUrlRelation();

// Fourth component (by text), line, column, then the tools' order.
struct LocationOrder {
  bool operator()(const YsfTuple& a, const YsfTuple& b) const;
};

// By node: the source of a "type" tuple, the destination of any other, by text.
struct NodeIdOrder {
  static PoolString Key(const YsfTuple& t) {
    return t.relation == TypeRelation ? t.source : t.destination;
  }
  bool operator()(const YsfTuple& a, const YsfTuple& b) const { return Key(a) < Key(b); }
};
