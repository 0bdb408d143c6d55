#include "core/app/FrameSteps.h"

#include "menus/Menu.h"
#include "menus/PlayerSettings.h"
#include "views/Bookmarks.h"
#include "views/Browser.h"
#include "views/FullPlaying.h"
#include "views/PLBrowser.h"
#include "views/Playlist.h"

#include <SDL.h>

// The current view's step of the frame: one row a mode, found by value. A
// row holds how its view takes the command, what the frame does with the
// view's result, and how the view draws. A row without a view (or whose view
// is not built) draws the background.

namespace {

struct ViewRow {
    UiMode mode;
    bool (*built)(const App& app);
    // Offers the frame's command to the view; null: the view takes none.
    int (*handle)(App& app);
    // What the frame does with the result; true: it drew the view itself.
    bool (*useResult)(App& app, int result);
    // True when it drew anything.
    bool (*draw)(App& app);
};

int frameLengthForDraw(const App& app)
{
    return static_cast<int>(app.frameLength);
}

// Every view of the table is built by start-up, or not at all.
template <class View, View* App::*view>
bool isBuilt(const App& app)
{
    return app.*view != nullptr;
}

// Every view draws with the frame's redraw flag, the previous frame's length
// and whether the keyboard or the overlay covers it.
template <class View, View* App::*view>
bool drawView(App& app)
{
    return (app.*view)->draw(app.frameRedraw, frameLengthForDraw(app), covered(app));
}

// --- result rules ---

// The list views': show or hide the keyboard, open the context popup, or
// go to another mode.
bool listViewResult(App& app, int result)
{
    switch (result) {
    case KEYBOARD_SHOWN:
        if (keyboardMayOpen(app)) {
            app.keyboardShown = true;
            app.frameRedraw = true;
        }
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
    return false;
}

// Only a context-popup request counts; other results are ignored.
bool contextPopupResult(App& app, int result)
{
    if (result == SHOW_CONTEXT_POPUP)
        openContextPopup(app, app.mode);
    return false;
}

bool ignoreResult(App&, int)
{
    return false;
}

// --- the library (mode 0) ---

int browserHandle(App& app)
{
    return app.browser->processCommand(app.command, app.touchPoint);
}

// --- the playlist (mode 1, and any mode without a row) ---

int playlistHandle(App& app)
{
    return app.playlist->processCommand(app.command, holdTime(app), app.touchPoint);
}

// --- the full-screen player (mode 2) ---

int fullPlayingHandle(App& app)
{
    return app.fullPlaying->processCommand(app.command, app.touchPoint, holdTime(app));
}

// --- the stored playlists (mode 3) ---

int plBrowserHandle(App& app)
{
    return app.plBrowser->processCommand(app.command, PLBrowserMode, app.touchPoint);
}

// --- the bookmarks (mode 4) ---

int bookmarksHandle(App& app)
{
    return app.bookmarks->processCommand(app.command, app.touchPoint);
}

// --- the settings view (mode 10) ---

int settingsHandle(App& app)
{
    return app.playerSettings->processCommand(app.command, app.touchPoint);
}

// The view's own rule: it draws under the keyboard it opened, again when the
// keyboard closes, and hands over to the menu after Save or Cancel.
bool settingsResult(App& app, int result)
{
    const int frameLength = frameLengthForDraw(app);
    switch (result) {
    case KEYBOARD_SHOWN:
        if (!keyboardMayOpen(app))
            return false;
        app.playerSettings->draw(true, frameLength, true);
        app.keyboardShown = true;
        break;
    case KEYBOARD_HIDDEN:
        app.playerSettings->draw(true, frameLength, app.overlayShown);
        app.keyboardShown = false;
        break;
    case SHOW_SETTINGS_PAGE:
        if (app.menu)
            app.menu->draw(true, frameLength, covered(app));
        app.mode = MenuMode;
        break;
    default:
        return false;
    }
    app.frameRedraw = true;
    return true;
}

const ViewRow viewTable[] = {
    {BrowserMode, isBuilt<Browser, &App::browser>, browserHandle, listViewResult,
     drawView<Browser, &App::browser>},
    {PlaylistMode, isBuilt<Playlist, &App::playlist>, playlistHandle, contextPopupResult,
     drawView<Playlist, &App::playlist>},
    {FullPlayingMode, isBuilt<FullPlaying, &App::fullPlaying>, fullPlayingHandle, contextPopupResult,
     drawView<FullPlaying, &App::fullPlaying>},
    {PLBrowserMode, isBuilt<PLBrowser, &App::plBrowser>, plBrowserHandle, listViewResult,
     drawView<PLBrowser, &App::plBrowser>},
    {BookmarksMode, isBuilt<Bookmarks, &App::bookmarks>, bookmarksHandle, listViewResult,
     drawView<Bookmarks, &App::bookmarks>},
    // The menu took the command in the chain.
    {MenuMode, isBuilt<Menu, &App::menu>, nullptr, nullptr, drawView<Menu, &App::menu>},
    {PlayerSettingsMode, isBuilt<PlayerSettings, &App::playerSettings>, settingsHandle, settingsResult,
     drawView<PlayerSettings, &App::playerSettings>},
};

// A mode without a row (the state file's mode is taken as it is) shows the
// playlist, and its context-popup request is ignored.
const ViewRow otherModeRow = {-1, isBuilt<Playlist, &App::playlist>, playlistHandle, ignoreResult,
                              drawView<Playlist, &App::playlist>};

const ViewRow& rowFor(UiMode mode)
{
    for (const ViewRow& row : viewTable) {
        if (row.mode == mode)
            return row;
    }
    return otherModeRow;
}

bool drawBackground(App& app)
{
    if (!app.frameRedraw || !app.background || !app.screen)
        return false;
    SDL_BlitSurface(app.background, nullptr, app.screen, nullptr);
    return true;
}

bool hasView(const App& app, const ViewRow& row)
{
    return row.built && row.built(app) && row.draw;
}

} // namespace

bool drawCurrentView(App& app)
{
    const ViewRow& row = rowFor(app.mode);
    return hasView(app, row) ? row.draw(app) : drawBackground(app);
}

void frameView(App& app)
{
    const ViewRow& row = rowFor(app.mode);
    if (!hasView(app, row)) {
        if (drawBackground(app))
            app.redrawOnTop = true;
        return;
    }
    int result = row.handle ? row.handle(app) : NO_COMMAND;
    bool drawn = row.useResult && row.useResult(app, result);
    // A result that hid the keyboard comes after the panes drew: they and
    // the view draw again over the wiped screen.
    if (wipeKeyboardRemnants(app)) {
        drawPanes(app);
        drawn = false;
    }
    if (drawn || row.draw(app))
        app.redrawOnTop = true;
}
