/*
 * Copies the name, turning each comma, newline and leading blank into '_'.
 */
#include "YsfLocation.h"

std::string YsfLocationFile(std::string_view name) {
  std::string file(name);
  bool leading = true;
  for (char& c : file) {
    leading = leading && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    if (c == ',' || c == '\n' || leading) c = '_';
  }
  return file;
}
