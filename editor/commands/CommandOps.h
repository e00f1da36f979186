#pragma once

class CharType;
struct YarlPoint;

// The second-level operations behind the commands. Those whose work is not in place yet
// do nothing and answer 0 (PendingOps.cpp); each moves out of that file into its own
// module as it is built.

// Numbers and texts taken from the words; a missing text is null.
int SelectOp(int op, int value, const char* text);
int FileOp(int op, const char* text);
int StatisticsOp(int op);
int OperationOp(int op, const char* text, int value);
int ServerOp(int op, const char* a, const char* b);
int ViewOp(int op, const char* path);
int WindowOp(int op, int window, int a, int b, const char* text);
int CursorOp(int x, int y);
int SpecialOp(int w1, int w2, int w3, int w4, int w5, int w6);

// The operation parses the words itself (argv[0] is the command's name) and fills the
// result string.
int MoveOp(int argc, const char** argv, CharType* result);
int ScaleOp(int argc, const char** argv, CharType* result);
int NodeOp(int argc, const char** argv, CharType* result);
int EditOp(int argc, const char** argv, CharType* result);
int EventOp(int argc, const char** argv, CharType* result);
int FilterOp(int argc, const char** argv, CharType* result);
int open_general(int argc, const char** argv, CharType* result);
// __info and __yarlparam split their words in ways of their own.
int InfoCommand(int argc, const char** argv, CharType* result);
int ParamCommand(int argc, const char** argv, CharType* result);
