#include "menus/PlayerSettings.h"

#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/FileReplace.h"
#include "core/Gp2xHardware.h"
#include "core/Print.h"
#include "core/SkinCheck.h"
#include "mpdclient/MpdClient.h"
#include "ui/Keyboard.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Positions 0 to 8 mean the same row in items, rowKeys, optionLists and chosenOptions; rows 9 to
// 11 have no value.
constexpr int kFirstPathRow = 5;
constexpr int kLastPathRow = 8;
constexpr int kSaveRowIndex = 10;
constexpr int kNoTouchRow = -1;
// Taps on an option row at or right of this x (from the list's left edge)
// move to the next entry, left of it to the previous one.
constexpr int kTapNextFromX = 55;

// The setting each of rows 0 to 8 stores.
const char* const rowKeys[PlayerSettings::kOptionRowCount] = {
    "cpuSpeed", "cpuSpeedLocked", "language", "skin", "softwareVolume",
    "programRoot", "musicRoot", "playlistRoot", "albumArtRoot"};

// The settings that "mpd.conf" carries.
const char* const daemonKeys[] = {"softwareVolume", "musicRoot", "playlistRoot", "programRoot"};

const char* const mpdConfFile = "mpd.conf";
const char* const newMpdConfFile = "newmpd.conf";

bool startsWith(const std::string& text, const char* prefix)
{
    // compare clips the length to the text, so a text shorter than the prefix is simply unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

struct DirEntry {
    std::string name;
    bool isDirectory;
};

// The entries of a directory whose names do not begin with ".", in the
// listing's order. A missing directory gives none. An entry that cannot be
// examined (a dangling link) is reported and left out: without a daemon the
// settings view is the first screen, so it must not end the program.
std::vector<DirEntry> listDirectory(const std::string& dir)
{
    std::vector<DirEntry> entries;
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return entries;
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        struct stat info;
        // The name is joined on as it is, so dir must end with a slash. stat follows links, so a
        // link to a directory counts as one.
        if (stat((dir + name).c_str(), &info) != 0) {
            printLine("error calling stat on " + dir + name);
            continue;
        }
        entries.push_back({name, S_ISDIR(info.st_mode)});
    }
    closedir(listing);
    return entries;
}

// A skin is offered only when the program could start with it: Save's
// reload, and every later start, would end on one that cannot. Why one is
// left out is said as the list is built.
bool isOfferedSkin(const DirEntry& entry)
{
    if (!entry.isDirectory || startsWith(entry.name, "default") || startsWith(entry.name, "fonts"))
        return false;
    try {
        requireStartableSkin(entry.name);
    } catch (const std::exception& error) {
        printLine("The skin " + entry.name + " is not offered: " + error.what());
        return false;
    }
    return true;
}

// --- "mpd.conf" ---

// The lines the program writes itself: the mixer, every directory and file.
bool isManagedLine(const std::string& line)
{
    // "_directory" and "_file" match anywhere, so a remark that mentions log_file goes too;
    // mixer_type counts only at the very start of the line.
    return line.empty() || line.compare(0, 10, "mixer_type") == 0
        || line.find("_directory") != std::string::npos || line.find("_file") != std::string::npos;
}

// The daemon reads backslash escapes in its quoted values.
std::string quotedSetting(const char* keyword, const std::string& value)
{
    return std::string(keyword) + "     \"" + quoteArg(value.c_str()) + "\"\n";
}

std::string managedLines(const Config& config)
{
    const std::string programRoot = config.getItem("programRoot");
    std::string text;
    // When the setting is not "on" no mixer line is written, and as copiedLines drops the old one,
    // it disappears from the file.
    if (config.getItem("softwareVolume") == "on")
        text += "mixer_type\t\t\"software\"\n";
    text += quotedSetting("music_directory", config.getItem("musicRoot"));
    text += quotedSetting("playlist_directory", config.getItem("playlistRoot"));
    // The file names are appended directly, so programRoot needs the closing slash that storedForm
    // adds: "/opt/x/" gives "/opt/x/db" for the database.
    text += quotedSetting("log_file", programRoot + ".mpdlog");
    text += quotedSetting("error_file", programRoot + ".mpderror");
    text += quotedSetting("db_file", programRoot + "db");
    text += quotedSetting("pid_file", programRoot + ".pid");
    text += quotedSetting("state_file", programRoot + ".mpdstate");
    return text;
}

// The old file's lines that the program does not manage, each ended by "\n".
std::string copiedLines(const std::string& oldText)
{
    std::string text;
    std::string::size_type start = 0;
    while (start < oldText.size()) {
        std::string::size_type end = oldText.find('\n', start);
        if (end == std::string::npos)
            end = oldText.size();
        std::string line = oldText.substr(start, end - start);
        if (!isManagedLine(line))
            text += line + "\n";
        // Steps over the newline; after a last line without one it lies past the end and stops the
        // loop. The lines "a", a blank one and an unended "b" come out as "a" and "b", both ended.
        start = end + 1;
    }
    return text;
}

} // namespace

