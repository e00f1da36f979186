#pragma once

#include <string>

// Running command text through the command shell (/bin/sh -c). Statuses are
// decoded: the exit status, or 128 plus the number of the signal that ended it.

// `word` as one shell word: unchanged when every character is a letter, a digit
// or one of "_./=,:+@%-", otherwise in single quotes.
std::string ShellQuote(const std::string& word);

// The status of a wait status as the shell reports it.
int ShellDecodeStatus(int waitStatus);

// Runs `command` and waits for it; -1 when it could not be started (errno set).
int ShellRun(const std::string& command);

// Runs `producer | consumer`, each side through its own shell, and waits for
// both. The pipeline fails when either side fails: the consumer's status when
// it failed, else the producer's, except a producer ended by SIGPIPE after the
// consumer succeeded (it stopped reading early). -1 when it could not be
// started (errno set).
int ShellRunPipeline(const std::string& producer, const std::string& consumer);
