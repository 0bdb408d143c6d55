// Every screen as a user reaches it: the built program in a virtual X display
// against the real daemon, driven only by the keys that the run directory's
// "keys" file binds. It starts in the library, plays a song from the folder
// list, opens the main menu and through the menu's own buttons visits the
// playlist, the full-screen player, the stored playlists, the bookmarks, the
// settings page and the settings view, and leaves through the exit page's
// detach button: the daemon plays on and the state file names the menu.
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

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMillisAfterKey = 400;  // a few frames: the loop takes one event a frame

class ScreenWalk {
public:
    ScreenWalk(const std::string& dir, const VirtualDisplay& display, std::vector<PcBinding> bindings)
        : dir(dir), display(display), bindings(std::move(bindings))
    {
    }

    bool attach(const std::string& windowId)
    {
        window = windowId;
        return display.xdotool("windowfocus --sync " + window) == 0;
    }

    // Presses the keys that give these commands, one after the other.
    void press(const std::vector<std::string>& commands)
    {
        for (const std::string& command : commands) {
            std::string key = pressKeyFor(bindings, command);
            ASSERT_FALSE(key.empty()) << "no PC key gives " << command;
            display.xdotool("key " + key);
            sleepMs(kMillisAfterKey);
        }
    }

    // A screenshot of the window once the screen has settled; its file.
    std::string shoot(const std::string& name)
    {
        sleepMs(600);
        std::string file = dir + "/" + name + ".png";
        EXPECT_TRUE(shootWindow(display, window, file)) << file;
        return file;
    }

private:
    std::string dir;
    const VirtualDisplay& display;
    std::vector<PcBinding> bindings;
    std::string window;
};

TEST(ScreensEndToEnd, EveryScreenThroughTheMenuAndOutThroughDetach)
{
    TempRunDir run;
    MpdDaemon daemon;
    DaemonView view(daemon.port());
    view.send([](MpdConnection* conn) { reqClear(conn); });
    // A stored playlist and a bookmark, so that their views show rows.
    view.send([](MpdConnection* conn) { reqAdd(conn, "Alpha Artist/Second Album/01 Return.flac"); });
    view.send([](MpdConnection* conn) { reqSave(conn, "Road Trip"); });
    view.send([](MpdConnection* conn) { reqClear(conn); });
    ASSERT_TRUE(layOutRunDir(run.path, daemon.port(), daemon.musicDir()));
    stubDaemonLauncher(run.path, 0);
    writeFile(run.path + "/.tarvState", "mode=0\nvol=10\nplaying=0\n");
    writeFile(run.path + "/bookmarks/Evening.bkmrk", "Alpha Artist/First Album/02 Second Step.flac\n7\n");

    VirtualDisplay display(run.path + "/xvfb.txt");
    std::unique_ptr<ChildProcess> started = startProgramOn(run.path, display);
    ChildProcess& program = *started;
    const std::string outputFile = run.path + "/output.txt";
    auto output = [&] { return readFile(outputFile); };
    ScreenWalk walk(run.path, display, readPcBindings(run.path + "/keys"));
    ASSERT_TRUE(walk.attach(programWindow(display, program, outputFile))) << output();

    // The library's folder list; its first row under ".." is the song at
    // the top of the music folder.
    std::vector<std::string> shots = {walk.shoot("library")};
    walk.press({"DOWN", "DOWN", "DOWN", "LIB_SELECT", "DOWN", "LIB_SELECT"});
    auto playing = [](const DaemonView::State& s) { return s.state == PlayStatePlay; };
    ASSERT_EQ(view.waitFor(playing, 5000).state, PlayStatePlay) << output();
    shots.push_back(walk.shoot("playing"));

    // The main page's buttons: np, cur_pl, lib, pls / bkmrks, settings,
    // exit; the highlight stays where it was between visits.
    struct Step {
        std::string screen;
        std::vector<std::string> commands;
    };
    const std::vector<Step> steps = {
        {"menu", {"SHOW_MENU"}},
        {"playlist", {"RIGHT", "MENU_SELECT"}},
        {"menu-2", {"SHOW_MENU"}},
        {"full-screen-player", {"LEFT", "MENU_SELECT"}},
        {"menu-3", {"SHOW_MENU"}},
        {"stored-playlists", {"RIGHT", "RIGHT", "RIGHT", "MENU_SELECT"}},
        {"menu-4", {"SHOW_MENU"}},
        {"bookmarks", {"RIGHT", "MENU_SELECT"}},
        {"menu-5", {"SHOW_MENU"}},
        {"settings-page", {"RIGHT", "MENU_SELECT"}},
        // The settings page: main, update, options.
        {"settings-view", {"RIGHT", "RIGHT", "MENU_SELECT"}},
        // Up from the first row is the last row, Cancel: back to the settings page.
        {"settings-page-again", {"UP", "MENU_SELECT"}},
        {"main-page", {"LEFT", "LEFT", "MENU_SELECT"}},
        // The exit page: main, detach, exit.
        {"exit-page", {"RIGHT", "MENU_SELECT"}},
    };
    std::map<std::string, std::string> views;
    for (const Step& step : steps) {
        walk.press(step.commands);
        shots.push_back(walk.shoot(step.screen));
        long changed = differingPixels(shots[shots.size() - 2], shots.back());
        EXPECT_GT(changed, 2000) << step.screen << " looks like the screen before it\n" << output();
        if (step.screen.compare(0, 4, "menu") != 0 && step.screen.find("page") == std::string::npos)
            views[step.screen] = shots.back();
    }
    // The five views differ from one another.
    for (auto first = views.begin(); first != views.end(); ++first)
        for (auto second = std::next(first); second != views.end(); ++second)
            EXPECT_GT(differingPixels(first->second, second->second), 2000)
                << first->first << " and " << second->first << " look alike";

    walk.press({"RIGHT", "MENU_SELECT"});
    EXPECT_EQ(program.wait(15000), 0) << output();
    EXPECT_NE(output().find("Exited cleanly\n"), std::string::npos) << output();
    EXPECT_EQ(output().find("Sanitizer"), std::string::npos) << output();
    EXPECT_EQ(view.read().state, PlayStatePlay);
    EXPECT_EQ(readFile(run.path + "/.tarvState"), "mode=5\nvol=10\nplaying=1\n");
}

} // namespace
