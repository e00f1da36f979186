#pragma once

#include <cstddef>

// The cobfacts program: options, usage and one parse of one input.

// Runs the whole program on its arguments and returns the exit status.
int cobfacts_main(int argc, char** argv);

void usage(const char* program_name);

// Parses a file (or the standard input when path is null); 0, 1 or 2.
int parse_file(const char* path);

// Parses text held in memory under the given input name, with the options already set.
int parse_bytes(const char* data, std::size_t size, const char* input_name);
