// Run directories laid out by scripts/layout for the built program, the
// benchmarks and the end-to-end tests.
#pragma once

#include <string>

// A port of 127.0.0.1 that nothing listens on just now.
int freeLoopbackPort();

// scripts/layout DIR --port P --music MUSIC; false when the script failed.
bool layOutRunDir(const std::string& dir, int port, const std::string& musicDir);

// Replaces DIR/mpd/mpd with a launcher that only exits with `status`, for a
// daemon that runs already (0) or one the program must do without.
void stubDaemonLauncher(const std::string& dir, int status);

// Peak resident size of this process (VmHWM), in kB; -1 when unknown.
long peakResidentKb();
