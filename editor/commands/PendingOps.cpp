// The operations whose work comes with later modules: until then each does nothing and
// answers 0. They stay silent, because the scripts' bindings call some of them for every
// exposure of a window.
#include "CharType.h"
#include "CommandOps.h"

int SelectOp(int, int, const char*) { return 0; }
int FileOp(int, const char*) { return 0; }
int StatisticsOp(int) { return 0; }
int OperationOp(int, const char*, int) { return 0; }
int ServerOp(int, const char*, const char*) { return 0; }
int ViewOp(int, const char*) { return 0; }
int WindowOp(int, int, int, int, const char*) { return 0; }
int CursorOp(int, int) { return 0; }
int SpecialOp(int, int, int, int, int, int) { return 0; }
int MoveOp(int, const char**, CharType*) { return 0; }
int ScaleOp(int, const char**, CharType*) { return 0; }
int NodeOp(int, const char**, CharType*) { return 0; }
int EditOp(int, const char**, CharType*) { return 0; }
int FilterOp(int, const char**, CharType*) { return 0; }
int open_general(int, const char**, CharType*) { return 0; }
int InfoCommand(int, const char**, CharType*) { return 0; }
int ParamCommand(int, const char**, CharType*) { return 0; }
