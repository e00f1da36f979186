#pragma once

class GraphNode;
class YarlArc;
class YarlWindow;

// The canvas events that the scripts bind to __event: presses, drags and releases of the
// select and adjust buttons, exposures, scrolling and the destruction of a window. The
// operation itself is EventOp (CommandOps.h).

// The index of the operation name, or -1.
int EventIndex(const char* name);
// Tracks one gesture of one button: kind 1 press, 2 drag, 3 release. True when the
// event counts: a press with no button down, a drag beyond the thresholds, the release.
bool EventGesture(int button, int kind, int x, int y, int z);
// Ends the gesture under way, erasing its rubber band or line: a posting takes the
// pointer, and the button's release no longer reaches the canvas.
void EventEndGesture();
// The press point and the far corner of the last rubber band; false when either is unset.
bool EventGetLastBox(int first[3], int second[3]);
// Renames the node with its views erased and drawn again; the rename's result.
int EventUpdateNodeName(GraphNode* node, const char* name);
void EventUpdateNodeType(GraphNode* node, int type);
// Shows the text, with the arc's id and end names when there is an arc.
void ArcSelectMessage(YarlWindow* window, const char* text, YarlArc* arc);
