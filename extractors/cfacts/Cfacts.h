#pragma once

#include <string>
#include <string_view>

// A token-level scan of preprocessed C that finds the functions defined and
// the calls made in their bodies, written as YSF facts:
//   type   <function>  Function
//   calls  <caller>    <callee>
// With locations each fact carries the file, line and column of its name, as
// the preprocessor's line markers give them ("<stdin>" before any marker; the
// name as YsfLocationFile writes it), and every call is written; without, each
// call pair once per function body. Old-style definitions count, and a call
// through a pointer, a member, an element or an address is one of that name. A
// typedef name is a type, never a callee, in the scope that declares it (a block, a
// for loop, a statement expression) until a declaration of the name as a variable,
// a parameter, a function or an enumeration constant hides it; a function declared
// in a body is not called there.
// Functions defined in system headers (line-marker flag 3) are left out.
// False with a message in `error` when the text is not well formed C (an
// unmatched brace, an unterminated comment); the facts found so far are kept.
bool CfactsExtract(std::string_view source, bool locations, std::string& facts, std::string& error);
