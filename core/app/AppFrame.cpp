#include "core/app/App.h"

#include "core/Config.h"
#include "core/Gp2xHardware.h"
#include "core/KeyBindings.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdClient.h"
#include "ui/Keyboard.h"
#include "ui/Popup.h"
#include "views/Browser.h"
#include "views/DbUpdateBlock.h"
#include "views/DbUpdateThread.h"
#include "views/Playlist.h"

#include <cstdio>
#include <unistd.h>

// Each object's issue wires it in at its slot below: the calls stand in
// comments where the object is not built yet, and every call checks its
// pointer, since a run may go on without the object.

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

std::int64_t holdTime(App& app)
{
    return app.keyBindings ? app.keyBindings->holdTime() : 0;
}

void readTouchPoint(App& app)
{
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    app.touchPoint[0] = x;
    app.touchPoint[1] = y;
}

// --- the chain: each step may replace the command ---

void chainKeyboard(App& app)
{
    if (!app.keyboard || !app.keyboardShown)
        return;
    CommandCode result = app.keyboard->processCommand(app.command, app.touchPoint);
    if (result == BOOKMARK_NAME_DONE || result == SETTING_TEXT_DONE || result == KEYBOARD_HIDDEN) {
        app.keyboardShown = false;
        app.redraw = true;
    }
    if (result != app.command) {
        app.command = result;
        app.redraw = true;
    }
}

void chainOverlay(App& app)
{
    if (!app.overlay)
        return;
    // CommandCode result = app.overlay->translateTouch(app.command, app.touchPoint, app.overlayShown, app.mode);
    CommandCode result = app.command;
    if (app.overlayShown) {
        if (result == SHOW_MENU) {
            app.overlayShown = false;
            app.redraw = true;
        }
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
        std::printf("command = %d\n", app.command);
        app.redraw = true;
        app.popupActive = false;
    }
}

void openContextPopup(App& app, UiMode forMode)
{
    if (!app.popup)
        return;
    (void)forMode;  // app.popupActive = app.popup->showContextPopup(app.screen, app.config, forMode);
}

void chainMenu(App& app)
{
    if (!app.menu || app.mode != MenuMode)
        return;
    // app.command = app.menu->processCommand(app.command, app.touchPoint);
    if (app.command == SHOW_CONTEXT_POPUP)
        openContextPopup(app, MenuMode);
}

void chainButtonList(App& app)
{
    if (!app.buttonList)
        return;
    // app.command = app.buttonList->processCommand(app.command, app.touchPoint);
}

// --- the global commands ---

// "status" after main's own request: the own status of this frame.
void refreshOwnStatus(App& app)
{
    reqStatus(app.conn());
    statusFree(app.ownStatus);
    app.ownStatus = linkReadStatus(app.conn());
    linkFinish(app.conn());
}

void stepVolume(App& app, int step)
{
    int next = app.volumeStep + step;
    if (next < 0 || next >= static_cast<int>(app.volumeTable.size()))
        return;
    app.volumeStep = next;
    if (!app.conn())
        return;
    reqSetVol(app.conn(), app.volumeTable[next]);
    linkFinish(app.conn());
    app.ownChanged |= VolumeChanged;
    refreshOwnStatus(app);
}

void setRandom(App& app, bool on)
{
    app.random = on;
    reqRandom(app.conn(), on ? 1 : 0);
    linkFinish(app.conn());
    app.ownChanged |= RandomChanged;
}

void setRepeat(App& app, bool on)
{
    app.repeat = on;
    reqRepeat(app.conn(), on ? 1 : 0);
    linkFinish(app.conn());
    app.ownChanged |= RepeatChanged;
}

// off/off -> on/off -> on/on -> off/on -> off/off, one request a step.
void stepRandomRepeat(App& app)
{
    if (!app.random && !app.repeat)
        setRandom(app, true);
    else if (app.random && !app.repeat)
        setRepeat(app, true);
    else if (app.random && app.repeat)
        setRandom(app, false);
    else
        setRepeat(app, false);
    refreshOwnStatus(app);
}

void lockDevice(App& app)
{
    if (!app.hardware)
        return;
    app.hardware->toggleBacklight();
    // Without a daemon there is nothing to pause around a clock change.
    if (!app.conn())
        return;
    int speed = app.config->getItemAsNum("cpuSpeed");
    int lockedSpeed = app.config->getItemAsNum("cpuSpeedLocked");
    if (speed == lockedSpeed)
        return;
    reqPause(app.conn(), 1);
    linkFinish(app.conn());
    usleep(500);
    app.hardware->setClock(static_cast<unsigned int>(app.hardware->backlightOff ? lockedSpeed : speed));
    reqPause(app.conn(), 0);
    linkFinish(app.conn());
}

// Rebuild of the song database, on a thread of its own.
void startDbUpdate(App& app)
{
    if (app.dbUpdate)
        runUpdateDbCommand(app.conn(), app.dbUpdate, &app.dbUpdateThread);
}

void openBindingsPopup(App& app)
{
    if (!app.popup)
        return;
    // app.popupActive = app.popup->showBindingsPopup(app.screen, app.config, app.mode);
}

