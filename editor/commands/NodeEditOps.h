#pragma once

class ArcTypeSet;
class GraphNode;
class YarlWindow;

// The helpers of __node and __edit (the operations themselves are in CommandOps.h).

// "in" 0, "out" 1, "any" 2; anything else posts "Invalid arc direction (%s)" and gives -1.
int ParseArcDirection(const char* text);
// Fills the set from arc type names; false when an unknown name's alert was not answered 0.
bool ParseArcTypeList(int count, const char* const* names, ArcTypeSet& types);
// True for a GENERAL window; for any other kind, whether the user goes on after the alert.
bool CheckGeneralWindow(const char* windowText);
// Opens a GENERAL window on the node beside the active window, makes it active and shows
// it; null after "No base window".
YarlWindow* OpenGeneralWindow(GraphNode* node);
