#include "core/app/App.h"
#include "core/app/FrameSteps.h"

#include "core/Config.h"
#include "core/Gp2xHardware.h"
#include "core/KeyBindings.h"
#include "core/Print.h"
#include "core/StatusPair.h"
#include "menus/Menu.h"
#include "mpdclient/MpdClient.h"
#include "ui/ButtonList.h"
#include "ui/Keyboard.h"
#include "ui/Overlay.h"
#include "ui/Popup.h"
#include "ui/SurfaceDraw.h"
#include "views/ArtBlock.h"
#include "views/Bookmarks.h"
#include "views/Browser.h"
#include "views/DbUpdateBlock.h"
#include "views/DbUpdateThread.h"
#include "views/FullPlaying.h"
#include "views/NowPlaying.h"
#include "views/PLBrowser.h"
#include "views/Playlist.h"
#include "views/StatsBar.h"

#include <algorithm>
#include <climits>
#include <string>

// Every step checks its object's pointer: a run may go on without it.

namespace {

// --- input: the key bindings turn one event into a command ---

CommandCode bindButtonDown(App& app, int button)
{
    return app.keyBindings ? app.keyBindings->buttonDown(button, app.mode) : app.command;
}

CommandCode bindButtonUp(App& app, int button)
{
    if (!app.keyBindings)
        return app.command;
    return app.popupActive ? app.keyBindings->buttonUpInPopup(button, app.mode, app.command)
                           : app.keyBindings->buttonUp(button, app.mode);
}

CommandCode bindTouchDown(App& app)
{
    return app.keyBindings ? app.keyBindings->touchDown(app.mode, app.touchPoint[0], app.touchPoint[1])
                           : app.command;
}

CommandCode bindTouchUp(App& app)
{
    return app.keyBindings ? app.keyBindings->touchUp(app.mode, app.touchPoint[0], app.touchPoint[1])
                           : app.command;
}

// Holds, repeats and touch drags.
CommandCode bindTick(App& app)
{
    return app.keyBindings ? app.keyBindings->tick(app.command, app.mode, app.touchPoint) : app.command;
}

void readTouchPoint(App& app)
{
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    app.touchPoint[0] = x;
    app.touchPoint[1] = y;
}

// --- the commands that only select a screen ---

struct ModeCommand {
    CommandCode command;
    UiMode mode;
    const char* line;  // printed first, when not null
};

const ModeCommand modeCommands[] = {
    {SHOW_MENU, MenuMode, nullptr},
    {SHOW_OPTIONS, PlayerSettingsMode, nullptr},
    {SHOW_NOW_PLAYING, FullPlayingMode, nullptr},
    {SHOW_LIBRARY, BrowserMode, nullptr},
    {SHOW_PLAYLIST, PlaylistMode, nullptr},
    {SHOW_PLAYLISTS, PLBrowserMode, nullptr},
    {SHOW_BOOKMARKS, BookmarksMode, nullptr},
    {SHOW_SETTINGS_PAGE, MenuMode, "command menu stetet"},
};

bool selectsMode(CommandCode command)
{
    return std::any_of(std::begin(modeCommands), std::end(modeCommands),
                       [command](const ModeCommand& entry) { return entry.command == command; });
}

// What the keyboard does not take itself but would change what lies under it,
// or open something over it: the typed text must reach the view that asked.
bool keyboardBlocks(CommandCode command)
{
    switch (command) {
    case TOGGLE_MODE:
    case TOGGLE_VIEW:
    case SHOW_CONTROLS:
    case MENU_HELP:
    case SHOW_CONTEXT_POPUP:
    case TOUCH_HOLD:
    case TOUCH_DRAG_UP:
    case TOUCH_DRAG_DOWN:
    case TOUCH_DRAG_RIGHT:
    case TOUCH_DRAG_LEFT:
        return true;
    default:
        return selectsMode(command);
    }
}

// --- the chain: each step may replace the command ---

void chainKeyboard(App& app)
{
    if (!app.keyboard || !app.keyboardShown)
        return;
    CommandCode result = app.keyboard->processCommand(app.command, app.touchPoint);
    if (result == app.command && keyboardBlocks(result))
        result = NO_COMMAND;
    if (result == BOOKMARK_NAME_DONE || result == SETTING_TEXT_DONE || result == KEYBOARD_HIDDEN) {
        app.keyboardShown = false;
        app.redraw = true;
    }
    if (result != app.command) {
        app.command = result;
        app.redraw = true;
    }
}

// The popup may stand over the gaps between the views and panes, which
// redraw only their own areas: its place gets the skin background back, and
// everything under it is drawn again.
void closePopup(App& app)
{
    if (app.popupActive && app.popup)
        restoreArea(app.background, app.screen, app.popup->borderRect);
    app.popupActive = false;
    app.redraw = true;
}

void hideOverlay(App& app)
{
    app.overlayShown = false;
    app.overlay->erase(app.background);
    app.redraw = true;
}

// The full-screen player and the menu pass every touch through the overlay.
bool overlayWorksIn(UiMode mode)
{
    return mode != FullPlayingMode && mode != MenuMode;
}

// Only one top layer is open: a popup opens over neither another popup nor
// the keyboard, and hides the overlay.
bool popupMayOpen(const App& app)
{
    return app.popup && !app.popupActive && !app.keyboardShown;
}

void popupOpened(App& app, int shown)
{
    app.popupActive = shown != 0;
    if (app.popupActive && app.overlayShown)
        hideOverlay(app);
}

// Always asked: while hidden it still turns a tap on its click areas into
// the command that shows it.
void chainOverlay(App& app)
{
    if (!app.overlay)
        return;
    CommandCode result = app.overlay->translateTouch(app.command, app.touchPoint, app.overlayShown, app.mode);
    if (app.overlayShown) {
        if (result == SHOW_MENU)
            hideOverlay(app);
        if (result != app.command)
            app.redraw = true;
    }
    app.command = result;
}

void chainPopup(App& app)
{
    if (!app.popup || !app.popupActive)
        return;
    app.command = app.popup->processCommand(app.command, app.touchPoint);
    if (app.command == MENU_SELECT) {
        app.command = app.popup->selectedAction();
        printLine("command = " + std::to_string(app.command));
        closePopup(app);
    }
}

// In its mode the menu takes the command; it may ask for its context popup.
void chainMenu(App& app)
{
    if (!app.menu || app.mode != MenuMode)
        return;
    app.command = app.menu->processCommand(app.command, app.touchPoint);
    if (app.command == SHOW_CONTEXT_POPUP)
        openContextPopup(app, MenuMode);
}

// The frame's final command, given to the views.
void chainButtonList(App& app)
{
    if (app.buttonList)
        app.command = app.buttonList->processCommand(app.command, app.touchPoint);
}

// The previous frame's length for the controls that pace their draws.
int frameLengthForDraw(const App& app)
{
    return static_cast<int>(std::min<std::int64_t>(app.frameLength, INT_MAX));
}

// --- the global commands ---

// Rebuild of the song database, on a thread of its own.
void startDbUpdate(App& app)
{
    if (app.dbUpdate)
        runUpdateDbCommand(app.conn(), app.dbUpdate, &app.dbUpdateThread);
}

void showMode(App& app, UiMode mode)
{
    app.mode = mode;
    app.redraw = true;
}

// True when the command selected a screen.
bool selectMode(App& app)
{
    for (const ModeCommand& entry : modeCommands) {
        if (entry.command != app.command)
            continue;
        if (entry.line)
            printLine(entry.line);
        showMode(app, entry.mode);
        return true;
    }
    return false;
}

} // namespace

