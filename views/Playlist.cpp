#include "views/Playlist.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/QueueRefusal.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdClient.h"
#include "ui/Popup.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"
#include "views/FileType.h"

namespace {

constexpr int kSongRow = 1;            // row type of every playlist row
constexpr int kRandomSongCount = 65;   // songs a random playlist adds
constexpr int kSaveAsWidth = 180;

// Tags may be null, and a std::string must not be assigned from a null pointer.
const char* textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// What a row shows of a file path or URL: its last non-empty "/" segment, so
// that a stream ending in "/" is not a blank row. A URL with nothing after
// its host, or a path with no segment at all, is shown whole.
void assignShownPath(std::string& row, const char* path)
{
    row.assign(path);
    const std::string::size_type scheme = row.find("://");
    const std::string::size_type pathStart = scheme == std::string::npos ? 0 : row.find('/', scheme + 3);
    const std::string::size_type end = row.find_last_not_of('/');
    if (pathStart == std::string::npos || end == std::string::npos || end < pathStart)
        return;
    const std::string::size_type slash = row.rfind('/', end);
    const std::string::size_type begin = slash == std::string::npos ? 0 : slash + 1;
    row.erase(end + 1);
    row.erase(0, begin);
}

}  // namespace

Playlist::Playlist(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font,
                   Config* config, SDL_Rect* rect, int skip, int numRows)
    : Scroller(conn, screen, bg, font, rect, config, skip, numRows),
      inited(false),
      displayMode(0),
      elapsed(0),
      nowPlaying(-1),
      moveFrom(-1),
      lastQueued(-1)
{
}

// The highlight picture is ours; the base does not free it.
Playlist::~Playlist() { SDL_FreeSurface(highlightImage); }

// The position accessors all go through here. A position of -1 becomes nowPlaying, and if that is
// -1 too, insideList rejects it and the result is null. The pointer leads into songs, so it must
// not be kept across a load.
const PlaylistSong* Playlist::songAt(int position) const
{
    if (position == -1)
        position = nowPlaying;
    return insideList(position) ? &songs[position] : nullptr;
}

std::string Playlist::songTitle(int position) const
{
    const PlaylistSong* song = songAt(position);
    return song != nullptr ? song->title : std::string();
}

std::string Playlist::songArtist(int position) const
{
    const PlaylistSong* song = songAt(position);
    return song != nullptr ? song->artist : std::string();
}

std::string Playlist::songFile(int position) const
{
    const PlaylistSong* song = songAt(position);
    return song != nullptr ? song->file : std::string();
}

std::string Playlist::fileTypeLabel(int position) const
{
    const PlaylistSong* song = songAt(position);
    return song != nullptr ? fileTypeLabelOf(song->file) : std::string();
}

// Case-sensitive on purpose: the labels name what the extension says.
std::string Playlist::fileTypeLabelOf(const std::string& file)
{
    const std::string extension = extensionOf(file);
    const std::string known = knownFileTypeLabel(extension);
    if (!known.empty())
        return known;
    if (extension.size() == 2)
        return "  " + extension;
    if (extension.size() == 3)
        return " " + extension;
    return "";
}

int Playlist::queuedBlockEnd() const
{
    // With nowPlaying 4, lastQueued 6 and 10 songs, the block is positions 5 and 6. Once song 6
    // plays, 6 > 6 fails and the block is gone without anyone resetting lastQueued.
    return lastQueued > nowPlaying && lastQueued < songCount() ? lastQueued : -1;
}

int Playlist::queueSong(int from)
{
    if (from < 0 || from > songCount() || from == nowPlaying)
        return -1;
    const int blockEnd = queuedBlockEnd();
    // With nowPlaying 2, a block ending at 5 and 10 songs, queueing song 4 sends it to position 9;
    // song 5 moves up into the gap, so the block now ends at 4. If the block held one song,
    // lastQueued becomes nowPlaying, which counts as no block.
    if (blockEnd != -1 && from > nowPlaying && from <= blockEnd) {
        lastQueued = blockEnd - 1;
        return songCount() - 1;
    }
    // In 64 bits: the daemon's "song" may be as large as an int holds.
    long long target = static_cast<long long>(blockEnd != -1 ? blockEnd : nowPlaying) + 1;
    if (target > INT_MAX)
        return -1;
    // With nowPlaying 5, no block and song 2 queued, target drops from 6 to 5 and nowPlaying to 4,
    // so the song lands right behind the playing one.
    if (from < nowPlaying) {
        // Taking the song out first moves the playing song and the block up
        // by one, so the place just behind them is one lower.
        --target;
        --nowPlaying;
    }
    lastQueued = static_cast<int>(target);
    return lastQueued;
}

