#pragma once

class List;
class YarlNode;

// Orderings of a list of node views, in place; equal views keep their list order.
void SortNodesByY(List& views);
void SortNodesByX(List& views);
void SortNodesDiagonal(List& views);
// Rows of ceil(sqrt(n)) views by ascending y, each row by ascending x.
void SortNodesInGrid(List& views);

// (key, element), both node views: the sign of the difference of their y, or x.
int CompareNodeY(const void* key, const void* element);
int CompareNodeX(const void* key, const void* element);
