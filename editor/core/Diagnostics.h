#pragma once

// One-line diagnostics of the editor on the standard error stream.

// The prefix of every diagnostic line.
void SetProgramName(const char* name);
const char* ProgramName();

// Trace lines are printed only while tracing is on ("-v").
void SetTraceFlag(bool on);
bool TraceFlag();

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogAlert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
