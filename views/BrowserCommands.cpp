#include "views/Browser.h"

#include <stdexcept>

#include "core/CommandCode.h"
#include "core/Print.h"
#include "core/QueueRefusal.h"
#include "core/UiMode.h"
#include "mpdclient/MpdClient.h"
#include "ui/Keyboard.h"
#include "views/Playlist.h"
#include "views/SongDb.h"

int Browser::processCommand(int command, const int touchPoint[2])
{
    if (command < 1)
        return 0;
    // A touch in the very first frame needs the row table.
    if (!inited)
        initAll();
    redraw = true;
    int result = 0;
    command = translateListTouch(command, touchPoint, LIB_SELECT, result);
    // The top menu has no context popup.
    if (view == TopMenuView)
        result = 0;
    if (Scroller::processCommand(command))
        return result;
    // The commands act on the row the cursor stands on now: the draw that
    // also copies it is skipped while the list is covered, and a level
    // change or a relist moves the cursor without one.
    if (!takeCursorRow()) {
        selectedText.clear();
        selectedType = NoRow;
    }

    // A song-database query that fails (its error is printed) leaves the
    // view where it stood, and nothing is sent: the queries run before any
    // request. The user can rebuild the database from the menu.
    const Place before = place();
    try {
        return runCommand(command, result);
    } catch (const std::runtime_error&) {
        restorePlace(before);
        return command == FILTER_TEXT_DONE ? KEYBOARD_HIDDEN : 0;
    }
}

Browser::Place Browser::place() const
{
    return Place{view, path, history, top, cursor, selectedText, selectedType};
}

void Browser::restorePlace(const Place& where)
{
    view = where.view;
    path = where.path;
    history = where.history;
    top = where.top;
    cursor = where.cursor;
    selectedText = where.selectedText;
    selectedType = where.selectedType;
}

int Browser::runCommand(int command, int result)
{
    switch (command) {
    case LIB_PLAY_PAUSE:
        // Without a connection the known state stays as it is.
        if (conn != nullptr)
            togglePause();
        break;
    case LIB_ADD_TO_PL:
        appendToPlaylist();
        break;
    case LIB_SELECT:
    case TOUCH_DRAG_RIGHT:
        if (selectedType == SongRow) {
            result = playNow();
        } else if (selectedType == FilterRow) {
            if (keyboard != nullptr) {
                keyboard->setup(FILTER_TEXT_DONE, filterOf(view));
                filterView = view;
                result = KEYBOARD_SHOWN;
            }
        } else if (selectedType != NoRow) {
            ls(selectedText);
        }
        break;
    case TOGGLE_VIEW:
        startLevel();
        history.clear();
        ls("");
        break;
    case LIB_PREV_DIR:
    case TOUCH_DRAG_LEFT:
        goBack();
        break;
    case FILTER_TEXT_DONE:
        // The view may have gone to its top menu while the keyboard was up.
        if (keyboard != nullptr && filterView >= 0 && filterView < static_cast<int>(filters.size()))
            filters[filterView] = keyboard->getText();
        if (view == ArtistsView || view == AlbumsView || view == GenresView)
            relistCategory();
        else
            ls("");
        result = KEYBOARD_HIDDEN;
        break;
    case LIB_ADD_AS_PL:
        if ((selectedType == CategoryRow || selectedType == GroupRow) && addSelection(false) != GroupEmpty)
            result = PlaylistMode;
        break;
    case LIB_QUEUE:
        if (selectedType == SongRow)
            queueSelected();
        break;
    default:
        break;
    }
    return result;
}

// The folder view builds the path from the levels entered; the database
// lists keep one path per song row.
bool Browser::cursorSongPath(std::string& songPath) const
{
    if (view == FilesystemView) {
        const std::string folder = historyPath();
        songPath = folder.empty() ? selectedText : folder + "/" + selectedText;
        return true;
    }
    const int index = cursor - 1;
    if (index < 0 || index >= static_cast<int>(songPaths.size()))
        return false;
    songPath = songPaths[index];
    return true;
}

// The added notice shows only what the daemon took; on rows that add
// nothing by design (".." and the filter row) it shows all the same.
void Browser::appendToPlaylist()
{
    bool taken = true;
    if (selectedType == SongRow) {
        std::string songPath;
        if (conn != nullptr && cursorSongPath(songPath)) {
            sendAndFinish(conn, reqAdd, songPath.c_str());
            taken = takenOrReported(conn, "add " + songPath);
        }
    } else if (selectedType == CategoryRow || selectedType == GroupRow) {
        taken = addSelection(true) == GroupAdded;
    }
    if (taken)
        appendedShown = true;
}

