#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "ui/Scroller.h"

class Config;
class Keyboard;
class Playlist;
struct MpdConnection;
struct MpdStatus;

// The view of the daemon's stored playlists, under four fixed rows that save
// the current playlist under a new name, start an empty one, build a random
// one and put the whole library into it. Choosing a stored playlist replaces
// the current one with it and plays it; appending adds it behind; a stored
// playlist can also be deleted.
//
// main builds the one instance, hands it the polled status every frame and,
// in its mode, the frame's command; it then draws it. Without a connection
// the view has no rows and sends nothing. Its state is open to its tests.
class PLBrowser final : public Scroller {
public:
    // The row type of each row.
    enum PLBrowserRowKind : int {
        StoredPlaylistRow = 2,
        NewPlaylistRow = 3,
        RandomPlaylistRow = 4,
        SavePlaylistRow = 5,
        AddAllSongsRow = 6,
    };

    // Lists nothing yet: the first draw (or command) reads the list.
    PLBrowser(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
              Config* config, int rowHeight, int numRows, Playlist* playlist, Keyboard* keyboard);
    ~PLBrowser();

    void updateStatus(int changed, const MpdStatus* status);
    // mode is the current mode, returned when the view stays. touchPoint is
    // read for TOUCH_TAP and TOUCH_HOLD (may be null otherwise). Returns
    // mode, PlaylistMode, KEYBOARD_SHOWN, KEYBOARD_HIDDEN or SHOW_CONTEXT_POPUP.
    int processCommand(int command, int mode, const int touchPoint[2]);
    // True when it drew.
    bool draw(bool force, int frameTime, bool covered);
    // Rebuilds the rows from the daemon's stored playlists under dir.
    void ls(const std::string& listedDir);
    // Read again each time the view is entered, after a delete and a save.
    void refresh() { ls(""); }
    std::string currentItemName() const { return selectedText; }
    std::string currentItemPath() const { return dir + selectedText; }

    bool inited;         // the first draw or command has run initAll
    std::string dir;     // folder of stored playlists last listed; "" is the daemon's top
    Playlist* playlist;  // the song cache; not owned
    Keyboard* keyboard;  // not owned
    SDL_Surface* title;  // the "LANG_PL" caption as the first draw rendered it; owned

private:
    void initAll();
    std::string caption(const char* key) const;
    // The name the daemon knows the stored playlist of a row by.
    std::string storedName(const std::string& rowText) const;
    int select(int mode);
    // Lists the stored playlists again; false, with the refusal printed,
    // when that row's playlist is no longer among them.
    bool stillStored(const std::string& rowText);
    // False, with a line printed, when the daemon's database has no song.
    bool libraryHasSongs();
    // Appends the stored playlist to the queue ("load").
    void loadStored(const std::string& name);
    // Saves the playlist under that name; the proposal's number advances when
    // the daemon saved it or already holds that name, a refusal is printed.
    void saveAs(const std::string& name);
};
