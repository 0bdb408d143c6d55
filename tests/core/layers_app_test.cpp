// The screen's one order inside the started program, against the scripted
// fake daemon: every mode change shows its view whole, the open top layer
// (keyboard, overlay, popup) stays whole over what the stages beneath it
// draw, and it takes the input.
#include "support/AppTestRun.h"

#include "core/Config.h"
#include "core/app/FrameSteps.h"

#include "menus/PlayerSettings.h"
#include "mpdclient/MpdRecords.h"
#include "ui/Keyboard.h"
#include "ui/Overlay.h"
#include "ui/Popup.h"
#include "views/PLBrowser.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char* const kOneEmptyStoredPlaylist = "playlist: empty\nLast-Modified: 2024-01-01T00:00:00Z\nOK\n";
const char* const kTwoQueuedSongs
    = "file: a/one.flac\nTitle: One\nPos: 0\nId: 0\nfile: a/two.flac\nTitle: Two\nPos: 1\nId: 1\nOK\n";

// `time` is "elapsed:total", or empty for none.
std::string statusWith(const std::string& volume, const std::string& random, const std::string& repeat,
    const std::string& song, const std::string& time = "")
{
    return "volume: " + volume + "\nrepeat: " + repeat + "\nrandom: " + random
        + "\nplaylist: 2\nplaylistlength: 2\nsong: " + song + "\nsongid: " + song
        + (time.empty() ? "" : "\ntime: " + time) + "\nstate: stop\nOK\n";
}

using Lines = std::vector<std::string>;
using Pixels = std::vector<Uint8>;

// The bytes of the screen inside the area, row by row.
Pixels pixelsOf(SDL_Surface* surface, SDL_Rect area)
{
    Pixels bytes;
    SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + area.x * bpp;
        bytes.insert(bytes.end(), row, row + area.w * bpp);
    }
    SDL_UnlockSurface(surface);
    return bytes;
}

Pixels wholeScreen(App& app)
{
    return pixelsOf(
        app.screen, SDL_Rect {0, 0, static_cast<Uint16>(app.screen->w), static_cast<Uint16>(app.screen->h)});
}

class Layers : public AppRun {
protected:
    // Starts in `mode` with one empty stored playlist and a stopped daemon
    // whose queue holds two songs, in the laid-out skin or the one named.
    void start(UiMode mode, const std::string& skin = "")
    {
        fake.reply("status", statusWith("50", "0", "0", "0"));
        fake.reply("lsinfo \"\"", kOneEmptyStoredPlaylist);
        fake.reply("playlistinfo \"-1\"", kTwoQueuedSongs);
        fake.reply("stats", "artists: 1\nalbums: 1\nsongs: 2\nOK\n"); // a library to add from
        layOut(0, "mode=" + std::to_string(mode) + "\nvol=10\nplaying=0\n");
        if (!skin.empty())
            setSetting("skin", skin);
        startApp();
        settle();
    }

    void TearDown() override
    {
        runFrame(app, DETACH_CLIENT);
        finish();
    }

    // The screen that a forced redraw of the current mode gives over the bare
    // skin background.
    Pixels forcedRedraw()
    {
        SDL_SetClipRect(app.screen, nullptr);
        SDL_BlitSurface(app.background, nullptr, app.screen, nullptr);
        app.redraw = true;
        runFrame(app);
        return wholeScreen(app);
    }

    void tap(int x, int y)
    {
        app.touchPoint[0] = x;
        app.touchPoint[1] = y;
        runFrame(app, TOUCH_TAP);
    }

    // Puts the list view's cursor on a row (the stored playlists' fixed rows
    // come first: save, new, random, add all, then the stored ones).
    void storedPlaylistsCursor(int row) { app.plBrowser->cursor = row; }

    // The popup's row that runs this command; -1 when none does.
    int popupRowOf(CommandCode command) const
    {
        for (std::size_t row = 0; row < app.popup->commands.size(); ++row)
            if (app.popup->commands[row].first == command)
                return static_cast<int>(row);
        return -1;
    }

