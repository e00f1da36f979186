#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ModelCheck.h"

// The editor as start-up leaves it, without a display: recording drawing surfaces, the C
// domain of the project's samples, the clipboard node, a base window showing Root.
namespace fuzz {

// Once per process: domain, clipboard, composite-arc step; the working folder becomes a
// private scratch folder.
void StartEditor();
// Before each input: a base window showing Root, active.
void OpenEditor();
// After each input: every window closed and the model freed, as a reset does.
void CloseEditor();
// Aborts with the fault when the model is not sound, unless the fault begins with a text
// of YARL_FUZZ_TOLERATE ("text|text").
void CheckModel(const char* after, const ModelCheckOptions& options = {});
// Writes the bytes to a file of the scratch folder; its path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);

}  // namespace fuzz