PlayerSettings::PlayerSettings(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font,
                               SDL_Rect* rect, Config* config, int skip, int numRows, Gp2xHardware* gp2x,
                               Keyboard* keyboard)
    : Scroller(conn, screen, bg, font, rect, config, skip, numRows),
      rowsBuilt(false),
      gp2x(gp2x),
      keyboard(keyboard),
      titleSurface(nullptr)
{
}

PlayerSettings::~PlayerSettings()
{
    // Still null when the rows were never built, which SDL_FreeSurface accepts.
    SDL_FreeSurface(titleSurface);
}

// Must run only once, since it halves numRows and takes a new title surface; rowsBuilt guards the
// calls in processCommand, draw and save.
void PlayerSettings::buildRows()
{
    config->getItemAsColor("sk_main_itemColor", itemColor.r, itemColor.g, itemColor.b);
    config->getItemAsColor("sk_main_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
    titleSurface = renderUtf8(font, config->getItem("LANG_MENU_OPTIONS"), itemColor).release();

    auto option = [this](const char* key, int kind) {
        return std::make_pair("  " + config->getItem(key), kind);
    };
    // The order has to follow rowKeys, since an option row's position, not its kind, picks its
    // setting and its value list.
    setItems({option("LANG_CLOCK", ClockRow),
              option("LANG_CLOCK_LOCKED", ClockLockedRow),
              option("LANG_SEL_LANG", LanguageRow),
              option("LANG_SKIN", SkinRow),
              option("LANG_SOFT_VOL", SoftVolumeRow),
              option("LANG_INSTALL_PATH", InstallPathRow),
              option("LANG_MUSIC_PATH", MusicPathRow),
              option("LANG_PL_PATH", PlaylistPathRow),
              option("LANG_ART_PATH", ArtPathRow),
              {" ", SpacerRow},
              {" " + config->getItem("LANG_SAVE"), SaveRow},
              {" " + config->getItem("LANG_CANCEL"), CancelRow}});
    // Every row takes two lines.
    numRows /= 2;
    makeRowLookup();
    rowsBuilt = true;
}

void PlayerSettings::setItems(const std::vector<std::pair<std::string, int> >& rows)
{
    items = rows;
    cursor = 0;
    lastIndex = static_cast<int>(items.size()) - 1;
    buildOptionLists();
}

void PlayerSettings::buildOptionLists()
{
    std::vector<std::string> clocks;
    for (unsigned int mhz = Gp2xHardware::kMinClockMHz; mhz <= Gp2xHardware::kMaxClockMHz; mhz += 5)
        clocks.push_back(std::to_string(mhz));
    // Rows 0 and 1 offer the same clocks. The pushes below follow the row order, so a list put in
    // between would shift the rows after it.
    optionLists.assign(2, clocks);

    std::vector<std::string> languages;
    for (const DirEntry& entry : listDirectory("languages/"))
        languages.push_back(entry.name);
    optionLists.push_back(languages);

    std::vector<std::string> skins;
    for (const DirEntry& entry : listDirectory("skins/")) {
        if (isOfferedSkin(entry))
            skins.push_back(entry.name);
    }
    optionLists.push_back(skins);

    optionLists.push_back({"off", "on"});
    // A path row has a single entry, which the keyboard's text later overwrites in place.
    for (int row = kFirstPathRow; row <= kLastPathRow; ++row) {
        std::string path = config->getItem(rowKeys[row]);
        optionLists.push_back({path.empty() ? "Undefined" : path});
    }

    // The choices point at strings inside optionLists, so they are taken once the lists are
    // complete; adding to a list afterwards could leave them dangling.
    chosenOptions.clear();
    for (int row = 0; row < kOptionRowCount; ++row) {
        std::vector<std::string>& list = optionLists[row];
        // A stored value missing from its list is replaced by the first entry, which the next save
        // then stores. An empty list gives null, and save leaves that setting alone.
        auto found = std::find(list.begin(), list.end(), storedValue(row));
        if (found == list.end())
            found = list.begin();
        chosenOptions.push_back(found == list.end() ? nullptr : &*found);
    }
}

std::string PlayerSettings::storedValue(int row) const
{
    // The skin in use may be a resource directory; the user chose realSkin.
    return config->getItem(row == 3 ? "realSkin" : rowKeys[row]);
}

std::string PlayerSettings::shownValue(int row) const
{
    // A row with nothing to choose from still shows what is stored.
    return chosenOptions[row] ? *chosenOptions[row] : storedValue(row);
}

bool PlayerSettings::isPathRow(int row) const
{
    return row >= kFirstPathRow && row <= kLastPathRow;
}

int PlayerSettings::currentRowKind() const
{
    // A cursor outside the list counts as Cancel, so selecting there leaves the view and saves
    // nothing.
    return cursor >= 0 && cursor <= lastIndex ? items[cursor].second : CancelRow;
}

std::string PlayerSettings::currentValue() const
{
    return cursor >= 0 && cursor < kOptionRowCount && chosenOptions[cursor] ? *chosenOptions[cursor]
                                                                            : std::string();
}

void PlayerSettings::makeRowLookup()
{
    rowLookup.clear();
    // The table is indexed by screen y. The title takes two text lines and 5 pixels follow: with
    // rect->y 40 and skip 14 the rows begin at 73.
    const int start = rect->y + 2 * skip + 5;
    const int end = rect->y + rect->h - 5;
    if (start >= end) {
        // No room for a row: a y above start answers offset 0, and the rest falls past the table.
        rowLookup.assign(static_cast<std::size_t>(std::max(0, start)), 0);
        return;
    }
    // Every offset follows the drawing: two text lines a row.
    appendRowTable(start, end, 2 * skip);
}

void PlayerSettings::stepChoice(int row, int step)
{
    if (row < 0 || row >= kOptionRowCount || !chosenOptions[row])
        return;
    std::vector<std::string>& list = optionLists[row];
    const int count = static_cast<int>(list.size());
    const int at = static_cast<int>(chosenOptions[row] - list.data());
    // Adding count keeps the remainder from going negative: among 3 entries a step of -1 from 0
    // gives (0 - 1 + 3) % 3 = 2. The single entry of a path row steps to itself.
    chosenOptions[row] = &list[(at + step + count) % count];
}

int PlayerSettings::selectRow(int command)
{
    if (isPathRow(cursor)) {
        if (!keyboard)
            return command;
        // The text comes back with SETTING_TEXT_DONE, which processCommand applies to the row
        // under the cursor, so the cursor must stay on this row until then.
        keyboard->setup(SETTING_TEXT_DONE, currentValue());
        return KEYBOARD_SHOWN;
    }
    switch (currentRowKind()) {
    case SaveRow:
        // Unsaved, the view stays open with its rows as they were.
        if (!save())
            return NO_COMMAND;
        cursor = top = 0;
        return SHOW_SETTINGS_PAGE;
    case CancelRow:
        cursor = top = 0;
        return SHOW_SETTINGS_PAGE;
    default:
        return command;
    }
}

int PlayerSettings::processCommand(int command, const int xy[2])
{
    if (!rowsBuilt)
        buildRows();
    switch (command) {
    case TOUCH_TAP:
        return handleTap(xy);
    case UP:
    case DOWN:
        Scroller::processCommand(command);
        redraw = true;
        return NO_COMMAND;
    case LEFT:
    case RIGHT:
        stepChoice(cursor, command == RIGHT ? 1 : -1);
        redraw = true;
        return NO_COMMAND;
    case MENU_SELECT:
        return selectRow(command);
    case SETTING_TEXT_DONE:
        if (isPathRow(cursor) && keyboard && chosenOptions[cursor])
            takeTypedPath(keyboard->getText());
        redraw = true;
        return command;
    default:
        return command;
    }
}

// An emptied folder would be stored as "/": the daemon would then take the
// whole file system as its music, or write its files at the root.
void PlayerSettings::takeTypedPath(const std::string& text)
{
    if (text.empty()) {
        printLine(std::string("A folder cannot be empty: ") + rowKeys[cursor] + " stays "
                  + *chosenOptions[cursor]);
        return;
    }
    *chosenOptions[cursor] = text;
}

int PlayerSettings::touchedOffset(int y) const
{
    if (y < 0 || y >= static_cast<int>(rowLookup.size()))
        return kNoTouchRow;
    return rowLookup[static_cast<std::size_t>(y)];
}

int PlayerSettings::handleTap(const int xy[2])
{
    if (!xy)
        return NO_COMMAND;
    const int x = xy[0];
    const int y = xy[1];
    if (y <= rect->y || y >= rect->y + rect->h)
        return NO_COMMAND;
    // The last lines of the list area lie past the touch table.
    const int offset = touchedOffset(y);
    if (offset == kNoTouchRow)
        return NO_COMMAND;
    const int rightEdge = rect->x + rect->w;
    // Right of the list a tap steps the current option, and only at that row's own height; the
    // cursor stays.
    if (x > rightEdge) {
        if (top + offset == cursor) {
            stepChoice(cursor, 1);
            redraw = true;
        }
        return NO_COMMAND;
    }
    if (x == rightEdge)
        return NO_COMMAND;

    // A tap below the last row counts as that row, which is Cancel.
    int row = top + offset;
    if (row < 0 || row > lastIndex)
        row = lastIndex;
    const int oldCursor = cursor;
    cursor = row;
    redraw = true;
    if (isPathRow(row))
        return selectRow(MENU_SELECT);
    // These rows act on the first tap. The spacer gives MENU_SELECT back, which becomes no
    // command.
    if (row > kLastPathRow) {
        int result = selectRow(MENU_SELECT);
        return result == MENU_SELECT ? NO_COMMAND : result;
    }
    // The first tap on an option only moves the cursor there; the next one steps it. With rect->x
    // 0, x 55 steps forward and 54 backward.
    if (row == oldCursor)
        stepChoice(row, x >= rect->x + kTapNextFromX ? 1 : -1);
    return NO_COMMAND;
}

bool PlayerSettings::draw(bool force, int /*frameTime*/, bool covered)
{
    if (!rowsBuilt)
        buildRows();
    if (!force && (covered || !redraw))
        return false;
    restoreArea(bg, screen, *rect);
    blitAt(titleSurface, screen, textPos);

    // Moves the rows below the title by the same two lines that makeRowLookup allows for; the two
    // must change together, or taps hit the wrong row.
    textPos.y = static_cast<Sint16>(textPos.y + 2 * skip);
    rowRect.y = static_cast<Sint16>(rowRect.y + 2 * skip);
    values.clear();
    for (int row = 0; row < kOptionRowCount; ++row)
        values.push_back(shownValue(row));
    drawWithValues(values);
    redraw = false;
    return true;
}

// --- Save ---

bool PlayerSettings::save()
{
    if (!rowsBuilt)
        buildRows();
    const std::string oldClock = config->getItem("cpuSpeed");
    std::vector<std::string> oldDaemonValues;
    for (const char* key : daemonKeys)
        oldDaemonValues.push_back(config->getItem(key));

    for (int row = 0; row < kOptionRowCount; ++row) {
        if (chosenOptions[row]) // an empty list keeps the stored setting
            config->setItem(rowKeys[row], storedForm(row));
    }
    // The store is as it was before; so are the rows, for another try.
    if (!config->saveConfigFile())
        return false;
    for (int row = kFirstPathRow; row <= kLastPathRow; ++row) {
        if (chosenOptions[row])
            *chosenOptions[row] = storedForm(row);
    }

    if (conn && config->getItem("cpuSpeed") != oldClock)
        changeClock();
    for (std::size_t i = 0; i < oldDaemonValues.size(); ++i) {
        if (config->getItem(daemonKeys[i]) != oldDaemonValues[i]) {
            if (!writeMpdConf())
                keepDaemonSettings(oldDaemonValues);
            break;
        }
    }
    config->init();
    return true;
}

// "tarvu.conf" must say what "mpd.conf" says, or a later Save would see no
// change and never write "mpd.conf" again. The rows keep the user's choices,
// so the next Save tries both files again.
void PlayerSettings::keepDaemonSettings(const std::vector<std::string>& oldValues)
{
    for (std::size_t i = 0; i < oldValues.size(); ++i)
        config->setItem(daemonKeys[i], oldValues[i]);
    config->saveConfigFile();
}

std::string PlayerSettings::storedForm(int row) const
{
    // Reads through the pointer, so callers check it for null first. "/mnt/music" becomes
    // "/mnt/music/" and an empty path "/"; values of other rows pass unchanged.
    std::string text = *chosenOptions[row];
    if (isPathRow(row) && (text.empty() || text.back() != '/'))
        text += "/";
    return text;
}

// Playback pauses around the change only when it is playing, so that a
// paused daemon stays paused.
void PlayerSettings::changeClock()
{
    MpdStatus* status = requestStatus(conn);
    // Copied out before the status is freed, since the same answer decides about resuming at the
    // end. No status counts as not playing.
    const bool playing = status && status->state == PlayStatePlay;
    statusFree(status);
    const unsigned int mhz = static_cast<unsigned int>(config->getItemAsNum("cpuSpeed"));
    if (playing)
        sendAndFinish(conn, reqPause, 1);
    if (gp2x)
        gp2x->setClock(mhz);
    if (playing)
        sendAndFinish(conn, reqPause, 0);
}

bool PlayerSettings::writeMpdConf()
{
    std::string oldText;
    if (!readWholeFile(mpdConfFile, oldText) && errno != ENOENT) {
        printLine(std::string("Unable to read ") + mpdConfFile + ": " + std::strerror(errno) + "; it is left as it was");
        return false;
    }
    const std::string text = copiedLines(oldText) + managedLines(*config);
    if (!replaceFile(mpdConfFile, newMpdConfFile, text)) {
        printLine(std::string("Unable to write ") + newMpdConfFile + ": " + std::strerror(errno) + "; "
                  + mpdConfFile + " is left as it was");
        return false;
    }
    return true;
}