    void choosePopupRow(CommandCode command)
    {
        ASSERT_TRUE(app.popupActive);
        const int row = popupRowOf(command);
        ASSERT_GE(row, 0);
        app.popup->cursor = row;
        runFrame(app, MENU_SELECT);
    }

    void openKeyboardForPlaylistName()
    {
        runFrame(app, SHOW_PLAYLISTS);
        storedPlaylistsCursor(0); // "save the playlist as"
        runFrame(app, PLBROWSE_SELECT);
        ASSERT_TRUE(app.keyboardShown);
        runFrame(app);
    }

    // Frames until the status thread's poll gave a status that `seen` accepts.
    void waitForPolled(const std::function<bool(const MpdStatus&)>& seen)
    {
        for (int frame = 0; frame < 100; ++frame) {
            runFrame(app);
            SDL_mutexP(app.statusBlock.mutex);
            const bool polled = app.statusBlock.status && seen(*app.statusBlock.status);
            SDL_mutexV(app.statusBlock.mutex);
            if (polled)
                break;
            SDL_Delay(20);
        }
        runFrame(app);
        runFrame(app);
    }

    void waitForPolledVolume(int volume)
    {
        waitForPolled([volume](const MpdStatus& status) { return status.volume == volume; });
    }

    // Another client changes the daemon: volume, random, repeat, then the
    // song; each change is polled and drawn before the next.
    void changesFromAnotherClient()
    {
        const char* const steps[][4]
            = {{"30", "0", "0", "0"}, {"31", "1", "0", "0"}, {"32", "1", "1", "0"}, {"33", "1", "1", "1"}};
        for (const auto& step : steps) {
            fake.reply("status", statusWith(step[0], step[1], step[2], step[3]));
            waitForPolledVolume(std::stoi(step[0]));
        }
    }
};

// --- every mode change shows its view whole ---

class ModeChanges;

struct ModeChange {
    const char* path;
    std::function<void(ModeChanges&)> change;
    UiMode newMode;
};

void PrintTo(const ModeChange& change, std::ostream* out)
{
    *out << change.path;
}

class ModeChanges : public Layers, public ::testing::WithParamInterface<ModeChange> {
public:
    void visit(UiMode mode) { runFrame(app, mode == PLBrowserMode ? SHOW_PLAYLISTS : SHOW_OPTIONS); }
    using Layers::choosePopupRow;
    using Layers::storedPlaylistsCursor;
    using Layers::tap;
    App& theApp() { return app; }
};

TEST_P(ModeChanges, TheScreenAfterTheChangeIsTheNewModesForcedRedraw)
{
    start(PlaylistMode); // the playlist was drawn once
    GetParam().change(*this);
    runFrame(app); // at the latest the next frame
    EXPECT_EQ(GetParam().newMode, app.mode);
    const Pixels shown = wholeScreen(app);
    EXPECT_TRUE(shown == forcedRedraw()) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, ModeChanges,
    ::testing::Values(ModeChange {"append of an empty stored playlist",
                          [](ModeChanges& t) {
                              t.visit(PLBrowserMode);
                              t.storedPlaylistsCursor(4);
                              runFrame(t.theApp(), PLBROWSE_APPEND);
                          },
                          PlaylistMode},
        ModeChange {"add all songs to an unchanged queue",
            [](ModeChanges& t) {
                t.visit(PLBrowserMode);
                t.storedPlaylistsCursor(3);
                runFrame(t.theApp(), PLBROWSE_SELECT);
            },
            PlaylistMode},
        ModeChange {
            "global TOGGLE_MODE", [](ModeChanges& t) { runFrame(t.theApp(), TOGGLE_MODE); }, FullPlayingMode},
        ModeChange {
            "global SHOW_LIBRARY", [](ModeChanges& t) { runFrame(t.theApp(), SHOW_LIBRARY); }, BrowserMode},
        ModeChange {"the context popup's main-menu row",
            [](ModeChanges& t) {
                openContextPopup(t.theApp(), PlaylistMode);
                t.choosePopupRow(SHOW_MENU);
            },
            MenuMode},
        ModeChange {"the stored playlists' popup row append",
            [](ModeChanges& t) {
                t.visit(PLBrowserMode);
                t.storedPlaylistsCursor(4);
                openContextPopup(t.theApp(), PLBrowserMode);
                t.choosePopupRow(PLBROWSE_APPEND);
            },
            PlaylistMode},
        ModeChange {"the overlay's menu button",
            [](ModeChanges& t) {
                runFrame(t.theApp(), SHOW_CONTROLS);
                t.tap(30, 200);
            },
            MenuMode},
        ModeChange {"the settings view's Save",
            [](ModeChanges& t) {
                t.visit(PlayerSettingsMode);
                t.theApp().playerSettings->cursor = 10;
                runFrame(t.theApp(), MENU_SELECT);
            },
            MenuMode},
        ModeChange {"the settings view's Cancel",
            [](ModeChanges& t) {
                t.visit(PlayerSettingsMode);
                t.theApp().playerSettings->cursor = 11;
                runFrame(t.theApp(), MENU_SELECT);
            },
            MenuMode}));

