// The built program's window on a virtual display: found once the program
// has started, and shot into picture files (support/PictureCompare.h compares them).
#pragma once

#include <memory>
#include <string>

class ChildProcess;
class VirtualDisplay;

// The built program in the run directory and on the display, its output in
// output.txt there.
std::unique_ptr<ChildProcess> startProgramOn(const std::string& runDir, const VirtualDisplay& display);

// The program's window once it printed "away we go" in its output file;
// "" when it ended first or no window showed within 30 s.
std::string programWindow(const VirtualDisplay& display, ChildProcess& program, const std::string& outputFile);

// A PNG of the window in `file`; false when it could not be taken.
bool shootWindow(const VirtualDisplay& display, const std::string& window, const std::string& file);