bool covered(const App& app)
{
    return app.overlayShown || app.keyboardShown;
}

// The keyboard spans the whole screen, over the panes and the gaps between
// them, which redraw only their own areas.
bool wipeKeyboardRemnants(App& app)
{
    if (!app.keyboardOnScreen || app.keyboardShown)
        return false;
    app.keyboardOnScreen = false;
    if (app.screen)
        restoreArea(app.background, app.screen, makeRect(0, 0, app.screen->w, app.screen->h));
    app.frameRedraw = true;
    return true;
}

void drawPanes(App& app)
{
    if (app.nowPlaying)
        app.nowPlaying->draw(app.frameRedraw, app.frameLength, covered(app));
    // The stats bar redraws whole at every call: what stands on its band must be drawn again.
    if (app.statsBar && app.classicStatsBar && app.statsBar->draw(app.frameRedraw, app.measuredRate))
        app.statsBarDrawn = true;
}

std::int64_t holdTime(const App& app)
{
    return app.keyBindings ? app.keyBindings->holdTime() : 0;
}

bool keyboardMayOpen(const App& app)
{
    return !app.popupActive;
}

void openContextPopup(App& app, UiMode forMode)
{
    if (popupMayOpen(app))
        popupOpened(app, app.popup->showContextPopup(app.screen, app.config, forMode));
}

