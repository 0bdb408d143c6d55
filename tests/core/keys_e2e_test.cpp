// The whole program in a virtual X display, driven by xdotool key presses and
// mouse buttons (the touch screen) against the real daemon: the shipped
// "keys" file, SDL's events, the key bindings, the frame loop, the popup and
// the daemon requests together.
#include "mpdclient/MpdClient.h"
#include "support/ChildProcess.h"
#include "support/CoreTestDirs.h"
#include "support/DaemonView.h"
#include "support/MpdDaemon.h"
#include "support/ProgramWindow.h"
#include "support/RunLayout.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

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

// The files of the daemon's current playlist, in order.
std::vector<std::string> playlistFiles(int port)
{
    std::vector<std::string> files;
    MpdConnection* conn = linkOpen("127.0.0.1", port, 5.0f);
    reqPlaylistInfo(conn, -1);
    while (MpdEntity* entity = linkNextEntity(conn)) {
        if (entity->kind == EntitySong && entity->song->file)
            files.push_back(entity->song->file);
        entityFree(entity);
    }
    linkFinish(conn);
    linkClose(conn);
    return files;
}

// A run directory and the real daemon with the whole test library queued.
class KeysEndToEnd : public ::testing::Test {
protected:
    KeysEndToEnd() : view(daemon.port())
    {
        view.send([](MpdConnection* conn) { reqClear(conn); });
        view.send([](MpdConnection* conn) { reqAdd(conn, "/"); });
    }

    TempRunDir run;
    const std::string& runDir = run.path;
    MpdDaemon daemon;
    DaemonView view;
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

    layOutForKeys(runDir, daemon);
    VirtualDisplay display(runDir + "/xvfb.txt");
    std::unique_ptr<ChildProcess> program = startProgramOn(runDir, display);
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
    EXPECT_EQ(program->wait(15000), 0) << output();
    EXPECT_NE(output().find("Exited cleanly"), std::string::npos) << output();
    EXPECT_TRUE(daemon.running());
}

TEST_F(KeysEndToEnd, TouchHoldOnAPlaylistRowOpensItsPopupWhoseRemoveRowRemovesThatSong)
{
    view.send([](MpdConnection* conn) { reqStop(conn); });
    const std::vector<std::string> before = playlistFiles(daemon.port());
    ASSERT_GT(before.size(), 3u);

    ASSERT_TRUE(layOutRunDir(runDir, daemon.port(), daemon.musicDir()));
    stubDaemonLauncher(runDir, 0);
    std::ofstream(runDir + "/.tarvState", std::ios::trunc) << "mode=1\nvol=10\nplaying=0\n";
    VirtualDisplay display(runDir + "/xvfb.txt");
    std::unique_ptr<ChildProcess> program = startProgramOn(runDir, display);
    auto output = [&] { return readFile(runDir + "/output.txt"); };
    // Polls for a condition for up to `seconds`; whether it came.
    auto waitUntil = [](const std::function<bool()>& holds, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!holds() && std::chrono::steady_clock::now() < deadline)
            sleepMs(50);
        return holds();
    };
    ASSERT_TRUE(waitUntil([&] { return output().find("away we go") != std::string::npos; }, 20)) << output();
    ASSERT_EQ(display.xdotool("search --sync --class tarvu"), 0) << output();
    sleepMs(500);  // the first frame draws the list and builds its row table

    // The list starts at y 36 with rows 15 pixels high: y 74 is the third
    // row. A hold there (the mouse button held past 0.8 s) opens the popup.
    ASSERT_EQ(display.xdotool("search --class tarvu mousemove --window %1 100 74 mousedown 1 sleep 1.3 mouseup 1"), 0);
    sleepMs(400);
    EXPECT_EQ(playlistFiles(daemon.port()), before) << "the hold alone changed the playlist";

    // The playlist's popup, 118 pixels high and centred: its fifth row
    // (y 139 to 150) is the remove row.
    ASSERT_EQ(display.xdotool("search --class tarvu mousemove --window %1 140 144 click 1"), 0);
    std::vector<std::string> expected = before;
    expected.erase(expected.begin() + 2);
    EXPECT_TRUE(waitUntil([&] { return playlistFiles(daemon.port()) == expected; }, 3)) << output();
    EXPECT_NE(output().find("command = 17"), std::string::npos) << output();

    display.xdotool("search --class tarvu windowfocus --sync %1 key q");
    EXPECT_EQ(program->wait(15000), 0) << output();
}

} // namespace