// The gaps between the panes show the background from the start, as after
// any redraw.
TEST_F(Layers, TheFirstScreenIsTheForcedRedraw)
{
    start(PlaylistMode);
    const Pixels shown = wholeScreen(app);
    EXPECT_TRUE(shown == forcedRedraw());
}

// --- the overlay only where it works ---

struct OverlayPath {
    const char* path;
    CommandCode toStart; // the command that leads to the mode the overlay is shown in
    std::function<void(App&)> change;
    UiMode newMode;
};

void PrintTo(const OverlayPath& path, std::ostream* out)
{
    *out << path.path;
}

class OverlayPaths : public Layers, public ::testing::WithParamInterface<OverlayPath> { };

void chooseSettingsRow(App& app, int row)
{
    app.playerSettings->cursor = row;
    runFrame(app, MENU_SELECT);
}

// Entering the full-screen player or the menu hides the overlay and puts
// back what it covered; there SHOW_CONTROLS does nothing.
TEST_P(OverlayPaths, EnteringAModeThatPassesEveryTouchHidesTheOverlay)
{
    start(PlaylistMode);
    runFrame(app, GetParam().toStart);
    runFrame(app, SHOW_CONTROLS);
    ASSERT_TRUE(app.overlayShown);
    runFrame(app);
    GetParam().change(app);
    runFrame(app);
    EXPECT_EQ(GetParam().newMode, app.mode) << GetParam().path;
    EXPECT_FALSE(app.overlayShown) << GetParam().path;
    const Pixels shown = wholeScreen(app);
    EXPECT_TRUE(shown == forcedRedraw()) << GetParam().path;

    runFrame(app, SHOW_CONTROLS);
    EXPECT_FALSE(app.overlayShown) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, OverlayPaths,
    ::testing::Values(OverlayPath {"SHOW_NOW_PLAYING", SHOW_PLAYLIST,
                          [](App& app) { runFrame(app, SHOW_NOW_PLAYING); }, FullPlayingMode},
        OverlayPath {
            "TOGGLE_MODE", SHOW_PLAYLIST, [](App& app) { runFrame(app, TOGGLE_MODE); }, FullPlayingMode},
        OverlayPath {"SHOW_MENU", SHOW_LIBRARY, [](App& app) { runFrame(app, SHOW_MENU); }, MenuMode},
        OverlayPath {"Save", SHOW_OPTIONS, [](App& app) { chooseSettingsRow(app, 10); }, MenuMode},
        OverlayPath {"Cancel", SHOW_OPTIONS, [](App& app) { chooseSettingsRow(app, 11); }, MenuMode}));

TEST_F(Layers, TheSettingsViewKeepsTheOverlay)
{
    start(PlayerSettingsMode);
    runFrame(app, SHOW_OPTIONS);
    runFrame(app, SHOW_CONTROLS);
    runFrame(app);
    EXPECT_TRUE(app.overlayShown);
}