bool frameInput(App& app)
{
    ChangeFlags polled = app.statusBlock.changed;
    if (const MpdStatus* status = app.statusBlock.status) {
        if (polled & RandomChanged)
            app.random = status->random != 0;
        if (polled & RepeatChanged)
            app.repeat = status->repeat != 0;
        // The program's own setvol and refresh run inside this locked frame:
        // a poll never reports a volume older than the program's own step.
        if (polled & VolumeChanged)
            followDaemonVolume(app, status->volume);
    }

    SDL_Event event;
    if (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            app.command = bindButtonDown(app, event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            app.command = bindButtonUp(app, event.key.keysym.sym);
            break;
        case SDL_JOYBUTTONDOWN:
            app.command = bindButtonDown(app, event.jbutton.button);
            break;
        case SDL_JOYBUTTONUP:
            app.command = bindButtonUp(app, event.jbutton.button);
            break;
        case SDL_MOUSEBUTTONDOWN:
            readTouchPoint(app);
            app.command = bindTouchDown(app);
            break;
        case SDL_MOUSEBUTTONUP:
            readTouchPoint(app);
            app.command = bindTouchUp(app);
            break;
        case SDL_MOUSEMOTION:
            // The touch screen sends these in numbers: they cost no frame.
            return false;
        case SDL_QUIT:
            // SIGTERM and the window's close button: a held key or finger
            // would have the tick put its hold or drag in the quit's place.
            app.command = DETACH_CLIENT;
            return true;
        default:
            break;
        }
    }
    app.command = bindTick(app);
    return true;
}

void frameChain(App& app)
{
    chainKeyboard(app);
    chainOverlay(app);
    chainPopup(app);
    chainMenu(app);
    chainButtonList(app);
}

void frameGlobalCommands(App& app)
{
    if (selectMode(app))
        return;
    switch (app.command) {
    case LIB_STOP:
        stopPlayback(app);
        break;
    case VOL_UP:
        stepVolume(app, +1);
        break;
    case VOL_DOWN:
        stepVolume(app, -1);
        break;
    case UPDATE_DB:
        if (app.conn())
            startDbUpdate(app);
        break;
    case MENU_CANCEL:
        closePopup(app);
        break;
    case TOGGLE_MODE:
        app.mode = app.mode + 1;
        if (app.mode > BookmarksMode)
            app.mode = BrowserMode;
        app.redraw = true;
        break;
    case DETACH_CLIENT:
        app.quit = true;
        closePopup(app);
        break;
    case LOCK:
        lockDevice(app);
        break;
    case BOOKMARK_NAME_DONE:
        if (app.bookmarks)
            app.bookmarks->createBookmark();
        break;
    case PL_RND:
        toggleRandom(app);
        break;
    case PL_RPT:
        toggleRepeat(app);
        break;
    case PL_TOGGLE_RND_RPT:
        stepRandomRepeat(app);
        break;
    case EXIT_AND_KILL:
        app.quit = true;
        app.killAtExit = true;
        closePopup(app);
        break;
    case SHOW_CONTROLS:
        // Without an overlay to draw, a shown flag would only keep the
        // views covered; over a popup it would be a second top layer.
        if (app.overlay && overlayWorksIn(app.mode) && !app.popupActive) {
            if (app.overlayShown)
                hideOverlay(app);
            else
                app.overlayShown = true;
            app.redraw = true;
        }
        break;
    case MENU_HELP:
        // The help's head row closed it in the chain to reopen it here.
        if (popupMayOpen(app))
            popupOpened(app, app.popup->showBindingsPopup(app.screen, app.config, app.mode));
        break;
    default:
        break;
    }
}

namespace {

// The overlay's pictures are see-through: they are drawn over a screen drawn
// whole again beneath them, or over the stats bar's band alone when only the
// stats bar drew, never over their own last draw.
bool overlayOnTop(const App& app)
{
    return app.overlay && app.overlayShown && !app.keyboardShown;
}

// Every mode change shows its view whole, whichever step of this frame or
// the last one made it; the overlay goes where it would pass every touch
// through. The stored playlists are read again on entering their view:
// other clients save and remove them meanwhile (its first draw reads them).
void noticeModeChange(App& app)
{
    if (app.mode == app.drawnMode)
        return;
    app.drawnMode = app.mode;
    app.redraw = true;
    if (app.mode == PLBrowserMode && app.plBrowser && app.plBrowser->inited)
        app.plBrowser->refresh();
    if (app.overlayShown && !overlayWorksIn(app.mode))
        hideOverlay(app);
}

} // namespace

void frameStatusFanOut(App& app)
{
    noticeModeChange(app);
    // Taken here: what the later steps ask for is the next frame's.
    app.frameRedraw = app.redraw;
    app.redraw = false;
    if (app.frameRedraw && overlayOnTop(app))
        app.overlay->erase(app.background);
    wipeKeyboardRemnants(app);
    // The polled pair and the own pair; receivers of both merge them with
    // mergeStatusPair (core/StatusPair.h).
    const ChangeFlags polled = app.statusBlock.changed;
    MpdStatus* polledStatus = app.statusBlock.status;

    // Playlist first: the panes and views read song titles from it.
    if (app.playlist)
        app.playlist->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    if (app.nowPlaying)
        app.nowPlaying->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    if (app.statsBar && app.classicStatsBar)
        app.statsBar->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    // The panes draw at once, before the view.
    drawPanes(app);
    if (app.browser)
        app.browser->updateStatus(polled, polledStatus, app.dbUpdate != nullptr && app.dbUpdate->busy);
    if (app.fullPlaying)
        app.fullPlaying->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    if (app.plBrowser)
        app.plBrowser->updateStatus(polled, polledStatus);
    if (app.bookmarks)
        app.bookmarks->updateStatus(polled, polledStatus);
}