void createBookmark(App& app)
{
    if (!app.bookmarks)
        return;
    // app.bookmarks->createBookmark();
}

void showMode(App& app, UiMode mode)
{
    app.mode = mode;
    app.redraw = true;
}

// --- the status fan-out and the views ---

void drawBackground(App& app)
{
    if (app.frameRedraw && app.background && app.screen)
        SDL_BlitSurface(app.background, nullptr, app.screen, nullptr);
}

// Results of the list views: show or hide the keyboard, open the context
// popup, or go to another mode.
[[maybe_unused]] void applyViewResult(App& app, int result)
{
    switch (result) {
    case KEYBOARD_SHOWN:
        app.keyboardShown = true;
        app.frameRedraw = true;
        break;
    case KEYBOARD_HIDDEN:
        app.keyboardShown = false;
        app.frameRedraw = true;
        break;
    case SHOW_CONTEXT_POPUP:
        openContextPopup(app, app.mode);
        break;
    default:
        app.mode = result;
        break;
    }
}

[[maybe_unused]] bool covered(const App& app)
{
    return app.overlayShown || app.keyboardShown;
}

// Each returns false while its view is not built, so the frame shows the
// background instead.
bool runBrowser(App& app)
{
    if (!app.browser)
        return false;
    applyViewResult(app, app.browser->processCommand(app.command, app.touchPoint));
    app.browser->draw(app.frameRedraw, static_cast<int>(app.frameLength), covered(app));
    return true;
}

bool runPlaylist(App& app, bool contextPopupAllowed)
{
    if (!app.playlist)
        return false;
    int result = NO_COMMAND;
    result = app.playlist->processCommand(app.command, holdTime(app), app.touchPoint);
    if (result == SHOW_CONTEXT_POPUP && contextPopupAllowed)
        openContextPopup(app, PlaylistMode);
    app.playlist->draw(app.frameRedraw, static_cast<int>(app.frameLength), covered(app));
    return true;
}

bool runFullPlaying(App& app)
{
    if (!app.fullPlaying)
        return false;
    int result = NO_COMMAND;
    // result = app.fullPlaying->processCommand(app.command, app.touchPoint, holdTime(app));
    if (result == SHOW_CONTEXT_POPUP)
        openContextPopup(app, FullPlayingMode);
    // app.fullPlaying->draw(app.frameRedraw, app.frameLength, covered(app));
    return true;
}

bool runPLBrowser(App& app)
{
    if (!app.plBrowser)
        return false;
    // applyViewResult(app, app.plBrowser->processCommand(app.command, PLBrowserMode, app.touchPoint));
    // app.plBrowser->draw(app.frameRedraw, app.frameLength, covered(app));
    return true;
}

bool runBookmarks(App& app)
{
    if (!app.bookmarks)
        return false;
    // applyViewResult(app, app.bookmarks->processCommand(app.command, app.touchPoint));
    // app.bookmarks->draw(app.frameRedraw, app.frameLength, covered(app));
    return true;
}

bool runMenu(App& app)
{
    if (!app.menu)
        return false;
    // app.menu->draw(app.frameRedraw, app.frameLength, covered(app));
    return true;
}

bool runPlayerSettings(App& app)
{
    if (!app.playerSettings)
        return false;
    int result = NO_COMMAND;
    // result = app.playerSettings->processCommand(app.command, app.touchPoint);
    switch (result) {
    case KEYBOARD_SHOWN:
        // app.playerSettings->draw(true, app.frameLength, true);
        app.keyboardShown = true;
        app.frameRedraw = true;
        break;
    case KEYBOARD_HIDDEN:
        // app.playerSettings->draw(true, app.frameLength, app.overlayShown);
        app.keyboardShown = false;
        app.frameRedraw = true;
        break;
    case SHOW_SETTINGS_PAGE:
        // if (app.menu) app.menu->draw(true, app.frameLength, covered(app));
        app.mode = MenuMode;
        app.frameRedraw = true;
        break;
    default:
        // app.playerSettings->draw(app.frameRedraw, app.frameLength, covered(app));
        break;
    }
    return true;
}

} // namespace

