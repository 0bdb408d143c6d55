#include "core/DaemonLauncher.h"

#include "core/Config.h"
#include "core/Print.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kChildFailed = 255;

// The current directory, or "" with the reason printed when it cannot be
// taken (removed, or a parent unreadable).
std::string currentDirectory()
{
    // getcwd with a null buffer allocates one of the length the path needs.
    char* path = getcwd(nullptr, 0);
    if (!path) {
        printLine(std::string("unable to get the current directory: ") + std::strerror(errno));
        return std::string();
    }
    std::string directory(path);
    std::free(path);
    return directory;
}

// The child's whole life: it never returns into the program's own code.
[[noreturn]] void runChild()
{
    try {
        Config config;
        if (!config.verifyPaths()) {
            printLine("bad paths...not starting mpd");
        } else {
            std::string directory = currentDirectory();
            // Without its directory the path would name "/mpd/mpd" at the root.
            if (!directory.empty()) {
                std::string daemon = directory + "/mpd/mpd";
                execlp(daemon.c_str(), daemon.c_str(), "--no-create-db", "mpd.conf", static_cast<char*>(nullptr));
                int error = errno;
                printLine(std::to_string(error) + " " + std::strerror(error));
            }
        }
    } catch (const std::exception& error) {
        printLine(error.what());
    }
    _exit(kChildFailed);
}

} // namespace

LaunchOutcome launchDaemon()
{
    // Whatever sits in the buffers now would otherwise print twice.
    std::cout.flush();
    std::fflush(stdout);
    pid_t child = fork();
    if (child < 0) {
        printLine("Fork failed");
        return LaunchOutcome::ForkFailed;
    }
    if (child == 0)
        runChild();

    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        printLine("waitpid failed");
        return LaunchOutcome::WaitFailed;
    }
    if (!WIFEXITED(status)) {
        printLine("child ended without an exit status (signal "
            + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) + ")");
        return LaunchOutcome::NotStarted;
    }
    int exitStatus = WEXITSTATUS(status);
    printLine("child exit status " + std::to_string(exitStatus));
    return (exitStatus == 0 || exitStatus == 1) ? LaunchOutcome::Started : LaunchOutcome::NotStarted;
}
