// The parameter, statistics and drawing operations: until they are built each does nothing and
// answers 0. They stay silent, because the scripts' bindings call some of them for every
// exposure of a window.
#include "CharType.h"
#include "CommandOps.h"

int StatisticsOp(int) { return 0; }
int SpecialOp(int, int, int, int, int, int) { return 0; }
int ParamCommand(int, const char**, CharType*) { return 0; }
