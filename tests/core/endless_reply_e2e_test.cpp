// The built program in a virtual X display against a fake daemon whose
// status replies never end: one that floods well-formed lines, one that goes
// silent part-way, one that sends garbage part-way, from the first request or
// only once the program runs. Start-up reaches its first frame within two
// time-outs, each key is drawn within one, and `q` or SIGTERM ends the
// program within one time-out and a second. Each bound is asserted with a
// generous slack for a loaded machine; the times are printed.
//
// The run directory's time-out is 2 s; TARVU_E2E_TIMEOUT sets another.
#include "support/ChildProcess.h"
#include "support/CoreTestDirs.h"
#include "support/FakeMpd.h"
#include "support/PictureCompare.h"
#include "support/ProgramWindow.h"
#include "support/RunLayout.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kSlackMs = 5000; // the machine may be loaded: bounds get this much on top

int timeoutSeconds()
{
    const char* set = std::getenv("TARVU_E2E_TIMEOUT");
    int seconds = set ? std::atoi(set) : 0;
    return seconds > 0 ? seconds : 2;
}

long long millisSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

const char* const kGoodStatus = "volume: 50\nrepeat: 0\nrandom: 0\nstate: stop\nOK\n";
const char* const kStartOfStatus = "volume: 50\nrepeat: 0\n";

enum class Peer { Flood, Silent, Garbage };
enum class Leave { Q, Term };

struct Case {
    const char* name;
    Peer peer;
    bool fromStart; // hostile from the first "status"; else from the second (the status thread's)
    bool pressKeys; // else the program is left while the endless reply is being read
    Leave leave;
};

void scriptPeer(FakeMpd& fake, const Case& c)
{
    if (!c.fromStart)
        fake.reply("status", kGoodStatus);
    switch (c.peer) {
    case Peer::Flood:
        fake.floodReply("status", kStartOfStatus, "random: 0\n");
        break;
    case Peer::Silent:
        fake.reply("status", kStartOfStatus);
        break;
    case Peer::Garbage:
        fake.floodReply("status", kStartOfStatus, junkBytes(8192, 777));
        break;
    }
}

// Shoots the window into `file` until the picture differs from `other`;
// false when it did not within the wait.
bool awaitChange(const VirtualDisplay& display, const std::string& window, const std::string& file,
    const std::string& other, long long waitMs)
{
    auto start = Clock::now();
    while (millisSince(start) < waitMs) {
        if (shootWindow(display, window, file) && differingPixels(other, file) > 2000)
            return true;
        sleepMs(20);
    }
    return false;
}

// Shoots the window into `file` until two pictures in a row agree.
bool awaitSettled(const VirtualDisplay& display, const std::string& window, const std::string& file)
{
    const std::string previous = file + ".previous.png";
    auto start = Clock::now();
    if (!shootWindow(display, window, previous))
        return false;
    while (millisSince(start) < kSlackMs) {
        sleepMs(50);
        if (!shootWindow(display, window, file))
            return false;
        long differing = differingPixels(previous, file);
        if (differing >= 0 && differing < 100)
            return true;
        std::rename(file.c_str(), previous.c_str());
    }
    return false;
}

int statusRequests(const FakeMpd& fake)
{
    std::vector<std::string> sent = fake.requests();
    return static_cast<int>(std::count(sent.begin(), sent.end(), "status"));
}