void Playlist::noteRemoved(int position)
{
    if (lastQueued != -1 && position <= lastQueued)
        --lastQueued;
    // The song behind a removed playing song takes its place.
    if (position < nowPlaying)
        --nowPlaying;
}

void Playlist::noteInserted(int position)
{
    if (lastQueued != -1 && position <= lastQueued)
        ++lastQueued;
    if (position <= nowPlaying)
        ++nowPlaying;
}

void Playlist::noteMoved(int from, int to)
{
    const bool playingMoves = from == nowPlaying;
    noteRemoved(from);
    noteInserted(to);
    if (playingMoves)
        nowPlaying = to;
}

int Playlist::playNow(const std::string& path, int& id)
{
    id = -1;
    if (conn == nullptr)
        return -1;
    const bool queueWasEmpty = songCount() == 0;
    id = reqAddId(conn, path.c_str());
    linkFinish(conn);
    if (id == -1)
        return -1;
    int target = 0;
    if (!queueWasEmpty) {
        const long long after = static_cast<long long>(nowPlaying) + 1;
        if (after > INT_MAX)
            return -1;
        target = static_cast<int>(after);
        sendAndFinish(conn, reqMoveId, id, target);
        noteInserted(target);
    }
    sendAndFinish(conn, reqPlay, target);
    return target;
}

void Playlist::setSavedName(const std::string& name)
{
    printLine("pl name " + name);
    if (config == nullptr)
        return;
    const int next = config->getItemAsNum("nextPlaylistNum");
    // With "nextPlaylistNum" at 7, saving as "playlist_7" stores 8; another name leaves 7 to be
    // proposed again.
    if (name != "playlist_" + std::to_string(next))
        return;
    config->setItem("nextPlaylistNum", std::to_string(next + 1));
    config->saveConfigFile();
}

