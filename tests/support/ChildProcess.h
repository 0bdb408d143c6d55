// One child process of a test, ended (SIGTERM, then SIGKILL) when the object
// goes, and sent SIGTERM by the kernel should the test program die first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    struct Options {
        std::string dir;                  // working directory, "" = ours
        std::vector<std::string> setEnv;  // "NAME=value"
        std::vector<std::string> unsetEnv;
        std::string outputFile;           // stdout and stderr, "" = inherit
        int keepFd = -1;                  // a descriptor the child keeps
    };

    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the child to end by itself; its exit status (128 + the
    // signal when a signal ended it), or -1 on time-out.
    int wait(int timeoutMs);
    // SIGTERM, and SIGKILL when it has not ended within 5 s.
    void stop();
    bool running() const;
    pid_t id() const { return pid; }

private:
    pid_t pid = -1;
};

void sleepMs(int ms);