// The playlist view's play-now rule places and plays the song; it keeps
// the playing position fresh across removals.
int Browser::playNow()
{
    std::string songPath;
    if (conn == nullptr || playlist == nullptr || !cursorSongPath(songPath))
        return 0;
    int id = -1;
    const int position = playlist->playNow(songPath, id);
    printLine(" id    " + std::to_string(id));
    printLine(" np    " + std::to_string(playlist->nowPlaying));
    if (position == -1) {
        // Nothing but the addid was sent: the error is its answer.
        takenOrReported(conn, "add " + songPath);
        return 0;
    }
    return PlaylistMode;
}

// The playlist view's queue rule places the song, so that a stale queue
// mark never puts it before the playing song.
void Browser::queueSelected()
{
    std::string songPath;
    if (conn == nullptr || !cursorSongPath(songPath))
        return;
    const int id = reqAddId(conn, songPath.c_str());
    linkFinish(conn);
    if (id == -1) {
        takenOrReported(conn, "add " + songPath);
        return;
    }
    if (playlist != nullptr) {
        const int target = playlist->queueSong(playlist->songCount());
        if (target != -1) {
            sendAndFinish(conn, reqMoveId, id, target);
        }
    }
    queuedShown = true;
}

void Browser::goBack()
{
    selectedType = ParentRow;
    if (history.empty()) {
        top = 0;
        cursor = topMenuRowOf(view, cursor);
        selectedText.clear();
    }
    ls(kParentText);
}

// Adding whole groups.

Browser::GroupAdd Browser::addSelection(bool append)
{
    // The top menu reached by going back keeps its category: its rows are
    // captions, not names to add.
    if (rowsAreTopMenu())
        return GroupAdded;
    switch (view) {
    case FilesystemView: {
        std::string folder;
        cursorSongPath(folder);
        return addDirectory(folder, append);
    }
    case ArtistsView:
        if (selectedType == GroupRow && !history.empty())
            return addArtist(history.back().first, append);
        if (history.empty())
            return addArtist(selectedText, append);
        if (history.size() == 1)
            return addAlbum(selectedText, history.front().first, append);
        return GroupAdded;
    case AlbumsView:
        return addAlbum(selectedText, "", append);
    case GenresView:
        if (history.empty())
            return addGenre(selectedText, "", append);
        if (history.size() == 1)
            return addGenre(history.front().first, selectedText, append);
        return GroupAdded;
    default:
        return GroupAdded;
    }
}

Browser::GroupAdd Browser::addDirectory(const std::string& folder, bool append)
{
    if (conn == nullptr)
        return GroupAdded;
    const Songs songs = songDb->songsByPathPrefix(folder);
    if (!append && !songs.empty())
        printLine(folder);
    return addSongs(songs, append, folder);
}

Browser::GroupAdd Browser::addArtist(const std::string& artist, bool append)
{
    if (conn == nullptr)
        return GroupAdded;
    return addSongs(songDb->songsByArtist(storedName(artist)), append, artist);
}

Browser::GroupAdd Browser::addAlbum(const std::string& album, const std::string& artist, bool append)
{
    if (conn == nullptr)
        return GroupAdded;
    return addSongs(songDb->songsByAlbumArtist(storedName(album), storedName(artist)), append, album);
}

Browser::GroupAdd Browser::addGenre(const std::string& genre, const std::string& album, bool append)
{
    if (conn == nullptr)
        return GroupAdded;
    return addSongs(songDb->songsByGenreAlbum(storedName(genre), storedName(album)), append,
                    album.empty() ? genre : album);
}

// The query ran before: a failing one leaves the user's queue as it was,
// and so does one that finds nothing (a folder the daemon found since the
// last rebuild, an album listed under a song's second artist, which the
// database does not keep). A refused song is passed over and the next one
// sent, unless the queue is full: then every later song would be refused
// too, one round trip each. The first refusal is printed once.
Browser::GroupAdd Browser::addSongs(const Songs& songs, bool append, const std::string& group)
{
    if (songs.empty()) {
        printLine("no songs of " + group + " in the song database");
        return GroupEmpty;
    }
    if (!append)
        clearQueue(conn, playlist);
    QueueRefusal refusal;
    for (const auto& song : songs) {
        sendAndFinish(conn, reqAdd, song.second.c_str());
        if (!takenByDaemon(conn, "add " + song.second, refusal) && refusal.queueFull)
            break;
    }
    printRefusal(refusal);
    return refusal.line.empty() ? GroupAdded : GroupRefused;
}
