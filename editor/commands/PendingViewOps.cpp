// The file, filter, view, server, window-opening, window and information operations: until they are built each does nothing and
// answers 0. They stay silent, because the scripts' bindings call some of them for every
// exposure of a window.
#include "CharType.h"
#include "CommandOps.h"

int OperationOp(int, const char*, int) { return 0; }
int open_general(int, const char**, CharType*) { return 0; }
