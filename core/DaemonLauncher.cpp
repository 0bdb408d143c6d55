#include "core/DaemonLauncher.h"

#include "core/Config.h"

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

std::string currentDirectory()
{
    // getcwd with a null buffer allocates one of the length the path needs.
    char* path = getcwd(nullptr, 0);
    if (!path)
        return std::string();
    std::string directory(path);
    std::free(path);
    return directory;
}

// The child's whole life: it never returns into the program's own code.
[[noreturn]] void runChild()
{
    try {
        Config config;
        if (config.verifyPaths()) {
            std::string daemon = currentDirectory() + "/mpd/mpd";
            std::fflush(stdout);
            execlp(daemon.c_str(), daemon.c_str(), "--no-create-db", "mpd.conf", static_cast<char*>(nullptr));
            int error = errno;
            std::printf("%d %s\n", error, std::strerror(error));
        } else {
            std::printf("bad paths...not starting mpd\n");
        }
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
    }
    std::cout.flush();
    std::fflush(stdout);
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
        std::printf("Fork failed\n");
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
        std::printf("waitpid failed\n");
        return LaunchOutcome::WaitFailed;
    }
    if (!WIFEXITED(status)) {
        std::printf("child ended without an exit status (signal %d)\n",
                    WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return LaunchOutcome::NotStarted;
    }
    int exitStatus = WEXITSTATUS(status);
    std::printf("child exit status %d\n", exitStatus);
    return (exitStatus == 0 || exitStatus == 1) ? LaunchOutcome::Started : LaunchOutcome::NotStarted;
}
