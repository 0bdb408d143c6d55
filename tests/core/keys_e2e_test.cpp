// The whole program in a virtual X display, driven by xdotool key presses and
// mouse buttons (the touch screen) against the real daemon: the shipped
// "keys" file, SDL's events, the key bindings, the frame loop, the popup and
// the daemon requests together.
#include "mpdclient/MpdClient.h"
#include "support/MpdDaemon.h"

#include "support/CoreTestDirs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One child process, ended (SIGTERM, then SIGKILL) when the object goes,
// and sent SIGTERM by the kernel should the test program die first.
class Child {
public:
    struct Options {
        std::string dir;                          // working directory, "" = ours
        std::vector<std::string> setEnv;          // "NAME=value"
        std::vector<std::string> unsetEnv;
        std::string outputFile;                   // stdout and stderr, "" = inherit
        int keepFd = -1;                          // a descriptor the child keeps
    };

    Child(const std::vector<std::string>& argv, const Options& options)
    {
        pid = fork();
        if (pid < 0)
            throw std::runtime_error("fork failed");
        if (pid == 0)
            runChild(argv, options);
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits for the child to end by itself; its exit status, or -1 on time-out.
    int wait(int timeoutMs)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid > 0) {
            int status = 0;
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() > deadline)
                return -1;
            sleepMs(20);
        }
        return -1;
    }

    void stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        if (wait(5000) == -1 && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    bool running() const { return pid > 0 && kill(pid, 0) == 0; }

private:
    [[noreturn]] static void runChild(const std::vector<std::string>& argv, const Options& options)
    {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (!options.dir.empty() && chdir(options.dir.c_str()) != 0)
            _exit(126);
        for (const auto& name : options.unsetEnv)
            unsetenv(name.c_str());
        for (const auto& entry : options.setEnv) {
            auto equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        if (!options.outputFile.empty()) {
            int out = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0)
                _exit(126);
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        for (int fd = 3; fd < 256; ++fd)
            if (fd != options.keepFd)
                close(fd);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }

    pid_t pid = -1;
};

// Xvfb on a display number it picks itself. Without -noreset the server
// resets when its last client leaves and turns new ones away meanwhile.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& logFile)
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        Child::Options options;
        options.keepFd = fds[1];
        options.outputFile = logFile;
        server.reset(new Child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                "-nolisten", "tcp", "-noreset"},
                               options));
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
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
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (xdotool("getdisplaygeometry") != 0) {
            if (Clock::now() > deadline)
                throw std::runtime_error("Xvfb on " + name + " takes no clients: " + readText(logFile));
            sleepMs(50);
        }
    }

    // Runs xdotool on this display; its exit status.
    int xdotool(const std::string& arguments) const
    {
        std::string command = "DISPLAY=" + name + " xdotool " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    std::string name;

private:
    std::unique_ptr<Child> server;
};

// A connection of the test's own, to look at what the daemon does.
class DaemonView {
public:
    explicit DaemonView(int port) : conn(linkOpen("127.0.0.1", port, 5.0f)) {}
    ~DaemonView() { linkClose(conn); }
    DaemonView(const DaemonView&) = delete;
    DaemonView& operator=(const DaemonView&) = delete;

    struct State {
        int state = -1;
        int random = -1;
        int repeat = -1;
        int length = -1;
    };

    State read()
    {
        State now;
        reqStatus(conn);
        if (MpdStatus* status = linkReadStatus(conn)) {
            now = {status->state, status->random, status->repeat, status->playlistLength};
            statusFree(status);
        }
        linkFinish(conn);
        return now;
    }

