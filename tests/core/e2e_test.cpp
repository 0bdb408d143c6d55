// The built program in a laid-out run directory, starting the real daemon
// through mpd/mpd, under SDL's dummy video driver: SIGTERM (the window-close
// event) leaves it cleanly, writes the state file and leaves the daemon playing.
#include "mpdclient/MpdClient.h"
#include "support/MpdDaemon.h"

#include "support/CoreTestDirs.h"
#include "support/RunLayout.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

bool processAlive(pid_t pid)
{
    return pid > 0 && kill(pid, 0) == 0;
}

// The program and the daemon it started; whatever is still running at the
// end of the test is stopped.
class ProgramRun {
public:
    explicit ProgramRun(const std::string& runDir) : runDir(runDir) {}
    ~ProgramRun()
    {
        if (program > 0 && !exited) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        pid_t daemon = daemonPid();
        if (processAlive(daemon)) {
            kill(daemon, SIGTERM);
            waitFor([daemon] { return !processAlive(daemon); }, 5000);
        }
    }

    void start()
    {
        std::string binary = std::string(TARVU_BINARY_DIR) + "/tarvu";
        program = fork();
        if (program == 0) {
            if (chdir(runDir.c_str()) != 0)
                _exit(127);
            int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The exit status, or -1 when it did not end in time.
    int stop(int timeoutMs)
    {
        kill(program, SIGTERM);
        int status = 0;
        bool ended = waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, timeoutMs);
        if (!ended)
            return -1;
        exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string output() const { return readFile(runDir + "/output.txt"); }

    pid_t daemonPid() const
    {
        std::string pid = readFile(runDir + "/.pid");
        return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
    }

    std::string runDir;
    pid_t program = -1;
    bool exited = false;
};

MpdStatus* readStatus(MpdConnection* conn)
{
    reqStatus(conn);
    MpdStatus* status = linkReadStatus(conn);
    linkFinish(conn);
    return status;
}

TEST(EndToEnd, TermLeavesCleanlyAndTheDaemonPlays)
{
    std::string music = MpdDaemon::testLibraryDir();
    TempRunDir dir;
    int port = freeLoopbackPort();
    ASSERT_TRUE(layOutRunDir(dir.path, port, music));

    ProgramRun run(dir.path);
    run.start();
    ASSERT_TRUE(waitFor([&] { return run.output().find("away we go") != std::string::npos; }, 30000))
        << run.output();
    EXPECT_NE(run.output().find("child exit status 0"), std::string::npos) << run.output();

    // Play a song with a client of our own.
    MpdConnection* conn = linkOpen("127.0.0.1", port, 5.0f);
    ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    ASSERT_TRUE(waitFor(
        [&] {
            MpdStatus* status = readStatus(conn);
            bool scanned = status && status->updatingDb == 0;
            statusFree(status);
            return scanned;
        },
        10000));
    reqAdd(conn, "Alpha Artist/First Album/01 Opening.flac");
    linkFinish(conn);
    reqPlay(conn, 0);
    linkFinish(conn);
    ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a few frames and polls

    EXPECT_EQ(run.stop(20000), 0) << run.output();
    std::string output = run.output();
    EXPECT_NE(output.find("End status polling thread\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Exited cleanly\n"), std::string::npos) << output;
    EXPECT_EQ(readFile(dir.path + "/.tarvState"), "mode=0\nvol=10\nplaying=1\n");

    MpdStatus* status = readStatus(conn);
    ASSERT_NE(status, nullptr) << conn->errorText;
    EXPECT_EQ(status->state, PlayStatePlay);
    EXPECT_EQ(status->volume, 50);  // the state file's step 10
    statusFree(status);
    linkClose(conn);

    // The launcher script: a daemon of the same pid file already runs (1),
    // a configuration the daemon refuses (2).
    auto launch = [&](const std::string& config) {
        std::string command = "cd '" + dir.path + "' && mpd/mpd --no-create-db " + config + " >/dev/null 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(launch("mpd.conf"), 1);
    writeFile(dir.path + "/bad.conf", "no_such_setting \"1\"\n");
    EXPECT_EQ(launch("bad.conf"), 2);
    EXPECT_EQ(launch("missing.conf"), 2);
}

// A daemon that hangs (stopped with SIGSTOP) costs the program one time-out;
// after that SIGTERM ends it within two seconds.
TEST(EndToEnd, TermLeavesQuicklyWhileTheDaemonHangs)
{
    std::string music = MpdDaemon::testLibraryDir();
    TempRunDir dir;
    int port = freeLoopbackPort();
    std::string layout = std::string(TARVU_SOURCE_DIR) + "/scripts/layout '" + dir.path + "' --port "
        + std::to_string(port) + " --music '" + music + "' >/dev/null && sed -i 's|^timeout=.*|timeout=1|' '"
        + dir.path + "/tarvu.conf'";
    ASSERT_EQ(std::system(layout.c_str()), 0);

    ProgramRun run(dir.path);
    run.start();
    ASSERT_TRUE(waitFor([&] { return run.output().find("away we go") != std::string::npos; }, 30000))
        << run.output();
    pid_t daemon = run.daemonPid();
    ASSERT_TRUE(processAlive(daemon));
    ASSERT_EQ(kill(daemon, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the status poll's one time-out

    auto start = Clock::now();
    int status = run.stop(2000);
    auto leaving = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    kill(daemon, SIGCONT);
    EXPECT_EQ(status, 0) << run.output();
    EXPECT_LT(leaving.count(), 2000);
    EXPECT_NE(run.output().find("Exited cleanly\n"), std::string::npos) << run.output();
}

} // namespace
