// The selection, movement, node and edit operations: until they are built each does nothing and
// answers 0. They stay silent, because the scripts' bindings call some of them for every
// exposure of a window.
#include "CharType.h"
#include "CommandOps.h"

int NodeOp(int, const char**, CharType*) { return 0; }
int EditOp(int, const char**, CharType*) { return 0; }
