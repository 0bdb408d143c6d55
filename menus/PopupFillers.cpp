// The two fillers of the one popup: the context popup of each view and the
// key-bindings help.

#include "ui/Popup.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/UiMode.h"
#include "ui/SurfaceDraw.h"

namespace {

using Rows = std::vector<std::pair<std::string, int> >;

const char* const kVersionBanner = "      tarvu v0.4.6";
const char* const kKeysFile = "keys";
constexpr int kContextWidth = 140;
constexpr int kBindingsWidth = 220;
constexpr int kBindingsRowHeights = 17;  // the title's two and the longest list's fifteen rows
constexpr int kFrameMargin = 10;         // 5 above the title, 5 below the last row

// Centred on the screen surface, not on the view.
SDL_Rect centredRect(const SDL_Surface* screen, int width, int height)
{
    const int screenWidth = screen != nullptr ? screen->w : 0;
    const int screenHeight = screen != nullptr ? screen->h : 0;
    return makeRect((screenWidth - width) / 2, (screenHeight - height) / 2, width, height);
}

// --- the context popup ---

struct ContextRow {
    int mode;
    const char* captionKey;
    int command;
};

// The view's own commands, captioned with the help text of their binding.
const ContextRow contextRows[] = {
    {BrowserMode, "BIND_LIB_PLAY_PAUSE", LIB_PLAY_PAUSE},
    {BrowserMode, "BIND_LIB_STOP", LIB_STOP},
    {BrowserMode, "BIND_LIB_ADD_TO_PL", LIB_ADD_TO_PL},
    {BrowserMode, "BIND_LIB_ADD_AS_PL", LIB_ADD_AS_PL},
    {BrowserMode, "BIND_LIB_QUEUE", LIB_QUEUE},
    {PlaylistMode, "LANG_DISPLAY_OVERLAY", SHOW_CONTROLS},
    {PlaylistMode, "BIND_PL_REMOVE_FROM_PL", PL_REMOVE_FROM_PL},
    {PlaylistMode, "BIND_PL_MOVE_IN_PL", PL_MOVE_IN_PL},
    {PlaylistMode, "BIND_PL_QUEUE_NEXT", PL_QUEUE_NEXT},
    {PLBrowserMode, "BIND_PLBROWSE_PLAY_PAUSE", PLBROWSE_PLAY_PAUSE},
    {PLBrowserMode, "BIND_PLBROWSE_STOP", PLBROWSE_STOP},
    {PLBrowserMode, "BIND_PLBROWSE_DEL", PLBROWSE_DEL},
    {PLBrowserMode, "BIND_PLBROWSE_APPEND", PLBROWSE_APPEND},
    {BookmarksMode, "BIND_BOOKMRK_PLAY_PAUSE", BOOKMRK_PLAY_PAUSE},
    {BookmarksMode, "BIND_BOOKMRK_STOP", BOOKMRK_STOP},
    {BookmarksMode, "BIND_BOOKMRK_DEL", BOOKMRK_DEL},
};

// --- the key-bindings help ---

const char* const globalBindings[] = {
    "RIGHT", "LEFT", "UP", "DOWN", "SHOW_CONTROLS", "VOL_UP", "VOL_DOWN", "SHOW_MENU", "LOCK", "TOGGLE_MODE",
};
const char* const libraryBindings[] = {
    "LIB_SELECT", "LIB_PREV_DIR", "LIB_PLAY_PAUSE", "LIB_STOP", "LIB_ADD_TO_PL", "LIB_ADD_AS_PL", "LIB_QUEUE",
};
const char* const playlistBindings[] = {
    "PL_PLAY_PAUSE",     "PL_STOP",       "PL_NEXT",       "PL_FF",  "PL_PREV",
    "PL_REW",            "PL_TOGGLE_RND_RPT", "PL_RND",    "PL_RPT", "PL_REMOVE_FROM_PL",
    "PL_MOVE_IN_PL",     "PL_QUEUE_NEXT",
};
const char* const storedPlaylistBindings[] = {
    "PLBROWSE_SELECT", "PLBROWSE_PLAY_PAUSE", "PLBROWSE_STOP", "PLBROWSE_APPEND", "PLBROWSE_DEL",
};
const char* const bookmarkBindings[] = {
    "BOOKMRK_SELECT", "BOOKMRK_PLAY_PAUSE", "BOOKMRK_STOP", "BOOKMRK_DEL",
};

struct NameList {
    const char* const* names;
    std::size_t count;
};

template <std::size_t N>
NameList listOf(const char* const (&names)[N])
{
    return {names, N};
}

// The full-screen player shares the playlist's lines; the menu and the
// settings view have none.
NameList viewBindings(int mode)
{
    switch (mode) {
    case BrowserMode:
        return listOf(libraryBindings);
    case PlaylistMode:
    case FullPlayingMode:
        return listOf(playlistBindings);
    case PLBrowserMode:
        return listOf(storedPlaylistBindings);
    case BookmarksMode:
        return listOf(bookmarkBindings);
    default:
        return {nullptr, 0};
    }
}

// The "keys" file as it is now. The bindings in force were read at start-up,
// so a file gone since then must not end the program: the help then shows
// the captions without their key texts.
std::unique_ptr<Config> readKeysFile()
{
    try {
        return std::unique_ptr<Config>(new Config(kKeysFile));
    } catch (const std::runtime_error& failure) {
        printLine(std::string(failure.what()) + ": the key help shows no keys");
        return nullptr;
    }
}

}  // namespace

