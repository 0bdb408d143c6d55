#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "core/HoldRefusal.h"
#include "ui/Scroller.h"

class Config;
class Popup;
struct MpdConnection;
struct MpdSong;
struct MpdStatus;

// One entry of the daemon's current playlist as the panes read it.
struct PlaylistSong {
    std::string title;   // the Title tag; the full file path when the song has none
    std::string artist;  // the Artist tag; empty when absent
    std::string file;    // the path as the daemon gives it (relative to the music directory)
};

// The view of the daemon's current playlist, one row per entry, with the
// song now playing and the songs queued behind it highlighted. It is also
// the program's cache of the playlist's songs: the panes and the other views
// read titles, artists and file types by position from it instead of asking
// the daemon. main builds the one instance, gives it the status first in
// every frame, passes it the commands of the playlist mode and draws it.
//
// Like the list base, its state is open to the views that share it (the
// library writes lastQueued, the stored-playlist view names the playlist)
// and to its tests.
class Playlist final : public Scroller {
public:
    // Loads nothing: the first draw reads the playlist.
    Playlist(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font,
             Config* config, SDL_Rect* rect, int skip, int numRows);
    ~Playlist();

    // The accessors take a playlist position, -1 for the song now playing,
    // and give "" for a position outside the cache.
    std::string songTitle(int position) const;
    std::string songArtist(int position) const;
    std::string songFile(int position) const;
    // " MP3", " OGG", " AAC", "FLAC", or the extension padded to four
    // characters when it has two or three; "" otherwise.
    std::string fileTypeLabel(int position) const;
    int songCount() const { return static_cast<int>(songs.size()); }

    // The queue rule, one place for this view's PL_QUEUE_NEXT and the
    // library's LIB_QUEUE. `from` is the playlist position of the song to
    // queue: 0 .. songCount() - 1 for a song in the list, or songCount() for
    // a song the caller has just appended (the cache does not hold it until
    // the next reload). nowPlaying must be the playing position as this view
    // last saw it.
    //
    // Returns the position the caller must move the song to ("move" from
    // there, or "moveid" with the new song's id), or -1 when nothing is to be
    // sent (from outside 0 .. songCount(), or the playing song itself). It
    // updates lastQueued (and nowPlaying, when the song stood before it) as if
    // that move succeeded; the caller sends the request and finishes its
    // reply.
    //  - A song behind the queued block, or before the playing song, joins
    //    the end of the block: it lands just after the playing song when no
    //    song is queued, else just after the last queued one; lastQueued
    //    becomes its final position.
    //  - A song inside the block (nowPlaying < from <= lastQueued) leaves it:
    //    it goes to the last position and the block shrinks by one.
    // A lastQueued at or before nowPlaying, or past the end of the list, has
    // been played past or removed and counts as no block.
    int queueSong(int from);
    // lastQueued when it still marks a block behind the playing song, else -1.
    int queuedBlockEnd() const;
    // The play-now rule, one place for the library's LIB_SELECT and a
    // resumed bookmark: appends the song ("addid"; its id goes to `id`),
    // moves it just behind the playing song as this view last saw it and
    // plays it there; a queued block behind the playing song takes it in.
    // On an empty queue the song is the first and plays where it is,
    // without a move. Returns the position it plays at, or -1
    // when the daemon did not add it: nothing more is sent then, since
    // moving and playing id -1 would start some other song.
    int playNow(const std::string& path, int& id);

    // After the stored-playlist view loaded a stored playlist.
    void setName(const std::string& name) { loadedName = name; }
    // After the stored-playlist view saved the playlist under that name (or
    // found it taken): advances "nextPlaylistNum" and saves the settings when
    // the name was the proposed default. A failed save keeps the old number.
    void setSavedName(const std::string& name);
    // Appends 65 random library songs to the daemon's playlist (the caller
    // clears it first) and reloads. A refused add is printed once; a full
    // queue ends the adds.
    void makeRandomPlaylist();
    // Fills the popup as a save-as box; true: it is ready to be shown.
    bool showSaveAsPopup(Popup* popup, const std::string& typedName);

    // Rebuilds the rows and the cache from "playlistinfo". Throws
    // std::runtime_error for a reply entry that is not a song.
    void load();
    // Uses main's own pair when its flags are above 0, else the polled pair.
    void updateStatus(int changed, const MpdStatus* status, int ownChanged,
                      const MpdStatus* ownStatus);
    // holdTime: microseconds the current button has been held (0 when not
    // held); xy: the touch point, read for TOUCH_TAP and TOUCH_HOLD. Gives
    // SHOW_CONTEXT_POPUP after a touch hold on a row, else 0.
    int processCommand(int command, long long holdTime, const int xy[2]);
    // Draws when forced, or when not covered and something changed; true
    // when it drew.
    bool draw(bool force, int frameTime, bool covered);
    // The list has no title: its rows start at the top edge of rect.
    void makeRowLookup() override;

    // Seconds of each seek by how long the button has been held.
    static int seekStep(long long holdTime);
    // The four-character label of a file path's type.
    static std::string fileTypeLabelOf(const std::string& file);

    bool inited;               // the first draw has loaded pictures and rows
    int displayMode;           // row labels: 0 artist and title, 1 title, 2 file path
    int elapsed;               // seconds played of the current song; moved locally by seeks
    int nowPlaying;            // playlist position of the current song; -1 none
    std::vector<std::string> allFiles;  // every library path, from the random playlist
    std::string loadedName;    // the stored playlist last loaded
    int moveFrom;              // position marked by the first PL_MOVE_IN_PL; -1 none pending
    int lastQueued;            // position of the last song queued behind the current one; -1 none.
                               // Follows this program's own edits; another client's go unnoticed
    std::vector<int> pickedIndices;  // allFiles indexes the random playlist already added
    std::vector<PlaylistSong> songs;  // one record per playlist entry, in playlist order

private:
    void initAll();
    void showNowPlaying();
    const PlaylistSong* songAt(int position) const;
    bool insideList(int position) const { return position >= 0 && position < songCount(); }
    // Turns a touch into the command it stands for; 0 when it is used up.
    int translateTouch(int command, const int xy[2], int& result);
    void runCommand(int command, long long holdTime);
    void playOrPause();
    void seekBy(int seconds, long long holdTime);
    void moveInPlaylist();
    void setRowText(std::string& row, const MpdSong& song) const;
    // This program's own edits of the queue, as if the daemon took them:
    // they keep nowPlaying and lastQueued on their songs. A song removed or
    // inserted at or before lastQueued shifts it (so one inserted inside the
    // block joins it); a move is a remove, then an insert.
    void noteRemoved(int position);
    void noteInserted(int position);
    void noteMoved(int from, int to);
    // Drops the records and rows from count on.
    void keepFirst(size_t count);

    HoldRefusal seekRefusal;  // a refused seek is printed once a press or hold
};

// Empties the daemon's queue ("clear") and forgets the playlist view's
// queued block with it (the view may be absent). Every command that clears
// the queue goes through here.
void clearQueue(MpdConnection* conn, Playlist* playlist);