// The popup is the top layer then: a tap on its rows must not reach the overlay.
TEST_F(Layers, OpeningAPopupHidesTheOverlay)
{
    start(PlaylistMode);
    const std::function<void()> opens[] = {
        [this] { runFrame(app, MENU_HELP); },
        [this] {
            app.touchPoint[0] = 160; // a playlist row between the overlay's buttons
            app.touchPoint[1] = 60;
            runFrame(app, TOUCH_HOLD);
        },
    };
    int path = 0;
    for (const std::function<void()>& open : opens) {
        runFrame(app, SHOW_CONTROLS);
        ASSERT_TRUE(app.overlayShown);
        open();
        EXPECT_TRUE(app.popupActive) << "path " << path;
        EXPECT_FALSE(app.overlayShown) << "path " << path;
        runFrame(app, SHOW_CONTROLS); // nor does it show over the popup
        EXPECT_FALSE(app.overlayShown) << "path " << path;
        ++path;
        runFrame(app, MENU_CANCEL);
        ASSERT_FALSE(app.popupActive);
    }
}

// --- the top layer stays whole ---

TEST_F(Layers, TheKeyboardStaysWholeOverChangesFromAnotherClient)
{
    start(PlaylistMode);
    openKeyboardForPlaylistName();
    std::vector<Pixels> keys;
    for (const SDL_Rect& key : app.keyboard->keyRects)
        keys.push_back(pixelsOf(app.screen, key));
    changesFromAnotherClient();
    for (std::size_t key = 0; key < keys.size(); ++key)
        EXPECT_TRUE(keys[key] == pixelsOf(app.screen, app.keyboard->keyRects[key])) << "key " << key;
}

TEST_F(Layers, TheOverlayStaysWholeOverChangesFromAnotherClient)
{
    start(PlaylistMode);
    runFrame(app, SHOW_CONTROLS);
    runFrame(app);
    const Overlay& overlay = *app.overlay;
    const SDL_Rect buttons[] = {overlay.prevRect, overlay.nextRect, overlay.rwRect, overlay.ffRect,
        overlay.playRect, overlay.stopRect, overlay.menuRect, overlay.exitRect};
    changesFromAnotherClient();
    // Its pictures are see-through: whole is what a redraw of the whole
    // screen gives, neither a control painted over them nor drawn twice.
    std::vector<Pixels> shown;
    for (const SDL_Rect& button : buttons)
        shown.push_back(pixelsOf(app.screen, button));
    forcedRedraw();
    for (std::size_t button = 0; button < shown.size(); ++button)
        EXPECT_TRUE(shown[button] == pixelsOf(app.screen, buttons[button])) << "button " << button;
}

// The classic skin's stats bar redraws at every frame beneath the overlay's
// menu and exit buttons: the pictures are drawn again over its band alone,
// without the overlay's lines of a forced draw, and the screen stays what a
// forced redraw gives, idle and across what the stats bar shows.
TEST_F(Layers, TheOverlayOverTheClassicStatsBarStaysTheForcedRedraw)
{
    start(PlaylistMode, "classic");
    ASSERT_TRUE(app.classicStatsBar);
    runFrame(app, SHOW_CONTROLS);
    runFrame(app);
    ASSERT_TRUE(app.overlayShown);
    struct Step {
        int volume;
        int random;
        int elapsed;
        const char* time;
    };
    // Idle first, then another volume, random, and two elapsed times.
    const Step steps[] = {{50, 0, 0, ""}, {30, 0, 0, ""}, {30, 1, 0, ""}, {30, 1, 5, "5:60"}, {30, 1, 6, "6:60"}};
    for (const Step& step : steps) {
        const std::string status
            = statusWith(std::to_string(step.volume), std::to_string(step.random), "0", "0", step.time);
        fake.reply("status", status);
        testing::internal::CaptureStdout();
        waitForPolled([&step](const MpdStatus& polled) {
            return polled.volume == step.volume && polled.random == step.random
                && polled.elapsedTime == step.elapsed;
        });
        for (int frame = 0; frame < 3; ++frame)
            runFrame(app);
        // The art thread may print meanwhile.
        EXPECT_EQ(std::string::npos, testing::internal::GetCapturedStdout().find("should be after")) << status;
        const Pixels shown = wholeScreen(app);
        EXPECT_TRUE(shown == forcedRedraw()) << status;
    }
}

