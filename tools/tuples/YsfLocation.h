#pragma once

#include <string>
#include <string_view>

// A file name as the file component of a location, so that the tuple reader
// gives it back: that component ends at its first ',', the line at its line
// end, and the blanks before it are skipped, so each such character is
// written as '_'.
std::string YsfLocationFile(std::string_view name);