int Popup::showContextPopup(SDL_Surface* screen, Config* config, int mode)
{
    const std::string prefix = "   ";
    Rows rows;
    commands.clear();
    auto addRow = [&](const std::string& text, int rowType, int command) {
        rows.emplace_back(text, rowType);
        commands.emplace_back(command, 0);
    };
    addRow(prefix + config->getItem("LANG_RET_TO_PLAYER"), PlainItem, NO_COMMAND);
    if (mode != MenuMode)
        addRow(prefix + config->getItem("LANG_MENU_MAIN"), CommandItem, SHOW_MENU);
    addRow(" ", PlainItem, NO_COMMAND);
    for (const ContextRow& row : contextRows) {
        if (row.mode == mode)
            addRow(prefix + config->getItem(row.captionKey), CommandItem, row.command);
    }

    setItems(rows, MenuPopup);
    const int height = (static_cast<int>(rows.size()) + 2) * rowHeight() + kFrameMargin;
    setRect(centredRect(screen, kContextWidth, height));
    setTitle(prefix + config->getItem("LANG_TS_POPUP"));
    return 1;
}

int Popup::showBindingsPopup(SDL_Surface* screen, Config* config, int mode)
{
    const std::unique_ptr<Config> keys = readKeysFile();
    const std::string prefix = "  ";
    Rows rows;
    // The head row names the list that choosing it shows.
    rows.emplace_back(prefix + config->getItem(showGlobalBindings ? "LANG_BINDINGS" : "LANG_GLOBAL_BINDINGS"),
                      ToggleBindingsItem);
    rows.emplace_back(prefix + config->getItem("LANG_RET_TO_PLAYER"), PlainItem);
    rows.emplace_back(" ", PlainItem);
    const NameList lines = showGlobalBindings ? listOf(globalBindings) : viewBindings(mode);
    for (std::size_t index = 0; index < lines.count; ++index) {
        const std::string name = lines.names[index];
        const std::string keyText = keys ? keys->getItem(name) : std::string();
        rows.emplace_back(prefix + config->getItem("BIND_" + name) + "   " + keyText, PlainItem);
    }

    setItems(rows, MenuPopup);
    setRect(centredRect(screen, kBindingsWidth, kBindingsRowHeights * rowHeight() + kFrameMargin));
    setTitle(prefix + config->getItem("LANG_MENU") + kVersionBanner);
    return 1;
}