TEST_F(Layers, TheFullScreenPlayerDrawsNothingThroughTheKeyboard)
{
    fake.reply("currentsong", "file: a/b.flac\nTitle: One\nOK\n");
    start(FullPlayingMode);
    app.keyboard->setup(PLBROWSE_NAME_DONE, "name");
    app.keyboardShown = true;
    app.redraw = true;
    runFrame(app);
    runFrame(app);
    std::vector<Pixels> keys;
    for (const SDL_Rect& key : app.keyboard->keyRects)
        keys.push_back(pixelsOf(app.screen, key));
    fake.reply("currentsong", "file: a/c.flac\nTitle: Two\nOK\n");
    changesFromAnotherClient();
    for (std::size_t key = 0; key < keys.size(); ++key)
        EXPECT_TRUE(keys[key] == pixelsOf(app.screen, app.keyboard->keyRects[key])) << "key " << key;
}

// --- the top layer owns the input ---

TEST_F(Layers, TheKeyboardKeepsWhatWouldChangeTheScreenUnderIt)
{
    start(PlaylistMode);
    openKeyboardForPlaylistName();
    const SDL_Rect key = app.keyboard->keyRects.at(Keyboard::keyIndex(2, 3));
    const CommandCode blocked[] = {TOGGLE_MODE, TOGGLE_VIEW, SHOW_OPTIONS, SHOW_NOW_PLAYING, SHOW_LIBRARY,
        SHOW_PLAYLIST, SHOW_PLAYLISTS, SHOW_BOOKMARKS, SHOW_SETTINGS_PAGE, SHOW_CONTROLS, MENU_HELP,
        SHOW_CONTEXT_POPUP, TOUCH_HOLD, TOUCH_DRAG_UP, TOUCH_DRAG_DOWN, TOUCH_DRAG_RIGHT, TOUCH_DRAG_LEFT};
    for (CommandCode command : blocked) {
        app.touchPoint[0] = key.x + key.w / 2;
        app.touchPoint[1] = key.y + key.h / 2;
        fake.clearRequests();
        runFrame(app, command);
        EXPECT_EQ(PLBrowserMode, app.mode) << "command " << command;
        EXPECT_TRUE(app.keyboardShown) << "command " << command;
        EXPECT_EQ(PLBROWSE_NAME_DONE, app.keyboard->returnCommand) << "command " << command;
        EXPECT_FALSE(app.popupActive) << "command " << command;
        EXPECT_FALSE(app.overlayShown) << "command " << command;
        EXPECT_EQ(Lines {}, controlLines()) << "command " << command;
    }

    EXPECT_EQ(Lines {"setvol \"55\""}, frameWith(VOL_UP)); // the volume keys still work
    const std::string name = app.keyboard->getText();
    fake.clearRequests();
    runFrame(app, SHOW_MENU); // confirms
    EXPECT_FALSE(app.keyboardShown);
    const std::vector<std::string> requests = fake.requests();
    EXPECT_NE(requests.end(), std::find(requests.begin(), requests.end(), "save \"" + name + "\""));
}

// A popup opens over neither another popup nor the keyboard; the help's head
// row still reopens the help with the other list.
TEST_F(Layers, OnePopupAtATime)
{
    start(PlaylistMode);
    runFrame(app, MENU_HELP);
    ASSERT_TRUE(app.popupActive);
    const std::string help = app.popup->title;
    openContextPopup(app, PlaylistMode);
    EXPECT_EQ(help, app.popup->title);

    app.popup->cursor = 0; // the head row
    runFrame(app, MENU_SELECT);
    EXPECT_TRUE(app.popupActive);
    EXPECT_NE(std::string::npos, app.popup->items.at(0).first.find(app.config->getItem("LANG_BINDINGS")));

    runFrame(app, MENU_CANCEL);
    openKeyboardForPlaylistName();
    openContextPopup(app, PLBrowserMode);
    EXPECT_FALSE(app.popupActive);
}

} // namespace
