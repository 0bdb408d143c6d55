#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/Scroller.h"

class Config;
class Keyboard;
class Playlist;
class SongDb;
struct MpdConnection;
struct MpdStatus;

// The library view: a top menu of five categories (artists, albums, genres,
// the daemon's folders, all songs) and the levels below each, with a filter
// row on the artist, album and genre lists and a ".." row on every lower
// level. Going back puts the cursor on the row that was entered. The folder
// tree and an artist's albums come from the daemon, every other list from
// the song database. From any song or group row it plays, appends, queues or
// replaces the daemon's playlist.
//
// main builds the one instance, hands it the polled status and the rebuild's
// busy flag every frame, and in the library mode its command; it then draws
// it. Like the list base, its state is open to main and to its tests.
class Browser final : public Scroller {
public:
    // The category being browsed (the value of `view`).
    enum BrowserView : int {
        TopMenuView = 0,
        FilesystemView = 1,
        ArtistsView = 2,
        AlbumsView = 3,
        AllSongsView = 4,
        GenresView = 5,
    };
    static constexpr int kViewCount = 6;
    static constexpr const char* kParentText = "..";
    using Songs = std::vector<std::pair<std::string, std::string> >;  // (title, path)

    // The row type of each item; the list base maps it to an icon.
    enum BrowserRowKind : int {
        CategoryRow = 0,  // a top-menu caption, folder, artist, album, genre
        SongRow = 1,
        ParentRow = 2,    // ".."
        GroupRow = 3,     // all songs of an artist
        FilterRow = 4,
        NoRow = -1,       // the cursor stands past the rows
    };

    // The list base gets numRows - 1; the first draw takes one more off.
    Browser(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
            Config* config, int rowHeight, int numRows, SongDb* songDb, Keyboard* keyboard,
            Playlist* playlist);
    ~Browser();

    // The polled pair and the song-database rebuild's busy flag. The start
    // and the end of either database update return the view to its top menu.
    void updateStatus(int changed, const MpdStatus* status, bool busy);
    // touchPoint is read for TOUCH_TAP and TOUCH_HOLD (may be null otherwise).
    // Returns the next mode (0 stays), KEYBOARD_SHOWN, KEYBOARD_HIDDEN or
    // SHOW_CONTEXT_POPUP.
    int processCommand(int command, const int touchPoint[2]);
    // Draws when forced, while a notice shows, or when changed and not
    // covered; true when it drew.
    bool draw(bool force, int frameTime, bool covered);
    // One navigation step: a row's text, ".." (back), "" (the top menu) or a
    // category caption.
    void ls(const std::string& name);

    // The filter as an SQL LIKE pattern: every "*" becomes "%".
    static std::string wildcardsToSql(std::string filter);
    std::string currentItemName() const { return selectedText; }
    std::string currentItemPath() const { return path + selectedText; }
    // The caption over the rows, for the current rows and category.
    std::string titleText() const;

    // What a group add came to.
    enum GroupAdd : int {
        GroupAdded = 0,    // every song was taken (or the row adds nothing by design)
        GroupRefused = 1,  // the daemon refused a song; the refusal is printed once
        GroupEmpty = 2,    // the song database has no song of it: nothing was sent
    };
    // Steps that the commands use; open for the tests.
    GroupAdd addSelection(bool append);
    GroupAdd addDirectory(const std::string& folder, bool append);
    GroupAdd addArtist(const std::string& artist, bool append);
    GroupAdd addAlbum(const std::string& album, const std::string& artist, bool append);
    GroupAdd addGenre(const std::string& genre, const std::string& album, bool append);

    bool inited;                 // the first draw or command has run initAll
    std::string path;            // folder last listed in the folder view ("" = the top)
    int view;                    // BrowserView
    std::vector<std::pair<std::string, int> > history;  // per level entered: row text, cursor
    std::vector<std::string> songPaths;  // entry i: the path of song row i + 1 (row 0 is "..")
    int nowPlaying;              // playing position from the polled status
    bool mpdUpdating;            // the daemon updates its own database
    bool dbBusySeen;             // last seen busy flag of the song-database rebuild
    std::vector<std::string> filters;  // filter text per BrowserView
    SDL_Surface* updatingImage;  // owned, like every picture here
    SDL_Surface* appendedImage;
    SDL_Surface* queuedImage;
    SDL_Surface* browseIcon;
    SongDb* songDb;
    Keyboard* keyboard;
    Playlist* playlist;          // its playing position and queue rule serve play and queue
    bool drawIcons;
    bool queuedShown;
    bool appendedShown;
    int noticeFrames;            // draws that have shown the queued or appended notice
    int filterView;              // the view whose filter the keyboard edits (-1: none yet)

private:
    void initAll();
    std::string caption(const char* key) const;
    // Cursor movement steps of navigation.
    void startLevel();
    void enterLevel();
    void restoreLevel();
    std::string historyPath() const;
    bool rowsAreTopMenu() const;
    // The first level of the current category, from its first row.
    void relistCategory();
    void navigateFolders(const std::string& name, bool back);
    void navigateArtists(const std::string& name, bool back);
    void navigateAlbums(const std::string& name, bool back);
    void navigateAllSongs(bool back);
    void navigateGenres(const std::string& name, bool back);

    // The list builders: each replaces the rows and leaves the cursor alone.
    void setRows(std::vector<std::pair<std::string, int> > rows);
    void listTopMenu();
    void listDirectory(const std::string& folder);
    void listFiltered(const char* filterCaptionKey, const std::vector<std::string>& names);
    void listArtists();
    void listAlbums();
    void listGenres();
    void listArtistAlbums(const std::string& artist);
    void listArtistSongs(const std::string& artist);
    void listAlbumSongs(const std::string& album, const std::string& artist);
    void listGenreAlbums(const std::string& genre);
    void listGenreSongs(const std::string& genre, const std::string& album);
    void listAllSongs();
    // Song rows and their paths from (title, path) pairs; a song without a
    // title is left out, or shown as untitledText.
    void listSongs(Songs songs, bool skipUntitled,
                   const std::string& untitledText);
    // A name as the song database stores it.
    std::string storedName(const std::string& name) const;
    std::string filterOf(int whichView) const;
    // The top menu's row of a category, or otherwise when it has none.
    static int topMenuRowOf(int whichView, int otherwise);

    // Commands.
    // Where the view stands; a command whose query fails goes back to it.
    struct Place {
        int view;
        std::string path;
        std::vector<std::pair<std::string, int> > history;
        int top;
        int cursor;
        std::string selectedText;
        int selectedType;
    };
    Place place() const;
    void restorePlace(const Place& where);
    int runCommand(int command, int result);
    bool cursorSongPath(std::string& songPath) const;
    void appendToPlaylist();
    int playNow();
    void queueSelected();
    void goBack();
    // group names the songs in the line printed when there are none.
    GroupAdd addSongs(const Songs& songs, bool append, const std::string& group);

    // Drawing.
    void drawNotice(SDL_Surface* picture);
};
