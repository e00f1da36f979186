#pragma once

class CharType;

// The second levels of __yarlparam: the editor's settings, the domain's types and
// attribute names, and the editor's arc-type set. ParamCommand (CommandOps.h) splits the
// words.

// Sets one setting; answers the value unless the operation answers something else.
int ParamSetOp(int op, int value);
// Writes the answer into the buffer, which holds the name word (or "") on entry; 1.
int ParamGetOp(int op, char* buffer, int length, const char* second);
// Operations 50 to 54 on the arc-type set; 1 on success, else 0 after a posted error.
int ParamFilterOp(int argc, const char** argv, CharType* result);
