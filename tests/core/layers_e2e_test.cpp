// The screen's one order as a user meets it: the built program in a virtual
// X display against the real daemon, driven by the keys of the shipped
// "keys" file, with screenshots of the window. A mode change shows its view,
// and the keyboard and the overlay stay whole while another client changes
// the volume and the random mode.
#include "mpdclient/MpdClient.h"
#include "support/ChildProcess.h"
#include "support/CoreTestDirs.h"
#include "support/DaemonView.h"
#include "support/MpdDaemon.h"
#include "support/PcKeys.h"
#include "support/PictureCompare.h"
#include "support/ProgramWindow.h"
#include "support/RunLayout.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMillisAfterKey = 400; // a few frames: the loop takes one event a frame

// The program started in the playlist view (the daemon stopped, two songs
// queued, one empty stored playlist), on a display of its own.
class LayersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.send([](MpdConnection* conn) { reqStop(conn); });
        view.send([](MpdConnection* conn) { reqClear(conn); });
        view.send([](MpdConnection* conn) { reqSave(conn, "empty"); });
        view.send([](MpdConnection* conn) { reqAdd(conn, "Alpha Artist/Second Album/01 Return.flac"); });
        view.send([](MpdConnection* conn) { reqAdd(conn, "Alpha Artist/First Album/02 Second Step.flac"); });
        view.send([](MpdConnection* conn) { reqRandom(conn, 0); });
        view.send([](MpdConnection* conn) { reqSetVol(conn, 50); });
        ASSERT_TRUE(layOutRunDir(run.path, daemon.port(), daemon.musicDir()));
        stubDaemonLauncher(run.path, 0);
        writeFile(run.path + "/.tarvState", "mode=1\nvol=10\nplaying=0\n");
        bindings = readPcBindings(run.path + "/keys");

        display.reset(new VirtualDisplay(run.path + "/xvfb.txt"));
        program = startProgramOn(run.path, *display);
        window = programWindow(*display, *program, run.path + "/output.txt");
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_EQ(display->xdotool("windowfocus --sync " + window), 0);
    }

    void TearDown() override
    {
        if (!program)
            return;
        press({"DETACH_CLIENT"});
        EXPECT_EQ(program->wait(15000), 0) << output();
        EXPECT_EQ(output().find("Sanitizer"), std::string::npos) << output();
    }

    std::string output() const { return readFile(run.path + "/output.txt"); }

    // Presses the keys that give these commands, one after the other.
    void press(const std::vector<std::string>& commands)
    {
        for (const std::string& command : commands) {
            const std::string key = pressKeyFor(bindings, command);
            ASSERT_FALSE(key.empty()) << "no PC key gives " << command;
            display->xdotool("key " + key);
            sleepMs(kMillisAfterKey);
        }
    }

    // A screenshot of the window once the screen has settled; its file.
    std::string shoot(const std::string& name)
    {
        sleepMs(600);
        const std::string file = run.path + "/" + name + ".png";
        EXPECT_TRUE(shootWindow(*display, window, file)) << file;
        return file;
    }

    // Another client sets the volume and turns random on; the program polls both.
    void otherClientChangesVolumeAndRandom()
    {
        view.send([](MpdConnection* conn) { reqSetVol(conn, 30); });
        view.send([](MpdConnection* conn) { reqRandom(conn, 1); });
        sleepMs(1000);
    }

    TempRunDir run;
    MpdDaemon daemon;
    DaemonView view {daemon.port()};
    std::vector<PcBinding> bindings;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<ChildProcess> program;
    std::string window;
};

// The stored playlists' rows: save, new, random, add all songs, then the
// stored playlists by name.
const std::vector<std::string> kToTheStoredPlaylists
    = {"SHOW_MENU", "RIGHT", "RIGHT", "RIGHT", "MENU_SELECT"};

TEST_F(LayersEndToEnd, AppendingAnEmptyStoredPlaylistShowsThePlaylist)
{
    const std::string playlist = shoot("playlist");
    press(kToTheStoredPlaylists);
    press({"DOWN", "DOWN", "DOWN", "DOWN"});
    const std::string stored = shoot("stored-playlists");
    ASSERT_GT(differingPixels(playlist, stored), 2000) << output();

    press({"PLBROWSE_APPEND"});
    const std::string after = shoot("after-append");
    EXPECT_GT(differingPixels(stored, after), 2000) << "the stored playlists stay on screen\n" << output();
    EXPECT_EQ(0, differingPixels(playlist, after)) << "not the playlist as it was drawn at start";
    EXPECT_EQ(2, view.read().length);
}

TEST_F(LayersEndToEnd, TheOverlayStaysWholeWhileAnotherClientChangesTheDaemon)
{
    press({"SHOW_CONTROLS"});
    shoot("overlay");
    otherClientChangesVolumeAndRandom();
    const std::string changed = shoot("overlay-after-changes");
    press({"SHOW_CONTROLS", "SHOW_CONTROLS"}); // hidden and shown again: drawn over a whole screen
    const std::string again = shoot("overlay-drawn-again");
    // Its buttons are see-through: whole is as drawn over a whole screen.
    // The left column's top button stands over the now-playing pane, whose
    // lines a cover may hold back: it is left out.
    EXPECT_EQ(0, differingPixelsIn(changed, again, "48x224+264+8")) << "the right column\n" << output();
    EXPECT_EQ(0, differingPixelsIn(changed, again, "48x172+8+60")) << "the left column\n" << output();
}

TEST_F(LayersEndToEnd, TheKeyboardStaysWholeWhileAnotherClientChangesTheDaemon)
{
    press(kToTheStoredPlaylists);
    press({"PLBROWSE_SELECT"}); // the save row opens the keyboard for the name
    shoot("keyboard");
    otherClientChangesVolumeAndRandom();
    const std::string changed = shoot("keyboard-after-changes");
    press({"MENU_CANCEL", "PLBROWSE_SELECT"}); // closed and opened again over a whole screen
    EXPECT_EQ(0, differingPixels(changed, shoot("keyboard-drawn-again"))) << output();
}

} // namespace
