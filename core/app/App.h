#pragma once

// The program's whole life: start-up, the frame loop and shutdown, kept
// out of main() so that tests can run start-up, single frames and shutdown.
//
// `App` holds every long-lived object of the start-up order by pointer; a
// pointer stays null until its object is built, and every stage checks it.
// Objects are made with App::make, which owns them and destroys them in the
// reverse order of their construction when the App ends.

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/HoldRefusal.h"
#include "core/StatusBlock.h"
#include "core/UiMode.h"
#include "core/VolumeScale.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Config;
class Gp2xHardware;
class Keyboard;
class Popup;
class Playlist;
class Browser;
class Menu;
class PLBrowser;
class NowPlaying;
class StatsBar;
class Overlay;
class ButtonList;
class Bookmarks;
class KeyBindings;
class PlayerSettings;
class AlbumArt;
class FullPlaying;
class SongDb;
struct DbUpdateBlock;
struct ArtBlock;
struct MpdConnection;
struct MpdStatus;

// Microseconds since the clock started (64-bit: no wrap after 35 minutes),
// and the pause at the end of a frame. Tests inject their own.
struct FrameClock {
    std::function<std::int64_t()> now;
    std::function<void(std::int64_t)> sleep;
};
FrameClock systemFrameClock();

struct App {
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Builds a T that lives until the App ends (reverse order of making).
    template <class T, class... Args>
    T* make(Args&&... args)
    {
        std::unique_ptr<T> object(new T(std::forward<Args>(args)...));
        owned.reserve(owned.size() + 1);
        T* made = object.release();
        owned.push_back([made] { delete made; });
        return made;
    }

    MpdConnection* conn() const { return statusBlock.conn; }

    // --- start-up ---
    bool touchScreen = false;    // "/dev/touchscreen/wm97xx" exists
    bool daemonStarted = false;  // the launcher child exited with 0 or 1
    bool pathsValid = false;     // Config::verifyPaths at start-up
    Config* config = nullptr;
    Gp2xHardware* hardware = nullptr;
    VolumeScale volumeTable;
    SDL_Surface* screen = nullptr;
    SDL_Rect mainRect{};
    SDL_Rect artRect{};
    SDL_Rect nowPlayingRect{};
    SDL_Rect statsRect{};
    SDL_Rect popupRect{};
    SDL_Rect fullScreenRect{};
    StatusBlock statusBlock;  // holds the shared connection
    SongDb* songDb = nullptr;
    DbUpdateBlock* dbUpdate = nullptr;
    bool classicStatsBar = false;
    int initialPlayState = 0;  // the daemon's state at start; 0 once the first frame resumed it
    int statePlaying = 0;      // "playing" of the state file
    TTF_Font* mainFont = nullptr;
    int rowHeight = 0;
    int rows = 0;
    SDL_Surface* background = nullptr;  // the skin's bg.png in display format

    // --- the objects, in the order they are built ---
    Keyboard* keyboard = nullptr;
    Popup* popup = nullptr;
    Playlist* playlist = nullptr;
    Browser* browser = nullptr;
    Menu* menu = nullptr;
    PLBrowser* plBrowser = nullptr;
    NowPlaying* nowPlaying = nullptr;
    StatsBar* statsBar = nullptr;
    Overlay* overlay = nullptr;
    ButtonList* buttonList = nullptr;
    Bookmarks* bookmarks = nullptr;
    KeyBindings* keyBindings = nullptr;
    PlayerSettings* playerSettings = nullptr;
    ArtBlock* artBlock = nullptr;
    AlbumArt* albumArt = nullptr;
    FullPlaying* fullPlaying = nullptr;

    SDL_Thread* statusThread = nullptr;
    SDL_Thread* artThread = nullptr;
    SDL_Thread* dbUpdateThread = nullptr;  // the latest song-database rebuild

    FrameClock clock;
    int fps = 15;
    int frameBudget = 66666;  // microseconds

    // --- the frame loop ---
    UiMode mode = BrowserMode;
    int volumeStep = 10;
    HoldRefusal volumeRefusal;  // a held volume key repeats its refused setvol: printed once a press or hold
    CommandCode command = -1;  // the first frame carries -1
    UiMode drawnMode = -1;     // the mode at the last frame's redraw step: another one is drawn whole
    bool redraw = true;        // force a full redraw in the next frame
    bool frameRedraw = false;  // this frame's redraw flag
    bool redrawOnTop = false;  // the view, the skin's buttons or the background drew this frame: the keyboard or overlay draws again on top
    bool statsBarDrawn = false;  // the classic stats bar drew this frame: what stands on its band draws again
    bool keyboardOnScreen = false;  // the keyboard was drawn and what it left is not yet wiped
    bool random = false;       // main's copy of the daemon's modes
    bool repeat = false;
    bool popupActive = false;
    bool keyboardShown = false;
    bool overlayShown = false;
    bool quit = false;
    bool killAtExit = false;              // the loop was left with EXIT_AND_KILL
    ChangeFlags ownChanged = 0;           // what main's own requests changed in this frame
    MpdStatus* ownStatus = nullptr;       // read after main's own request in this frame
    int touchPoint[2] = {0, 0};           // pointer position at the last touch press or release
    std::int64_t frameStart = 0;
    std::int64_t deadline = 0;
    std::int64_t frameLength = 0;         // the previous frame's, sleep included
    int frameCounter = 0;
    int measuredRate = 0;                 // frames per second, over about 5 s
    std::int64_t rateClockStart = 0;
    bool holdsMutex = false;              // a frame is running with the mutex locked
    int framesRun = 0;

private:
    std::vector<std::function<void()>> owned;  // deleters, run last-made first
};

// The whole run, as main() calls it: start-up, loop, shutdown and the one
// exception handler. Returns the program's exit status.
int runApp(App& app);

// Start-up up to the frame loop. 0: go on; otherwise the exit status (the
// caller then runs abortRun). Throws what the settings or objects throw.
int startUp(App& app);
// Frames until one ends with quit set.
void runLoop(App& app);
// One frame. A non-zero `injected` replaces the command that the input gave
// (a seam for tests; the key bindings make commands otherwise).
void runFrame(App& app, CommandCode injected = NO_COMMAND);
// After the loop: threads, SDL, the state file, the daemon. Returns 0.
int shutDown(App& app);
// After an exception or a failed start-up: releases the mutex, stops and
// joins the threads, resumes a daemon that start-up paused.
void abortRun(App& app);
// Tells every thread to quit and waits for each (also run when an App ends).
void stopThreads(App& app);

// The stages of one frame, in their order (runFrame calls them).
bool frameInput(App& app);           // one event into the command; false: mouse motion, skip the frame
void frameChain(App& app);           // keyboard, overlay, popup, menu, button list
void frameGlobalCommands(App& app);  // the commands main carries out itself
void frameStatusFanOut(App& app);    // the polled and own status to every receiver
void frameView(App& app);            // the current mode's view handles the command and draws
void frameDrawOnTop(App& app);       // button list, popup, keyboard or overlay
void frameFinish(App& app);          // clear flags, quit flags, resume, ready

// Start-up arithmetic.
int frameBudgetFor(int fps);  // microseconds; 0 fps counts as 15
int rowsFor(int mainHeight, int rowHeight);
int popupRowsFor(int rowHeight);
SDL_Rect popupRectFor(int screenWidth, int screenHeight);