void Playlist::makeRandomPlaylist()
{
    if (conn == nullptr) {
        load();
        return;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    reqListAll(conn, "");
    items.clear();
    allFiles.clear();
    while (MpdEntity* entity = linkNextEntity(conn)) {
        if (entity->kind == EntitySong && entity->song != nullptr && entity->song->file != nullptr)
            allFiles.push_back(entity->song->file);
        entityFree(entity);
    }
    linkFinish(conn);

    const int fileCount = static_cast<int>(allFiles.size());
    QueueRefusal refusal;
    if (fileCount > 0) {
        // A library smaller than the playlist to build gives repeats.
        const bool repeatsAllowed = fileCount <= kRandomSongCount;
        pickedIndices.clear();
        int added = 0;
        while (added < kRandomSongCount && !refusal.queueFull) {
            const int index = static_cast<int>(std::rand() / 2147483648.0 * fileCount);
            const bool picked = std::find(pickedIndices.begin(), pickedIndices.end(), index) !=
                                pickedIndices.end();
            if (!repeatsAllowed && picked)
                continue;
            const std::string& file = allFiles[index];
            sendAndFinish(conn, reqAdd, file.c_str());
            takenByDaemon(conn, "add " + file, refusal);
            pickedIndices.push_back(index);
            ++added;
        }
    }
    printRefusal(refusal);
    load();
}

void clearQueue(MpdConnection* conn, Playlist* playlist)
{
    if (conn == nullptr)
        return;
    sendAndFinish(conn, reqClear);
    if (playlist != nullptr)
        playlist->lastQueued = -1;
}

bool Playlist::showSaveAsPopup(Popup* popup, const std::string& typedName)
{
    std::vector<std::pair<std::string, int> > rows;
    // The loaded name takes row 0 when there is one, which makes the typed name row 1 instead of
    // row 0.
    if (!loadedName.empty())
        rows.emplace_back(loadedName, PlainItem);
    rows.emplace_back("  " + typedName, SaveNameItem);
    rows.emplace_back("  " + (config != nullptr ? config->getItem("LANG_CANCEL") : std::string()),
                      PlainItem);
    popup->setItems(rows, SaveAsPopup);
    const int height = 5 * popup->rowHeight() + 15;
    const int screenWidth = screen != nullptr ? screen->w : 0;
    const int screenHeight = screen != nullptr ? screen->h : 0;
    // Centred on the screen: at a width of 320 the left edge is (320 - 180) / 2 = 70. The height
    // is that of five rows plus 15 pixels, however many rows were added.
    popup->setRect(makeRect((screenWidth - kSaveAsWidth) / 2, (screenHeight - height) / 2,
                            kSaveAsWidth, height));
    popup->setTitle("  " + (config != nullptr ? config->getItem("LANG_SAVE_PL_AS") : std::string()));
    return true;
}

// A title or artist is shown whole; only a row that shows the file is cut
// to its last segment. Written into the row's old text, whose storage a
// reload of a similar queue reuses.
void Playlist::setRowText(std::string& row, const MpdSong& song) const
{
    if (displayMode == 0 && song.artist != nullptr && song.title != nullptr) {
        row.assign(song.artist);
        row.append(" - ");
        row.append(song.title);
    } else if (displayMode == 1 && song.title != nullptr) {
        row.assign(song.title);
    } else {
        assignShownPath(row, textOrEmpty(song.file));
    }
}

void Playlist::load()
{
    // Without a connection the rows stay as they are and lastIndex is matched to them, -1 when
    // there are none.
    if (conn == nullptr) {
        lastIndex = static_cast<int>(items.size()) - 1;
        return;
    }
    reqPlaylistInfo(conn, -1);
    // The records and rows are overwritten in place and the rest dropped at
    // the end, so that reloading a long queue allocates little.
    size_t count = 0;
    while (MpdEntity* entity = linkNextEntity(conn)) {
        if (entity->kind != EntitySong || entity->song == nullptr) {
            entityFree(entity);
            // Leave the connection at a reply boundary and the cache whole,
            // whoever catches this.
            linkFinish(conn);
            keepFirst(count);
            throw std::runtime_error("Unknown mpd entity for playlist");
        }
        // The random playlist empties the rows alone, so the two may differ.
        if (count == songs.size())
            songs.emplace_back();
        if (count == items.size())
            items.emplace_back(std::string(), kSongRow);
        const MpdSong& song = *entity->song;
        // The record takes copies, since the song's texts belong to the entity that is freed at
        // the end of this pass.
        PlaylistSong& record = songs[count];
        record.file.assign(textOrEmpty(song.file));
        if (song.title != nullptr)
            record.title.assign(song.title);
        else
            record.title = record.file;
        record.artist.assign(textOrEmpty(song.artist));
        setRowText(items[count].first, song);
        items[count].second = kSongRow;
        ++count;
        entityFree(entity);
    }
    keepFirst(count);
}

// Ends both the normal and the throwing way out of load: songs and items get the same length, and
// lastIndex becomes -1 for an empty list.
void Playlist::keepFirst(size_t count)
{
    songs.resize(count);
    items.resize(count);
    lastIndex = songCount() - 1;
}

void Playlist::updateStatus(int changed, const MpdStatus* status, int ownChanged,
                            const MpdStatus* ownStatus)
{
    const StatusPair pair = mergeStatusPair(changed, status, ownChanged, ownStatus);
    // Must come before pair.status is dereferenced.
    if (pair.changed == 0)
        return;
    const MpdStatus& current = *pair.status;
    if (pair.changed & PlaylistChanged) {
        load();
        // Moves and removes before the playing song shift it: the highlight
        // follows, the cursor does not.
        nowPlaying = current.song;
        redraw = true;
    }
    // Sets no redraw, as the rows do not show the elapsed time.
    if (pair.changed & ElapsedChanged)
        elapsed = current.elapsedTime;
    if (pair.changed & StateChanged) {
        playerState = current.state;
        redraw = true;
    }
    // Unlike a playlist change, a new song takes the cursor along and scrolls to it. When both
    // flags are set, both parts run and the cursor ends on the current song.
    if (pair.changed & SongChanged) {
        nowPlaying = current.song;
        cursor = current.song;
        showNowPlaying();
        redraw = true;
    }
}

void Playlist::showNowPlaying()
{
    // With numRows 10 and top 0, song 25 scrolls the list to top 20, about the middle of the view.
    // A song near the start, or -1 for none, gives a top of 0, never a negative one.
    if (nowPlaying < top || nowPlaying > top + numRows)
        top = std::max(0, nowPlaying - numRows / 2);
}

int Playlist::seekStep(long long holdTime)
{
    // Each limit still belongs to the smaller step: 2000000 microseconds gives 2 seconds, 2000001
    // gives 4. A press that is not held comes with 0 and gets 2.
    if (holdTime <= 2000000)
        return 2;
    if (holdTime <= 6000000)
        return 4;
    if (holdTime <= 12000000)
        return 8;
    if (holdTime <= 25000000)
        return 16;
    if (holdTime <= 45000000)
        return 32;
    return 64;
}

int Playlist::translateTouch(int command, const int xy[2], int& result)
{
    if ((command != TOUCH_TAP && command != TOUCH_HOLD) || xy == nullptr || rect == nullptr)
        return command;
    const SDL_Rect& r = *rect;
    const int x = xy[0];
    const int y = xy[1];
    const int stripLeft = r.w - kTouchStrip;
    const bool inBand = r.y < y && y < r.y + r.h;
    const bool inStrip = x > stripLeft;
    const bool pageUp = y < r.y + kTouchStrip;
    const bool pageDown = y > r.y + r.h - kTouchStrip;

    if (inBand && x < stripLeft) {
        // The row table is built by the first draw; before it no row is known.
        const int offset = y < static_cast<int>(rowLookup.size()) ? rowLookup[y] : 0;
        // rowLookup is indexed by screen y and gives the row within the view: entry 3 with top 20
        // selects row 23. A touch below the last row resets the cursor to 0 and is used up.
        cursor = top + offset;
        if (cursor > lastIndex || cursor >= static_cast<int>(items.size())) {
            cursor = 0;
            return 0;
        }
        // playOrPause checks selectedType, so it has to be set before a tap goes on as
        // PL_PLAY_PAUSE.
        selectedType = items[cursor].second;
        if (command == TOUCH_TAP)
            return PL_PLAY_PAUSE;
        // A hold keeps its command: processCommand carries on with it and returns this result at
        // the end.
        result = SHOW_CONTEXT_POPUP;
        return command;
    }
    // The strip pages; a hold also pages from just above or below the list.
    if (inStrip && (inBand || command == TOUCH_HOLD)) {
        // In a list lower than two strips the two zones overlap, and page up wins there. A touch
        // between the zones is returned unchanged.
        if (pageUp)
            return LEFT;
        if (pageDown)
            return RIGHT;
    }
    return command;
}

int Playlist::processCommand(int command, long long holdTime, const int xy[2])
{
    if (command < 1)
        return 0;
    redraw = true;
    int result = 0;
    command = translateTouch(command, xy, result);
    if (command == 0)
        return result;

    // These commands keep a pending move mark, so the cursor can travel between the two
    // PL_MOVE_IN_PL presses. Others cancel it, including a tap on a row, which has become
    // PL_PLAY_PAUSE by now.
    switch (command) {
    case UP:
    case DOWN:
    case PL_MOVE_IN_PL:
    case LEFT:
    case RIGHT:
    case TOUCH_HOLD:
        break;
    default:
        moveFrom = -1;
    }
    if (Scroller::processCommand(command))
        return result;
    runCommand(command, holdTime);
    return result;
}

void Playlist::runCommand(int command, long long holdTime)
{
    switch (command) {
    case PL_PLAY_PAUSE:
        playOrPause();
        break;
    case TOGGLE_PAUSE:
        togglePause();
        break;
    case PL_PREV:
        sendAndFinish(conn, reqPrevious);
        break;
    case PL_NEXT:
        sendAndFinish(conn, reqNext);
        break;
    case PL_FF:
        seekBy(seekStep(holdTime), holdTime);
        break;
    case PL_REW:
        seekBy(-seekStep(holdTime), holdTime);
        break;
    case PL_REMOVE_FROM_PL:
        // "delete" of -1 would empty the whole playlist.
        if (insideList(cursor)) {
            sendAndFinish(conn, reqDelete, cursor);
            noteRemoved(cursor);
        }
        break;
    case PL_MOVE_IN_PL:
        moveInPlaylist();
        break;
    case TOGGLE_VIEW:
        displayMode = displayMode >= 2 ? 0 : displayMode + 1;
        load();
        break;
    case PL_QUEUE_NEXT:
        if (insideList(cursor)) {
            const int from = cursor;
            const int target = queueSong(from);
            if (target != -1)
                sendAndFinish(conn, reqMove, from, target);
        }
        break;
    default:
        break;  // stop, volume, random and repeat are main's
    }
}

void Playlist::playOrPause()
{
    if (selectedType != kSongRow || !insideList(cursor))
        return;
    // The current song is toggled only while playing or paused; in another state, such as stopped,
    // the press falls through and starts it with "play".
    if (cursor == nowPlaying && (playerState == PlayStatePause || playerState == PlayStatePlay)) {
        togglePause();
        return;
    }
    sendAndFinish(conn, reqPlay, cursor);
    // Set ahead of the next status, so that a toggle right after this pauses. nowPlaying still
    // waits for the status.
    playerState = PlayStatePlay;
}

// The daemon refuses a negative time, so a step back near the start of the
// song goes to its start; a time past what an int holds is not sent.
void Playlist::seekBy(int seconds, long long holdTime)
{
    const long long target = std::max(0LL, static_cast<long long>(elapsed) + seconds);
    if (target > INT_MAX)
        return;
    if (nowPlaying >= 0 && conn != nullptr) {
        sendAndFinish(conn, reqSeek, nowPlaying, static_cast<int>(target));
        takenOrReportedOnce(conn, "seek", holdTime, seekRefusal);
    }
    elapsed = static_cast<int>(target);
}

void Playlist::moveInPlaylist()
{
    printLine("move " + std::to_string(moveFrom) + "   to  ");
    if (moveFrom < 0) {
        moveFrom = cursor;
        return;
    }
    if (insideList(moveFrom) && insideList(cursor)) {
        sendAndFinish(conn, reqMove, moveFrom, cursor);
        noteMoved(moveFrom, cursor);
    }
    moveFrom = -1;
}

// Row 0 takes skip + 1 pixels from the top edge of rect, later rows skip.
void Playlist::makeRowLookup()
{
    // The table is indexed by screen y, hence the filler entries above the list. With rect.y 20
    // and skip 15, entries 0 to 19 are filler, offsets 0 to 15 are row 0, 16 to 30 row 1 and 31 to
    // 45 row 2.
    const SDL_Rect area = rect != nullptr ? *rect : makeRect(0, 0, 0, 0);
    // At least 1, since it is the divisor below.
    const int rowPixels = std::max(1, skip);
    rowLookup.insert(rowLookup.end(), std::max(0, static_cast<int>(area.y)), 0);
    for (int offset = 0; offset < area.h; ++offset)
        rowLookup.push_back(offset <= rowPixels ? 0 : 1 + (offset - rowPixels - 1) / rowPixels);
}

void Playlist::initAll()
{
    if (config != nullptr) {
        config->getItemAsColor("sk_main_itemColor", itemColor.r, itemColor.g, itemColor.b);
        config->getItemAsColor("sk_main_curItemColor", curItemColor.r, curItemColor.g,
                               curItemColor.b);
    }
    const std::string skin = config != nullptr ? config->getItem("skin") : std::string();
    // The earlier picture is freed before its pointer is overwritten; likewise rowLookup is
    // cleared because makeRowLookup only appends.
    SDL_FreeSurface(highlightImage);
    highlightImage = loadSkinPicture(skin, "bg_nowPlaying.png");
    rowLookup.clear();
    makeRowLookup();
    // Marked first: a reload that throws must not be retried every frame.
    inited = true;
    load();
}

bool Playlist::draw(bool force, int frameTime, bool covered)
{
    // Comes before the covered check, so the cache is filled even while something hides the list.
    if (!inited)
        initAll();
    if (!force && (covered || !redraw))
        return false;
    // Has to precede the caption and rows, which it would otherwise paint over.
    restoreBackground();
    if (items.empty()) {
        const std::string caption = config != nullptr ? config->getItem("LANG_NO_SONGS_PL") : std::string();
        SurfacePtr text = renderUtf8(font, caption, itemColor);
        blitAt(text.get(), screen, textPos);
    }
    // Passes queuedBlockEnd() rather than lastQueued, so a block already played past is given as
    // -1.
    Scroller::draw(frameTime, false, nowPlaying, queuedBlockEnd());
    redraw = false;
    return true;
}