    // Polls until `wanted` holds or the time is up; the last state read.
    State waitFor(const std::function<bool(const State&)>& wanted, int timeoutMs)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        State now = read();
        while (!wanted(now) && Clock::now() < deadline) {
            sleepMs(50);
            now = read();
        }
        return now;
    }

    // The files of the current playlist, in order.
    std::vector<std::string> files()
    {
        std::vector<std::string> found;
        reqPlaylistInfo(conn, -1);
        while (MpdEntity* entity = linkNextEntity(conn)) {
            if (entity->kind == EntitySong && entity->song->file)
                found.push_back(entity->song->file);
            entityFree(entity);
        }
        linkFinish(conn);
        return found;
    }

    void send(const std::function<void(MpdConnection*)>& request)
    {
        request(conn);
        linkFinish(conn);
    }

private:
    MpdConnection* conn;
};

// A run directory laid out as the demo does, pointed at the test's daemon.
// The daemon runs already, so the program's launcher finds a stub that
// reports it started.
void layOutRunDir(const std::string& runDir, const MpdDaemon& daemon)
{
    std::string command = std::string(TARVU_SOURCE_DIR) + "/scripts/layout '" + runDir + "' --port "
        + std::to_string(daemon.port()) + " --music '" + daemon.musicDir() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    fs::create_directories(runDir + "/mpd");
    std::ofstream(runDir + "/mpd/mpd", std::ios::trunc) << "#!/bin/sh\nexit 0\n";
    fs::permissions(runDir + "/mpd/mpd", fs::perms::owner_all);

    // Start in the playlist view; the daemon is found paused while the
    // state file says it played, so the first frame resumes it.
    std::ofstream(runDir + "/.tarvState", std::ios::trunc) << "mode=1\nvol=10\nplaying=1\n";

    // The shipped bindings, plus one two-key combination a PC keyboard can
    // press: "z" alone steps random and repeat, "x" alone toggles random.
    std::ofstream(runDir + "/keys", std::ios::app) << "\nPL_TOGGLE_RND_RPT=z+x\n";
}

// The real daemon with the whole test library queued, a run directory laid
// out for it, and the program in a virtual display of its own.
class KeysEndToEnd : public ::testing::Test {
protected:
    KeysEndToEnd() : view(daemon.port())
    {
        view.send([](MpdConnection* conn) { reqClear(conn); });
        view.send([](MpdConnection* conn) { reqAdd(conn, "/"); });
    }

    void startProgram()
    {
        display.reset(new VirtualDisplay(runDir + "/xvfb.txt"));
        Child::Options options;
        options.dir = runDir;
        options.setEnv = {"DISPLAY=" + display->name};
        options.unsetEnv = {"SDL_VIDEODRIVER"};
        options.outputFile = runDir + "/output.txt";
        program.reset(new Child({std::string(TARVU_BINARY_DIR) + "/tarvu"}, options));
    }

    std::string output() const
    {
        return readText(runDir + "/output.txt") + "\nXvfb on " + display->name + ":\n" + readText(runDir + "/xvfb.txt");
    }

    TempRunDir run;
    const std::string& runDir = run.path;
    MpdDaemon daemon;
    DaemonView view;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<Child> program;  // stopped first
};

