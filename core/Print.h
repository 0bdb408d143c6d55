#pragma once

// The program's printed lines go to standard output, each in one write, so
// that the frame's and the threads' lines never interleave.

#include <string>

// Writes `line` and a newline in one call, and flushes.
void printLine(const std::string& line);