namespace {

// A lower stage drew a part of the screen under the overlay: everything
// beneath it draws again, over the background put back under its buttons.
void drawWholeUnderOverlay(App& app)
{
    app.overlay->erase(app.background);
    app.frameRedraw = true;
    drawPanes(app);
    drawCurrentView(app);
    if (app.buttonList)
        app.buttonList->draw(true, frameLengthForDraw(app), covered(app));
}

} // namespace

void frameDrawOnTop(App& app)
{
    if (app.buttonList) {
        app.buttonList->updateStatus(app.statusBlock.changed, app.statusBlock.status, app.ownChanged,
                                     app.ownStatus);
        if (app.buttonList->draw(app.frameRedraw, frameLengthForDraw(app), covered(app)))
            app.redrawOnTop = true;
    }
    // The one open top layer, over whatever a lower stage drew in this frame.
    if (app.popup && app.popupActive)
        app.popup->draw();
    const bool forceOnTop = app.frameRedraw || app.redrawOnTop;
    if (app.keyboard && app.keyboardShown) {
        // The key echo fades over the next frames; the keyboard spans the
        // stats bar's band too.
        if (app.keyboard->draw(forceOnTop || app.statsBarDrawn))
            app.redraw = true;
        app.keyboardOnScreen = true;
    } else if (overlayOnTop(app)) {
        if (app.redrawOnTop && !app.frameRedraw)
            drawWholeUnderOverlay(app);
        else if (app.statsBarDrawn && !app.frameRedraw)
            app.overlay->drawWithin(app.statsRect);  // over the pixels the stats bar just drew
        app.overlay->draw(forceOnTop);
    }
}

void frameFinish(App& app)
{
    if (app.daemonStarted) {
        app.statusBlock.changed = 0;
        app.ownChanged = 0;
        statusFree(app.ownStatus);
        app.ownStatus = nullptr;
    }
    app.redrawOnTop = false;
    app.statsBarDrawn = false;
    if (app.quit) {
        app.statusBlock.quit = true;
        if (app.artBlock)
            app.artBlock->quit = true;
        stopDbUpdate(app.dbUpdate);  // a rebuild gives up, in its wait for the daemon or in its listing
    }
    // A daemon paused by start-up, or found paused while the state file
    // says it was playing, plays again after the first frame.
    bool resume = app.initialPlayState == PlayStatePlay
        || (app.initialPlayState == PlayStatePause && app.statePlaying != 0);
    if (app.daemonStarted && app.conn() && resume) {
        sendAndFinish(app.conn(), reqPause, 0);
    }
    app.initialPlayState = 0;
    if (app.daemonStarted)
        app.statusBlock.ready = true;
}

void runFrame(App& app, CommandCode injected)
{
    app.frameStart = app.clock.now();
    app.deadline = app.frameStart + app.frameBudget;

    SDL_mutexP(app.statusBlock.mutex);
    app.holdsMutex = true;
    if (!frameInput(app)) {
        app.holdsMutex = false;
        SDL_mutexV(app.statusBlock.mutex);
        return;
    }
    if (injected != NO_COMMAND)
        app.command = injected;
    frameChain(app);
    frameGlobalCommands(app);
    frameStatusFanOut(app);
    frameView(app);
    frameDrawOnTop(app);
    frameFinish(app);
    app.holdsMutex = false;
    SDL_mutexV(app.statusBlock.mutex);

    if (app.screen && !(app.hardware && app.hardware->backlightOff))
        SDL_Flip(app.screen);

    ++app.frameCounter;
    std::int64_t passed = app.clock.now() - app.rateClockStart;
    if (passed > 5000000) {
        app.measuredRate = static_cast<int>(app.frameCounter / (passed / 1000000));
        app.rateClockStart = app.clock.now();
        app.frameCounter = 0;
    }

    std::int64_t remaining = app.deadline - app.clock.now();
    if (remaining > 0)
        app.clock.sleep(remaining);
    app.frameLength = app.clock.now() - app.frameStart;
    app.command = NO_COMMAND;
    ++app.framesRun;
}

void runLoop(App& app)
{
    while (!app.quit)
        runFrame(app);
}
