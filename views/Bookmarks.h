#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "ui/Scroller.h"

class ButtonList;
class Config;
class Keyboard;
class Playlist;
class StatsBar;
struct MpdConnection;
struct MpdStatus;

// The bookmarks view: a song and a position in it, kept as a small file
// (the song's path, then the elapsed seconds) under "bookmarks/" of the
// current directory. Its rows are a create row and one row per bookmark
// file. Resuming a bookmark places its song behind the playing one, plays
// it from the stored position and goes to the playlist view.
//
// main builds the one instance, hands it the polled status every frame and,
// in its mode, the frame's command; it then draws it, and calls
// createBookmark when the keyboard confirms a bookmark name. Its state is
// open to its tests.
class Bookmarks final : public Scroller {
public:
    // The row type of each row.
    enum BookmarkRowKind : int {
        CreateRow = 7,
        BookmarkRow = 8,
    };

    // Reads nothing from disk: the first draw (or command) lists the folder.
    Bookmarks(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
              int rowHeight, int numRows, Playlist* playlist, Config* config, StatsBar* statsBar,
              ButtonList* buttonList, bool classicStatsBar, Keyboard* keyboard);

    void updateStatus(int changed, const MpdStatus* status);
    // touchPoint is read for TOUCH_TAP and TOUCH_HOLD (may be null otherwise).
    // Returns BookmarksMode, PlaylistMode, KEYBOARD_SHOWN or SHOW_CONTEXT_POPUP.
    int processCommand(int command, const int touchPoint[2]);
    // Writes the bookmark named by the keyboard's text for the playing song.
    void createBookmark();
    // True when it drew.
    bool draw(bool force, int frameTime, bool covered);
    // Rebuilds the rows from the bookmark folder.
    void ls();
    std::string currentItemPath() const { return dir + selectedText; }

    // Why a typed bookmark name cannot be a file in the bookmark folder; ""
    // when it can.
    static std::string nameRefusal(const std::string& name);
    // The name offered for a bookmark of the song titled `title` at
    // `elapsed` ("mmm_ss"): one the bookmark folder takes, whatever the
    // title holds.
    static std::string proposedName(const std::string& title, const std::string& elapsed);

    bool inited;              // the first draw or command has run initAll
    std::string dir;          // the bookmark folder, with a trailing "/"
    int nowPlaying;           // playing position from the polled status; -1 none yet
    Playlist* playlist;       // the song cache: the title and the play-now rule; not owned
    StatsBar* statsBar;       // the elapsed time under the classic stats bar; not owned
    ButtonList* buttonList;   // the elapsed time otherwise; not owned
    Keyboard* keyboard;       // not owned
    bool classicStatsBar;     // the skin's "sk_classicStatsBar"

private:
    void initAll();
    int elapsedSeconds() const;
    std::string elapsedForFileName() const;
    int runCommand(int command);
    int startCreating();
    int resume();
};
