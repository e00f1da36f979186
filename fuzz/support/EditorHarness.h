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
// Sets the configured places and sizes of new windows to one of a few extremes, chosen by
// the number; 0 keeps the defaults.
void PickWindowGeometry(unsigned pick);
// Saves the view, closes every window but the base window, reads the view back and saves
// it again: aborts when the reading brings a view number into range or posts a type-count
// or corruption message, or when the scales, origins, window geometry or node positions of
// the two saves differ.
void CheckViewRoundTrip(const char* after);
// Writes the bytes to a file of the scratch folder; its path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);

}  // namespace fuzz