TEST_F(KeysEndToEnd, StopHoldAndCombinationKeysReachTheDaemon)
{
    view.send([](MpdConnection* conn) { reqRandom(conn, 0); });
    view.send([](MpdConnection* conn) { reqRepeat(conn, 0); });
    view.send([](MpdConnection* conn) { reqPlay(conn, 0); });
    view.send([](MpdConnection* conn) { reqPause(conn, 1); });
    const int songs = view.read().length;
    ASSERT_GT(songs, 1);
    ASSERT_EQ(view.read().state, PlayStatePause);

    layOutRunDir(runDir, daemon);
    startProgram();

    // The first frame resumes the daemon: from then on the loop reads keys.
    ASSERT_EQ(view.waitFor([](const DaemonView::State& s) { return s.state == PlayStatePlay; }, 20000).state,
              PlayStatePlay)
        << output();
    ASSERT_EQ(display->xdotool("search --sync --class tarvu windowfocus --sync %1"), 0) << output();

    // "d" is bound as a hold only: a tap removes nothing, a hold one song.
    display->xdotool("key d");
    sleepMs(600);
    EXPECT_EQ(view.read().length, songs) << "a tap fired the hold";
    display->xdotool("keydown d sleep 1.6 keyup d");
    auto removed = [&](const DaemonView::State& s) { return s.length == songs - 1; };
    EXPECT_EQ(view.waitFor(removed, 3000).length, songs - 1) << "the hold did not fire";
    sleepMs(300);
    EXPECT_EQ(view.read().length, songs - 1) << "the hold fired more than once";

    // "z" then "x": the combination steps random on with its second key;
    // neither release adds its own command.
    display->xdotool("keydown z");
    sleepMs(500);
    EXPECT_EQ(view.read().random, 0) << "the combination fired on its first key";
    display->xdotool("keydown x");
    EXPECT_EQ(view.waitFor([](const DaemonView::State& s) { return s.random == 1; }, 3000).random, 1);
    display->xdotool("keyup x keyup z");
    sleepMs(600);
    DaemonView::State afterCombination = view.read();
    EXPECT_EQ(afterCombination.random, 1);
    EXPECT_EQ(afterCombination.repeat, 0);

    // "s" stops playback.
    display->xdotool("key s");
    EXPECT_EQ(view.waitFor([](const DaemonView::State& s) { return s.state == PlayStateStop; }, 3000).state,
              PlayStateStop);

    // "q" leaves the program, the daemon running.
    display->xdotool("key q");
    EXPECT_EQ(program->wait(15000), 0) << output();
    EXPECT_NE(output().find("Exited cleanly"), std::string::npos) << output();
    EXPECT_TRUE(daemon.running());
}

TEST_F(KeysEndToEnd, TouchHoldOnAPlaylistRowOpensItsPopupWhoseRemoveRowRemovesThatSong)
{
    view.send([](MpdConnection* conn) { reqStop(conn); });
    const std::vector<std::string> before = view.files();
    ASSERT_GT(before.size(), 3u);

    layOutRunDir(runDir, daemon);
    std::ofstream(runDir + "/.tarvState", std::ios::trunc) << "mode=1\nvol=10\nplaying=0\n";
    startProgram();
    auto printed = [&](const std::string& text, int timeoutMs) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (output().find(text) == std::string::npos && Clock::now() < deadline)
            sleepMs(50);
        return output().find(text) != std::string::npos;
    };
    ASSERT_TRUE(printed("away we go", 20000)) << output();
    ASSERT_EQ(display->xdotool("search --sync --class tarvu"), 0) << output();
    sleepMs(500);  // the first frame draws the list and builds its row table

    // The list starts at y 36 with rows 15 pixels high: y 74 is the third
    // row. A hold there (the mouse button held past 0.8 s) opens the popup.
    ASSERT_EQ(display->xdotool("search --class tarvu mousemove --window %1 100 74 mousedown 1 sleep 1.3 mouseup 1"), 0);
    sleepMs(400);
    EXPECT_EQ(view.files(), before) << "the hold alone changed the playlist";

    // The playlist's popup, 118 pixels high and centred: its fifth row
    // (y 139 to 150) is the remove row.
    ASSERT_EQ(display->xdotool("search --class tarvu mousemove --window %1 140 144 click 1"), 0);
    std::vector<std::string> expected = before;
    expected.erase(expected.begin() + 2);
    auto deadline = Clock::now() + std::chrono::seconds(3);
    while (view.files() != expected && Clock::now() < deadline)
        sleepMs(50);
    EXPECT_EQ(view.files(), expected) << output();
    EXPECT_NE(output().find("command = 17"), std::string::npos) << output();

    display->xdotool("search --class tarvu windowfocus --sync %1 key q");
    EXPECT_EQ(program->wait(15000), 0) << output();
}

} // namespace
