/*
 * Starts an X server as a child process, learns its display number through a pipe and lets xdotool
 * commands reach it through DISPLAY. The constructor goes on in two stages: first it waits for the
 * number, then it repeats a harmless query until a client gets in. Both stages throw on failure,
 * so a finished object has a display that answered once.
 */
#include "support/VirtualDisplay.h"

#include "support/CoreTestDirs.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

VirtualDisplay::VirtualDisplay(const std::string& logFile, const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    ChildProcess::Options options;
    options.keepFd = fds[1];
    options.outputFile = logFile;
    // Without -noreset the server resets when its last client leaves and
    // turns new ones away meanwhile.
    server.reset(new ChildProcess(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        options));
    // With this copy of the write end gone, read returns 0 when the server dies early, rather than
    // leaving poll to run into its timeout.
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so only the newline ends it; each wait lasts at most 10 s.
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0) {
        char buffer[16];
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start");
    name = ":" + number.substr(0, number.find('\n'));
    // The number comes once the server listens; make sure clients get in.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (xdotool("getdisplaygeometry") != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("Xvfb on " + name + " takes no clients: " + readFile(logFile));
        sleepMs(50);
    }
}

int VirtualDisplay::xdotool(const std::string& arguments) const
{
    std::string command = "DISPLAY=" + name + " xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

std::string VirtualDisplay::xdotoolOutput(const std::string& arguments) const
{
    std::string command = "DISPLAY=" + name + " xdotool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // The exit status is known only after pclose, so output collected from a failed command is
    // dropped here. A trailing newline stays in the result.
    return pclose(pipe) == 0 ? output : "";
}
