/*
 * Prepares the surroundings the built program runs in: the kernel names an unused port, the layout
 * script fills a run directory, and a stub can then take the place of the daemon's launcher there.
 * The stub is written into the existing mpd directory, so the layout has to come first. The memory
 * reading stands apart and only parses /proc.
 */
#include "support/RunLayout.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

int freeLoopbackPort()
{
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port stays 0: bind then takes a port of the kernel's choice, which
    // getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}

bool layOutRunDir(const std::string& dir, int port, const std::string& musicDir)
{
    std::string command = std::string(TARVU_SOURCE_DIR) + "/scripts/layout '" + dir + "' --port "
        + std::to_string(port) + " --music '" + musicDir + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

void stubDaemonLauncher(const std::string& dir, int status)
{
    const std::string launcher = dir + "/mpd/mpd";
    std::ofstream(launcher, std::ios::trunc) << "#!/bin/sh\nexit " << status << "\n";
    chmod(launcher.c_str(), 0755);
}

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value follows the six characters of the label; atol skips the blanks before it and stops
    // at the unit.
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}
