#pragma once

#include "core/UiMode.h"

#include <string>

// The state file ".tarvState": the screen, volume step and playing state
// of the previous run.
struct SessionState {
    UiMode mode = BrowserMode;
    int volumeStep = 10;
    int playing = 0;  // 1: the daemon was playing at exit
};

extern const char* const kSessionStateFile;

// Reads the state file. One that is missing or cannot be read gives the
// first run's state (library, step 10, not playing), with the reason printed.
// A volume step outside 1 to 20 reads as 10; the mode is taken as it stands.
SessionState readSessionState(const std::string& fileName);
// Replaces the state file whole (never truncated halfway); false, with the
// reason printed, when it could not be written.
bool writeSessionState(const std::string& fileName, const SessionState& state);
