#pragma once

// The start of a run, alike in every program: the first call of its main.

// A standard stream closed at start keeps its number held by a placeholder that fails
// every read and write as the closed descriptor would, so that no file or pipe the
// program opens takes the number and receives what was meant for the stream.
void ProgramStart();
