// Xvfb on a display number it picks itself (-displayfd), driven with
// xdotool; the server is the test's own child and ends with the object.
#pragma once

#include "support/ChildProcess.h"

#include <memory>
#include <string>

class VirtualDisplay {
public:
    // Waits until the server takes clients; throws when it does not start.
    explicit VirtualDisplay(const std::string& logFile, const std::string& screen = "640x480x24");

    // Runs xdotool on this display; its exit status.
    int xdotool(const std::string& arguments) const;
    // The same, returning what it printed ("" when it failed).
    std::string xdotoolOutput(const std::string& arguments) const;

    std::string name;  // ":N"

private:
    std::unique_ptr<ChildProcess> server;
};
