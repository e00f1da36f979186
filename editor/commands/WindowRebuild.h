#pragma once

class List;

// Rebuilds every window, the base window (the oldest) first and the newest last.
void WindowRebuildAll();
// Takes the windows off the list one at a time from the front and rebuilds each that
// is still open.
void WindowRebuildList(List* windows);
