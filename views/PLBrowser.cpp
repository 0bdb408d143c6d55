#include "views/PLBrowser.h"

#include <algorithm>
#include <cstring>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/QueueRefusal.h"
#include "core/UiMode.h"
#include "mpdclient/MpdClient.h"
#include "ui/Keyboard.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"
#include "views/Playlist.h"

namespace {

// The fixed rows, in their order above the stored playlists.
struct FixedRow {
    // A config key, not the text itself: ls looks the caption up each time it builds the rows.
    const char* captionKey;
    int kind;
};
const FixedRow kFixedRows[] = {
    {"LANG_SAVE_PL", PLBrowser::SavePlaylistRow},
    {"LANG_NEW_PL", PLBrowser::NewPlaylistRow},
    {"LANG_RAND_PL", PLBrowser::RandomPlaylistRow},
    {"LANG_ADD_ALL_SONGS", PLBrowser::AddAllSongsRow},
};

// The daemon's answer to a save under a name it already holds.
constexpr int kAckPlaylistExists = 56;

// "rock/mix" gives "mix", and a path without a slash is kept whole. The path must not be null; ls
// checks that first.
std::string nameAfterLastSlash(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

PLBrowser::PLBrowser(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
                     Config* config, int rowHeight, int numRows, Playlist* playlist, Keyboard* keyboard)
    : Scroller(conn, screen, bg, font, rect, config, rowHeight, numRows),
      inited(false),
      playlist(playlist),
      keyboard(keyboard),
      title(nullptr)
{
}

// SDL_FreeSurface accepts null, so a view that was never drawn needs no test.
PLBrowser::~PLBrowser() { SDL_FreeSurface(title); }

// Without a config the caption is empty, but the row still exists and keeps its kind.
std::string PLBrowser::caption(const char* key) const
{
    return config != nullptr ? config->getItem(key) : std::string();
}

// Reverses the shortening done for display: row "mix" listed under "rock" becomes "rock/mix",
// while at the top it stays "mix" with no leading slash.
std::string PLBrowser::storedName(const std::string& rowText) const
{
    return dir.empty() ? rowText : dir + "/" + rowText;
}

void PLBrowser::initAll()
{
    if (config != nullptr) {
        // The colours come before the title, which is rendered with itemColor.
        config->getItemAsColor("sk_main_itemColor", itemColor.r, itemColor.g, itemColor.b);
        config->getItemAsColor("sk_main_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
    }
    makeRowLookup();
    fitPage(2 * skip);  // the rows start under the title
    ls("");
    SDL_FreeSurface(title);
    // release hands the surface over to the raw pointer, so the destructor must free it.
    title = renderUtf8(font, caption("LANG_PL"), itemColor).release();
    inited = true;
}

void PLBrowser::updateStatus(int changed, const MpdStatus* status)
{
    if (status != nullptr && (changed & StateChanged)) {
        playerState = status->state;
        redraw = true;
    }
}

// Without a connection the rows stay as they were: none.
void PLBrowser::ls(const std::string& listedDir)
{
    // dir and items change only together and only with a connection, so row names always match the
    // folder they were listed from.
    if (conn != nullptr) {
        reqLsInfo(conn, listedDir.c_str());
        dir = listedDir;
        items.clear();
        for (const FixedRow& row : kFixedRows)
            items.emplace_back(caption(row.captionKey), row.kind);
        // The answer is read to its end and finished before the connection can carry another
        // request. Entities that give no row are freed as well, and the names are copied into the
        // rows before that.
        while (MpdEntity* entity = linkNextEntity(conn)) {
            if (entity->kind == EntityStoredPlaylist && entity->storedPlaylist != nullptr &&
                entity->storedPlaylist->path != nullptr)
                items.emplace_back(nameAfterLastSlash(entity->storedPlaylist->path), StoredPlaylistRow);
            entityFree(entity);
        }
        linkFinish(conn);
    }
    // With no rows this is -1 and the cursor goes to 0. With four fixed and two stored rows it is
    // 5; deleting the last one while the cursor is on it makes both 4.
    lastIndex = static_cast<int>(items.size()) - 1;
    // A deleted last row must not leave the cursor on nothing.
    if (cursor > lastIndex) {
        cursor = std::max(0, lastIndex);
        keepSelectionVisible();
    }
    redraw = true;
}

int PLBrowser::processCommand(int command, int mode, const int touchPoint[2])
{
    if (command < 1)
        return mode;
    // A touch in the very first frame needs the row table.
    if (!inited)
        initAll();
    int result = mode;
    command = translateListTouch(command, touchPoint, PLBROWSE_SELECT, result);
    redraw = true;
    if (command == NO_COMMAND || Scroller::processCommand(command))
        return result;

    switch (command) {
    case PLBROWSE_PLAY_PAUSE:
        // Without a connection the known state stays as it is.
        if (conn != nullptr)
            togglePause();
        break;
    case PLBROWSE_APPEND:
        if (conn != nullptr && takeCursorRow() && selectedType == StoredPlaylistRow) {
            loadStored(storedName(selectedText));
            result = PlaylistMode;
        }
        break;
    case PLBROWSE_SELECT:
        if (conn != nullptr && takeCursorRow())
            result = select(mode);
        break;
    case PLBROWSE_DEL:
        // Only a stored playlist: a fixed row's caption may name one too.
        if (conn != nullptr && takeCursorRow() && selectedType == StoredPlaylistRow) {
            const std::string name = storedName(selectedText);
            sendAndFinish(conn, reqRm, name.c_str());
            takenOrReported(conn, "delete the playlist " + name);
            refresh();
        }
        break;
    case PLBROWSE_NAME_DONE:
        if (conn != nullptr && keyboard != nullptr)
            saveAs(keyboard->getText());
        result = KEYBOARD_HIDDEN;
        break;
    default:
        break;  // stop is main's
    }
    return result;
}

// Needs a connection; the caller tests for it.
void PLBrowser::saveAs(const std::string& name)
{
    sendAndFinish(conn, reqSave, name.c_str());
    // Both outcomes are taken from the connection before refresh, whose own request may overwrite
    // the error fields.
    const bool saved = conn->errorKind == ErrNone;
    // A taken name moves the proposal on to a free one.
    const bool nameTaken = conn->errorKind == ErrAck && conn->ackCode == kAckPlaylistExists;
    if (!saved)
        printLine("unable to save the playlist as " + name + ": " + conn->errorText);
    refresh();
    if ((saved || nameTaken) && playlist != nullptr)
        playlist->setSavedName(name);
}

// A load past the daemon's queue limit keeps what fitted; the refusal is
// printed.
void PLBrowser::loadStored(const std::string& name)
{
    sendAndFinish(conn, reqLoad, name.c_str());
    takenOrReported(conn, "load the playlist " + name);
}

// The list is read again first: a playlist that another client removed
// since it was listed would otherwise be loaded only after the clear, and
// the queue be lost to a load the daemon refuses.
bool PLBrowser::stillStored(const std::string& rowText)
{
    ls(dir);
    const bool listed = std::any_of(items.begin(), items.end(), [&](const std::pair<std::string, int>& row) {
        return row.second == StoredPlaylistRow && row.first == rowText;
    });
    if (!listed) {
        const std::string why = conn->errorKind != ErrNone ? conn->errorText : "the daemon lists no such playlist";
        printLine("unable to load the playlist " + storedName(rowText) + ": " + why);
    }
    return listed;
}

// The daemon's song count: "every song" and a random playlist come from
// the daemon's database, and an empty one would only empty the queue. A
// count the daemon does not give stops nothing.
bool PLBrowser::libraryHasSongs()
{
    reqStats(conn);
    MpdStats* stats = linkReadStats(conn);
    linkFinish(conn);
    const bool empty = stats != nullptr && stats->songs == 0;
    statsFree(stats);
    if (empty)
        printLine("no songs of the library in the song database");
    return !empty;
}

int PLBrowser::select(int mode)
{
    switch (selectedType) {
    case StoredPlaylistRow: {
        if (!stillStored(selectedText))
            return mode;
        const std::string name = storedName(selectedText);
        clearQueue(conn, playlist);
        loadStored(name);
        sendAndFinish(conn, reqPlay, 0);
        if (playlist != nullptr)
            playlist->setName(name);
        return PlaylistMode;
    }
    case NewPlaylistRow:
        clearQueue(conn, playlist);
        return mode;
    case RandomPlaylistRow:
        if (!libraryHasSongs())
            return mode;
        clearQueue(conn, playlist);
        if (playlist != nullptr)
            playlist->makeRandomPlaylist();
        return PlaylistMode;
    case SavePlaylistRow:
        if (keyboard == nullptr)
            return mode;
        keyboard->setup(PLBROWSE_NAME_DONE,
                        caption("LANG_DEFAULT_PL_PREFIX") +
                            std::to_string(config != nullptr ? config->getItemAsNum("nextPlaylistNum") : 0));
        return KEYBOARD_SHOWN;
    case AddAllSongsRow:
        if (!libraryHasSongs())
            return mode;
        clearQueue(conn, playlist);
        sendAndFinish(conn, reqAdd, "/");
        takenOrReported(conn, "add every song");
        return PlaylistMode;
    default:
        return mode;
    }
}

bool PLBrowser::draw(bool force, int frameTime, bool covered)
{
    if (!inited)
        initAll();
    // A covered view keeps redraw set, so the change is painted once it is uncovered.
    if (!force && !(redraw && !covered))
        return false;
    drawUnderTitle(title, frameTime);
    redraw = false;
    return true;
}