bool frameInput(App& app)
{
    ChangeFlags polled = app.statusBlock.changed;
    if (const MpdStatus* status = app.statusBlock.status) {
        if (polled & RandomChanged)
            app.random = status->random != 0;
        if (polled & RepeatChanged)
            app.repeat = status->repeat != 0;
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
            app.command = DETACH_CLIENT;
            break;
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
    const bool connected = app.conn() != nullptr;
    switch (app.command) {
    case LIB_STOP:
        if (connected) {
            reqStop(app.conn());
            linkFinish(app.conn());
        }
        break;
    case VOL_UP:
        stepVolume(app, +1);
        break;
    case VOL_DOWN:
        stepVolume(app, -1);
        break;
    case UPDATE_DB:
        if (connected)
            startDbUpdate(app);
        break;
    case MENU_CANCEL:
        app.popupActive = false;
        break;
    case TOGGLE_MODE:
        app.mode = app.mode + 1;
        if (app.mode > BookmarksMode)
            app.mode = BrowserMode;
        app.redraw = true;
        break;
    case SHOW_MENU:
        showMode(app, MenuMode);
        break;
    case DETACH_CLIENT:
        app.quit = true;
        app.popupActive = false;
        break;
    case LOCK:
        lockDevice(app);
        break;
    case BOOKMARK_NAME_DONE:
        createBookmark(app);
        break;
    case SHOW_OPTIONS:
        showMode(app, PlayerSettingsMode);
        break;
    case PL_RND:
        if (connected) {
            setRandom(app, !app.random);
            refreshOwnStatus(app);
        }
        break;
    case PL_RPT:
        if (connected) {
            setRepeat(app, !app.repeat);
            refreshOwnStatus(app);
        }
        break;
    case PL_TOGGLE_RND_RPT:
        if (connected)
            stepRandomRepeat(app);
        break;
    case EXIT_AND_KILL:
        app.quit = true;
        app.killAtExit = true;
        app.popupActive = false;
        break;
    case SHOW_CONTROLS:
        app.overlayShown = !app.overlayShown;
        app.redraw = true;
        break;
    case SHOW_NOW_PLAYING:
        showMode(app, FullPlayingMode);
        break;
    case SHOW_LIBRARY:
        showMode(app, BrowserMode);
        break;
    case SHOW_PLAYLIST:
        showMode(app, PlaylistMode);
        break;
    case SHOW_PLAYLISTS:
        showMode(app, PLBrowserMode);
        break;
    case SHOW_BOOKMARKS:
        showMode(app, BookmarksMode);
        break;
    case SHOW_SETTINGS_PAGE:
        std::printf("command menu stetet\n");
        showMode(app, MenuMode);
        break;
    case MENU_HELP:
        openBindingsPopup(app);
        break;
    default:
        break;
    }
}

void frameStatusFanOut(App& app)
{
    app.frameRedraw = app.redraw;
    // The polled pair and the own pair; receivers of both merge them with
    // mergeStatusPair (core/StatusPair.h).
    const ChangeFlags polled = app.statusBlock.changed;
    MpdStatus* polledStatus = app.statusBlock.status;
    (void)polled;
    (void)polledStatus;

    // Playlist first: the panes and views read song titles from it.
    if (app.playlist)
        app.playlist->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    // if (app.nowPlaying) {
    //     app.nowPlaying->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    //     app.nowPlaying->draw(app.frameRedraw, app.frameLength, covered(app));
    // }
    // if (app.classicStatsBar && app.statsBar) {
    //     app.statsBar->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    //     app.statsBar->draw(app.frameRedraw, app.measuredRate);
    // }
    if (app.browser)
        app.browser->updateStatus(polled, polledStatus, app.dbUpdate != nullptr && app.dbUpdate->busy);
    // if (app.fullPlaying) app.fullPlaying->updateStatus(polled, polledStatus, app.ownChanged, app.ownStatus);
    // if (app.plBrowser) app.plBrowser->updateStatus(polled, polledStatus);
    // if (app.bookmarks) app.bookmarks->updateStatus(polled, polledStatus);
    // The menu receives no status.
}

void frameView(App& app)
{
    bool drawn = false;
    switch (app.mode) {
    case BrowserMode:
        drawn = runBrowser(app);
        break;
    case PlaylistMode:
        drawn = runPlaylist(app, true);
        break;
    case FullPlayingMode:
        drawn = runFullPlaying(app);
        break;
    case PLBrowserMode:
        drawn = runPLBrowser(app);
        break;
    case BookmarksMode:
        drawn = runBookmarks(app);
        break;
    case MenuMode:
        drawn = runMenu(app);
        break;
    case PlayerSettingsMode:
        drawn = runPlayerSettings(app);
        break;
    default:
        // Any other mode (a state file may hold one) shows the playlist.
        drawn = runPlaylist(app, false);
        break;
    }
    if (!drawn)
        drawBackground(app);
}

void frameDrawOnTop(App& app)
{
    // if (app.buttonList) {
    //     app.buttonList->updateStatus(app.statusBlock.changed, app.statusBlock.status,
    //                                  app.ownChanged, app.ownStatus);
    //     app.buttonList->draw(app.frameRedraw, app.frameLength, covered(app));
    // }
    if (app.popup && app.popupActive)
        app.popup->draw();
    if (app.keyboard && app.keyboardShown) {
        app.redraw = app.keyboard->draw(app.frameRedraw);
    } else {
        // if (app.overlay && app.overlayShown) app.overlay->draw(app.frameRedraw);
        app.redraw = false;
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
    if (app.quit) {
        // if (app.artBlock) app.artBlock->quit = true;
        app.statusBlock.quit = true;
        stopDbUpdate(app.dbUpdate);  // a rebuild waiting for the daemon gives up
    }
    // A daemon paused by start-up, or found paused while the state file
    // says it was playing, plays again after the first frame.
    bool resume = app.initialPlayState == PlayStatePlay
        || (app.initialPlayState == PlayStatePause && app.statePlaying != 0);
    if (app.daemonStarted && app.conn() && resume) {
        reqPause(app.conn(), 0);
        linkFinish(app.conn());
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
