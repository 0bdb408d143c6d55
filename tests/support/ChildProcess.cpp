/*
 * Starts a program with fork and exec and follows it until it has been reaped. The constructor
 * forks, and runChild() prepares the child and replaces it with the program. pid is the shared
 * state: positive while there is a child to reap, -1 afterwards, which makes later wait() and
 * stop() calls harmless.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void runChild(const std::vector<std::string>& argv, const ChildProcess::Options& options)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0)
        _exit(126);
    for (const auto& name : options.unsetEnv)
        unsetenv(name.c_str());
    for (const auto& entry : options.setEnv) {
        // Splits at the first '=', so "A=b=c" sets A to "b=c".
        auto equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    if (!options.outputFile.empty()) {
        // Opened after the chdir, so a relative name lands in the child's directory.
        int out = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0)
            _exit(126);
        dup2(out, 1);
        dup2(out, 2);
        close(out);
    }
    // Keeps the test's own sockets and pipes out of the child, where an inherited copy would hold
    // them open.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != options.keepFd)
            close(fd);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers and buffers copied from the test process.
    _exit(127);
}

} // namespace

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options)
{
    pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        runChild(argv, options);
}

int ChildProcess::wait(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid > 0) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            pid = -1;
            // A child ended by SIGTERM (15) gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() > deadline)
            return -1;
        sleepMs(20);
    }
    return -1;
}

void ChildProcess::stop()
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (wait(5000) == -1 && pid > 0) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait needs no time limit.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

bool ChildProcess::running() const
{
    return pid > 0 && kill(pid, 0) == 0;
}
