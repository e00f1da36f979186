#pragma once

class CharType;
class GraphArc;
class GraphNode;
class YarlWindow;
struct Tcl_Interp;

// The 25 commands through which the scripts drive the editor.

// Registers every command of the table with the interpreter.
void ycl_register_commands(Tcl_Interp* interp);
// The same, in the form of a package's initialisation routine.
int Yarlcommands_Init(Tcl_Interp* interp);
// Offers the commands to the start-up as the static package "Yarlcommands"; yarledit
// calls it before starting.
void InstallCommands();

// Posts "Wrong number of arguments (%d)" and answers the command's status.
int wrong_args(int argc);

// Argument helpers of the second levels; each posts its error and answers false.
bool CheckArgCount(int argc, int n);
void AppendInt(int value, CharType* result);
// Empty, missing or 0: the active window.
bool WindowByIdText(const char* text, YarlWindow** window);
bool NodeByIdText(const char* text, GraphNode** node);
bool ArcByIdText(const char* text, GraphArc** arc);
// Retypes the arc (WindowSetArcType); posts the error when another arc between its ends
// has that type already, or when the type would make it a level arc into Root or the
// clipboard node.
bool RetypeArcOrSay(GraphArc* arc, int type);

// The operations a command reaches go through this table, so tests can watch the words
// each command hands on. It starts with the operations of CommandOps.h.
struct YclOperations {
  int (*select)(int, int, const char*);
  int (*file)(int, const char*);
  int (*statistics)(int);
  int (*operation)(int, const char*, int);
  int (*server)(int, const char*, const char*);
  int (*view)(int, const char*);
  int (*window)(int, int, int, int, const char*);
  int (*cursor)(int, int);
  int (*special)(int, int, int, int, int, int);
  int (*quit)(int ask);
  int (*move)(int, const char**, CharType*);
  int (*scale)(int, const char**, CharType*);
  int (*node)(int, const char**, CharType*);
  int (*edit)(int, const char**, CharType*);
  int (*event)(int, const char**, CharType*);
  int (*filter)(int, const char**, CharType*);
  int (*openGeneral)(int, const char**, CharType*);
  int (*info)(int, const char**, CharType*);
  int (*param)(int, const char**, CharType*);
};
YclOperations& YclOps();
// Puts the operations of CommandOps.h back.
void ResetYclOps();

// Milliseconds that "sleep" blocks for a count of seconds; 0 for a count of 0 or less.
long long SleepMilliseconds(int seconds);
