// The whole program in a virtual X display, driven by xdotool key presses
// against the real daemon: the shipped "keys" file, SDL's key events, the key
// bindings, the frame loop and the daemon requests together.
#include "mpdclient/MpdClient.h"
#include "support/ChildProcess.h"
#include "support/CoreTestDirs.h"
#include "support/DaemonView.h"
#include "support/MpdDaemon.h"
#include "support/RunLayout.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A run directory laid out as the demo does, pointed at the test's daemon.
// The daemon runs already, so the program's launcher finds a stub that
// reports it started.
void layOutForKeys(const std::string& runDir, const MpdDaemon& daemon)
{
    ASSERT_TRUE(layOutRunDir(runDir, daemon.port(), daemon.musicDir()));
    stubDaemonLauncher(runDir, 0);

    // Start in the playlist view; the daemon is found paused while the
    // state file says it played, so the first frame resumes it.
    std::ofstream(runDir + "/.tarvState", std::ios::trunc) << "mode=1\nvol=10\nplaying=1\n";

    // The shipped bindings, plus one two-key combination a PC keyboard can
    // press: "z" alone steps random and repeat, "x" alone toggles random.
    std::ofstream(runDir + "/keys", std::ios::app) << "\nPL_TOGGLE_RND_RPT=z+x\n";
}

TEST(KeysEndToEnd, StopHoldAndCombinationKeysReachTheDaemon)
{
    TempRunDir run;
    const std::string& runDir = run.path;
    MpdDaemon daemon;
    DaemonView view(daemon.port());
    view.send([](MpdConnection* conn) { reqClear(conn); });
    view.send([](MpdConnection* conn) { reqAdd(conn, "/"); });
    view.send([](MpdConnection* conn) { reqRandom(conn, 0); });
    view.send([](MpdConnection* conn) { reqRepeat(conn, 0); });
    view.send([](MpdConnection* conn) { reqPlay(conn, 0); });
    view.send([](MpdConnection* conn) { reqPause(conn, 1); });
    const int songs = view.read().length;
    ASSERT_GT(songs, 1);
    ASSERT_EQ(view.read().state, PlayStatePause);

    layOutForKeys(runDir, daemon);
    VirtualDisplay display(runDir + "/xvfb.txt");
    ChildProcess::Options options;
    options.dir = runDir;
    options.setEnv = {"DISPLAY=" + display.name};
    options.unsetEnv = {"SDL_VIDEODRIVER"};
    options.outputFile = runDir + "/output.txt";
    ChildProcess program({std::string(TARVU_BINARY_DIR) + "/tarvu"}, options);
    auto output = [&] { return readFile(runDir + "/output.txt") + "\nXvfb on " + display.name + ":\n" + readFile(runDir + "/xvfb.txt"); };

    // The first frame resumes the daemon: from then on the loop reads keys.
    ASSERT_EQ(view.waitFor([](const DaemonView::State& s) { return s.state == PlayStatePlay; }, 20000).state,
              PlayStatePlay)
        << output();
    ASSERT_EQ(display.xdotool("search --sync --class tarvu windowfocus --sync %1"), 0) << output();

    // "d" is bound as a hold only: a tap removes nothing, a hold one song.
    display.xdotool("key d");
    sleepMs(600);
    EXPECT_EQ(view.read().length, songs) << "a tap fired the hold";
    display.xdotool("keydown d sleep 1.6 keyup d");
    auto removed = [&](const DaemonView::State& s) { return s.length == songs - 1; };
    EXPECT_EQ(view.waitFor(removed, 3000).length, songs - 1) << "the hold did not fire";
    sleepMs(300);
    EXPECT_EQ(view.read().length, songs - 1) << "the hold fired more than once";

    // "z" then "x": the combination steps random on with its second key;
    // neither release adds its own command.
    display.xdotool("keydown z");
    sleepMs(500);
    EXPECT_EQ(view.read().random, 0) << "the combination fired on its first key";
    display.xdotool("keydown x");
    EXPECT_EQ(view.waitFor([](const DaemonView::State& s) { return s.random == 1; }, 3000).random, 1);
    display.xdotool("keyup x keyup z");
    sleepMs(600);
    DaemonView::State afterCombination = view.read();
    EXPECT_EQ(afterCombination.random, 1);
    EXPECT_EQ(afterCombination.repeat, 0);

    // "s" stops playback.
    display.xdotool("key s");
    EXPECT_EQ(view.waitFor([](const DaemonView::State& s) { return s.state == PlayStateStop; }, 3000).state,
              PlayStateStop);

    // "q" leaves the program, the daemon running.
    display.xdotool("key q");
    EXPECT_EQ(program.wait(15000), 0) << output();
    EXPECT_NE(output().find("Exited cleanly"), std::string::npos) << output();
    EXPECT_TRUE(daemon.running());
}

} // namespace
