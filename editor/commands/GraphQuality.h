#pragma once

class AvlSet;
class HashNodeList;
class List;

// How well a set of subsystem nodes partitions the graph: a partition quality from the
// strengths of the arcs between them, and per node a control and a data encapsulation
// quality. Arc type 0 counts as control, 1 as data; node types 4 and 11 are singled out.

// The report for the views (YarlNode) of the list, shown at the end.
void GraphQuality(List* views);
// Writes its detail lines into the open report; 0 when a write failed.
float PartitionQuality(List* views, float high, float low);
// Sorts the leaving non-level arcs between the listed nodes by their strength (number of
// contributors) into the three sets, ordered by arc id.
void ClassifyByStrength(const HashNodeList& nodes, AvlSet* highSet, AvlSet* mediumSet,
                        AvlSet* lowSet, float high, float low);
