#pragma once

#include <string>
#include <vector>

// One run of yarlparse: a preprocessor piped into a child fact extractor for
// each source file.
struct YarlparseOptions {
  std::string preprocessor;    // command text, -D and -I options appended as words
  std::string child = "cfacts";  // command text
  std::string childOptions;    // each option as a word with a blank before it
  bool hasOutput = false;
  std::string outputFile;
  bool wait = false;
  bool help = false;
  std::vector<std::string> files;
};

// The preprocessor from YARLCPP (nullptr when unset; then "cc -E" and a notice).
void YarlparseSetPreprocessor(const char* program, const char* yarlcpp, YarlparseOptions& options);

// Reads the options of argv[1..argc-1]; stops at once at -h.
void YarlparseReadOptions(int argc, char** argv, YarlparseOptions& options);

// The two sides of the pipeline for `file`; the command line echoed is
// producer, " | " and consumer.
struct YarlparsePipeline {
  std::string producer;
  std::string consumer;
};
YarlparsePipeline YarlparseCommandLine(const YarlparseOptions& options, const std::string& file);

// The usage text, then the child's own description of its options.
void usage(const char* program, const std::string& child);

// Checks the source files, resets the output file and runs one pipeline per
// file; returns the exit status of the run.
int YarlparseRun(const char* program, const YarlparseOptions& options);
