/*
 * Lists the bookmark files as rows, writes new ones and resumes playback from them. The first
 * draw, command or createBookmark call runs initAll, which sets the folder path that reading,
 * writing and deleting build on. processCommand offers a command to the list base first and passes
 * what is left to runCommand. Creating takes two steps: startCreating opens the keyboard with a
 * proposed name, and createBookmark later reads its text, asks the daemon for the current song and
 * writes the file. After a create or a delete, ls rebuilds the rows from the folder.
 */
#include "views/Bookmarks.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/UiMode.h"
#include "mpdclient/MpdClient.h"
#include "ui/ButtonList.h"
#include "ui/Keyboard.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"
#include "views/Playlist.h"
#include "views/StatsBar.h"

namespace {

const char* const kSuffix = ".bkmrk";
// Must stay the length of kSuffix: it is used to test, cut off and leave room for the suffix.
constexpr size_t kSuffixLength = 6;
const char* const kNoDaemon = "no connection to the music daemon";
// The longest file name the file systems take, in bytes.
constexpr size_t kLongestFileName = 255;
// What neither a folder name nor the device's FAT card takes in a name.
const char* const kUnwritable = "/\\:*?\"<>|";

// The size must exceed the suffix, so a file called just ".bkmrk" is no bookmark. The test for a
// leading "." also drops "." and "..".
bool isBookmarkFile(const std::string& name)
{
    return name.size() > kSuffixLength && name[0] != '.' &&
           name.compare(name.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

// The current directory at any length; "." when it cannot be read.
std::string currentDirectory()
{
    // With a null buffer getcwd allocates one of the needed size, which is freed below once
    // copied.
    char* path = getcwd(nullptr, 0);
    if (path == nullptr)
        return ".";
    std::string whole(path);
    std::free(path);
    return whole;
}

// The decimal number at the start of text; 0 when there is none.
int leadingNumber(const std::string& text)
{
    // strtol stops at the first character that is no digit, so "83\r" gives 83.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Writes the file whole or not at all: a temporary file beside it, whose
// leading "." keeps it off the list, renamed into place.
bool writeWhole(const std::string& folder, const std::string& fileName, const std::string& content)
{
    // In the same folder, so that the rename stays within one file system and replaces an older
    // bookmark in one step. mkstemp overwrites the X's in place; afterwards the string holds the
    // real name.
    std::string temporary = folder + ".new-XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < content.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t step = write(fd, content.data() + written, content.size() - written);
        if (step <= 0)
            break;
        written += static_cast<size_t>(step);
    }
    // mkstemp creates the file readable by its owner only; this opens it to other readers.
    const bool whole = written == content.size() && fchmod(fd, 0644) == 0;
    // close stands first so that it runs whether or not the writing succeeded; it can also report
    // a late write error. The rename is reached only when everything before it worked.
    if (close(fd) != 0 || !whole || std::rename(temporary.c_str(), (folder + fileName).c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

Bookmarks::Bookmarks(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
                     int rowHeight, int numRows, Playlist* playlist, Config* config, StatsBar* statsBar,
                     ButtonList* buttonList, bool classicStatsBar, Keyboard* keyboard)
    : Scroller(conn, screen, bg, font, rect, config, rowHeight, numRows),
      inited(false),
      nowPlaying(-1),
      playlist(playlist),
      statsBar(statsBar),
      buttonList(buttonList),
      keyboard(keyboard),
      classicStatsBar(classicStatsBar)
{
}

// An empty result means the name is accepted. A "/" would point into another folder, and
// isBookmarkFile would keep a name with a leading "." off the list.
std::string Bookmarks::nameRefusal(const std::string& name)
{
    if (name.empty())
        return "a bookmark needs a name";
    if (name.find('/') != std::string::npos)
        return "a bookmark name must not hold \"/\": " + name;
    if (name[0] == '.')
        return "a bookmark name must not begin with \".\": " + name;
    return std::string();
}

std::string Bookmarks::proposedName(const std::string& title, const std::string& elapsed)
{
    // The elapsed time is kept whole and the title gives way: for "003_25" the tail takes 7 bytes,
    // which leaves 255 - 6 - 7 = 242 for the title.
    const std::string tail = "_" + elapsed;
    const size_t limit = kLongestFileName - kSuffixLength;
    const size_t room = tail.size() < limit ? limit - tail.size() : 0;
    // The longest start of the title that fits, cut where a character begins.
    size_t kept = 0;
    while (kept < title.size()) {
        const size_t next = characterEnd(title, kept);
        if (next > room)
            break;
        kept = next;
    }
    std::string name = title.substr(0, kept);
    for (char& c : name)
        if (std::strchr(kUnwritable, c) != nullptr)
            c = '_';
    // nameRefusal would turn down a leading ".": ".38 Special" at "003_25" is offered as "_38
    // Special_003_25".
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    return name + tail;
}

void Bookmarks::initAll()
{
    dir = currentDirectory() + "/bookmarks/";
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) {
        printLine("bookmark directory does not exist, creating");
        mkdir(dir.c_str(), 0755);
    }
    if (config != nullptr) {
        config->getItemAsColor("sk_main_itemColor", itemColor.r, itemColor.g, itemColor.b);
        config->getItemAsColor("sk_main_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
    }
    makeRowLookup();
    ls();
    inited = true;
    // Takes one row off at each run, so initAll must run only once; inited sees to that.
    numRows = numRows - 1;
    fitPage(2 * skip);  // the rows start under the title
}

int Bookmarks::elapsedSeconds() const
{
    if (classicStatsBar)
        return statsBar != nullptr ? statsBar->elapsedSeconds() : 0;
    return buttonList != nullptr ? buttonList->elapsedSeconds() : 0;
}

std::string Bookmarks::elapsedForFileName() const
{
    if (classicStatsBar)
        return statsBar != nullptr ? statsBar->elapsedTimeString() : std::string();
    return buttonList != nullptr ? buttonList->elapsedForFileName() : std::string();
}

void Bookmarks::updateStatus(int changed, const MpdStatus* status)
{
    if (status == nullptr)
        return;
    if (changed & SongChanged)
        nowPlaying = status->song;
    if (changed & StateChanged) {
        playerState = status->state;
        redraw = true;
    }
}

void Bookmarks::ls()
{
    items.clear();
    // The create row comes first even when the folder cannot be opened. The bookmarks follow in
    // readdir's order, unsorted.
    items.emplace_back(config != nullptr ? config->getItem("LANG_CREATE_BKMRK") : std::string(), CreateRow);
    if (DIR* folder = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (isBookmarkFile(name))
                items.emplace_back(name.substr(0, name.size() - kSuffixLength), BookmarkRow);
        }
        closedir(folder);
    }
    // With three bookmarks this is 3; deleting the last one makes it 2, and a cursor on 3 moves up
    // to 2.
    lastIndex = static_cast<int>(items.size()) - 1;
    // A deleted last row must not leave the cursor on nothing.
    if (cursor > lastIndex) {
        cursor = lastIndex;
        keepSelectionVisible();
    }
    redraw = true;
}

void Bookmarks::createBookmark()
{
    // dir is empty until initAll has run.
    if (!inited)
        initAll();
    if (conn == nullptr) {
        printLine(std::string("unable to create bookmark: ") + kNoDaemon);
        return;
    }
    const std::string name = keyboard != nullptr ? keyboard->getText() : std::string();
    const std::string refusal = nameRefusal(name);
    if (!refusal.empty()) {
        printLine("unable to create bookmark: " + refusal);
        return;
    }
    const int seconds = elapsedSeconds();

    // Asked before anything is written: a failed request must not cost the
    // user an existing bookmark of that name.
    reqCurrentSong(conn);
    MpdEntity* entity = linkNextEntity(conn);
    const std::string songPath = entity != nullptr && entity->kind == EntitySong && entity->song != nullptr &&
                                         entity->song->file != nullptr
                                     ? entity->song->file
                                     : std::string();
    // The path was copied above, so the entity can go before the name is written.
    entityFree(entity);
    linkFinish(conn);
    // Tested before the empty path, so that a failed request is not reported as nothing playing.
    if (conn->errorKind != ErrNone) {
        printLine(std::string("unable to create bookmark: ") + conn->errorText);
        return;
    }
    if (songPath.empty()) {
        printLine("unable to create bookmark: nothing is playing");
        return;
    }

    const std::string fileName = name + kSuffix;
    if (!writeWhole(dir, fileName, songPath + "\n" + std::to_string(seconds) + "\n"))
        printLine("unable to create bookmark: can't open " + dir + fileName);
    ls();
}

int Bookmarks::processCommand(int command, const int touchPoint[2])
{
    if (command < 1)
        return BookmarksMode;
    // A touch in the very first frame needs the row table.
    if (!inited)
        initAll();
    redraw = true;
    int result = BookmarksMode;
    // May also change result, which is then returned when no command is left to run.
    command = translateListTouch(command, touchPoint, BOOKMRK_SELECT, result);
    if (command == NO_COMMAND || Scroller::processCommand(command))
        return result;
    try {
        result = runCommand(command);
    } catch (const std::exception& error) {
        printLine(error.what());
    }
    return result;
}

int Bookmarks::runCommand(int command)
{
    switch (command) {
    case BOOKMRK_PLAY_PAUSE:
        // Without a connection the known state stays as it is.
        if (conn != nullptr)
            togglePause();
        break;
    case BOOKMRK_SELECT:
        if (!takeCursorRow())
            break;
        if (selectedType == CreateRow)
            return startCreating();
        if (selectedType == BookmarkRow)
            return resume();
        break;
    case BOOKMRK_DEL:
        if (takeCursorRow() && selectedType == BookmarkRow) {
            // The row text lacks the suffix, so it is put back here. The create row has no file
            // and is skipped.
            unlink((currentItemPath() + kSuffix).c_str());
            ls();
        }
        break;
    default:
        break;  // stop and the global commands are main's
    }
    return BookmarksMode;
}

int Bookmarks::startCreating()
{
    // Checked before the keyboard opens, as createBookmark would turn down the typed name without
    // a connection.
    if (conn == nullptr) {
        printLine(std::string("unable to create bookmark: ") + kNoDaemon);
        return BookmarksMode;
    }
    if (keyboard == nullptr)
        return BookmarksMode;
    const std::string title = playlist != nullptr ? playlist->songTitle(-1) : std::string();
    keyboard->setup(BOOKMARK_NAME_DONE, proposedName(title, elapsedForFileName()));
    return KEYBOARD_SHOWN;
}

int Bookmarks::resume()
{
    const std::string file = currentItemPath() + kSuffix;
    if (conn == nullptr) {
        printLine("unable to resume bookmark " + file + ": " + kNoDaemon);
        return BookmarksMode;
    }
    std::ifstream in(file);
    if (!in) {
        printLine("unable to resume bookmark " + file + ": can't open it");
        return BookmarksMode;
    }
    std::string songPath;
    std::string secondsLine;
    std::getline(in, songPath);
    // A missing second line leaves the text empty, so the song starts at 0.
    std::getline(in, secondsLine);
    // A file saved with Windows line ends.
    if (!songPath.empty() && songPath.back() == '\r')
        songPath.pop_back();
    const int seconds = leadingNumber(secondsLine);
    printLine(songPath + "    " + std::to_string(seconds));

    if (playlist == nullptr)
        return BookmarksMode;
    int id = -1;
    // Gives the song's position in the daemon's playlist, which the seek below needs, or -1 on
    // failure.
    const int position = playlist->playNow(songPath, id);
    printLine("id " + std::to_string(id));
    printLine("np " + std::to_string(playlist->nowPlaying));
    if (position == -1) {
        printLine("unable to resume bookmark " + file + ": " + conn->errorText);
        return BookmarksMode;
    }
    sendAndFinish(conn, reqSeek, position, seconds);
    return PlaylistMode;
}

bool Bookmarks::draw(bool force, int frameTime, bool covered)
{
    if (!inited)
        initAll();
    // While covered, an unforced draw is put off: redraw stays set until the view is uncovered.
    if (!force && !(redraw && !covered))
        return false;
    SurfacePtr title = renderUtf8(font, config != nullptr ? config->getItem("LANG_BKMRKS") : std::string(), itemColor);
    drawUnderTitle(title.get(), frameTime);
    redraw = false;
    return true;
}