void runCase(const Case& c, int timeout)
{
    SCOPED_TRACE(c.name);
    const long long timeoutMs = timeout * 1000LL;
    TempRunDir run;
    FakeMpd fake;
    scriptPeer(fake, c);
    writeFile(run.path + "/music/.keep", "");
    ASSERT_TRUE(layOutRunDir(run.path, fake.port(), run.path + "/music"));
    stubDaemonLauncher(run.path, 0);
    std::string setTimeout
        = "sed -i 's|^timeout=.*|timeout=" + std::to_string(timeout) + "|' '" + run.path + "/tarvu.conf'";
    ASSERT_EQ(std::system(setTimeout.c_str()), 0);
    writeFile(run.path + "/.tarvState", "mode=0\nvol=10\nplaying=0\n");

    VirtualDisplay display(run.path + "/xvfb.txt");
    const std::string outputFile = run.path + "/output.txt";
    auto output = [&] { return readFile(outputFile); };

    auto started = Clock::now();
    std::unique_ptr<ChildProcess> running = startProgramOn(run.path, display);
    ChildProcess& program = *running;
    while (output().find("away we go") == std::string::npos && program.running()
        && millisSince(started) < 2 * timeoutMs + 4 * kSlackMs)
        sleepMs(10);
    long long startUpMs = millisSince(started);
    ASSERT_NE(output().find("away we go"), std::string::npos) << output();
    EXPECT_LT(startUpMs, 2 * timeoutMs + kSlackMs) << output();
    std::string window = programWindow(display, program, outputFile);
    ASSERT_FALSE(window.empty()) << output();
    ASSERT_EQ(display.xdotool("windowfocus --sync " + window), 0);

    const std::string before = run.path + "/before.png";
    const std::string shot = run.path + "/shot.png";
    ASSERT_TRUE(awaitSettled(display, window, before)) << output();
    // Keys, or the leaving, go in while the endless status reply is being read.
    const int hostileStatus = c.fromStart ? 1 : 2;
    for (int waited = 0; waited < 5000 && statusRequests(fake) < hostileStatus; waited += 10)
        sleepMs(10);
    ASSERT_EQ(statusRequests(fake), hostileStatus) << output();

    // The main menu opens and its highlight moves; each key is timed from its press
    // to the first picture that shows it.
    long long slowestKeyMs = 0;
    for (const char* key : {"m", "Right"}) {
        if (!c.pressKeys)
            break;
        auto pressed = Clock::now();
        display.xdotool(std::string("key ") + key);
        bool drawn = awaitChange(display, window, shot, before, timeoutMs + kSlackMs);
        long long drawnMs = millisSince(pressed);
        ASSERT_TRUE(drawn) << key << " was not drawn\n" << output();
        slowestKeyMs = std::max(slowestKeyMs, drawnMs);
        ASSERT_TRUE(awaitSettled(display, window, before)) << output();
    }
    EXPECT_LT(slowestKeyMs, timeoutMs + kSlackMs);

    auto leaving = Clock::now();
    if (c.leave == Leave::Q)
        display.xdotool("key q");
    else
        kill(program.id(), SIGTERM);
    int status = program.wait(static_cast<int>(timeoutMs + 1000 + 2 * kSlackMs));
    long long exitMs = millisSince(leaving);
    EXPECT_EQ(status, 0) << output();
    EXPECT_LT(exitMs, timeoutMs + 1000 + kSlackMs) << output();
    EXPECT_NE(output().find("Exited cleanly\n"), std::string::npos) << output();
    EXPECT_EQ(output().find("Sanitizer"), std::string::npos) << output();

    std::cout << "timeout=" << timeout << " " << c.name << ": start-up " << startUpMs << " ms, slowest key "
              << (c.pressKeys ? std::to_string(slowestKeyMs) + " ms" : "-") << ", " << (c.leave == Leave::Q ? "q" : "SIGTERM") << " to exit " << exitMs
              << " ms" << std::endl;
}

TEST(EndlessReplyEndToEnd, StartUpKeysAndExitStayWithinTheirTimeouts)
{
    const Case cases[] = {
        {"flooding peer", Peer::Flood, true, true, Leave::Q},
        {"peer silent part-way", Peer::Silent, true, true, Leave::Term},
        {"peer sending garbage part-way", Peer::Garbage, true, true, Leave::Q},
        {"peer flooding once the program runs", Peer::Flood, false, true, Leave::Term},
        {"peer silent once the program runs", Peer::Silent, false, false, Leave::Term},
    };
    for (const Case& c : cases)
        runCase(c, timeoutSeconds());
}

} // namespace
