#include "views/Browser.h"

#include <cstdio>
#include <cstdlib>

#include "core/CommandCode.h"
#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "core/UiMode.h"
#include "mpdclient/MpdClient.h"
#include "ui/Keyboard.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"
#include "views/Playlist.h"
#include "views/SongDb.h"

namespace {

using Rows = std::vector<std::pair<std::string, int> >;
using Songs = std::vector<std::pair<std::string, std::string> >;  // (title, path)

// How the song-database rebuild stores a missing album, artist or genre.
const char* const kStoredUnknown = "--Unknown--";
const char* const kParentText = "..";
constexpr int kTouchStrip = 40;   // width of the paging strip, height of each paging zone
constexpr int kNoticeDraws = 10;  // draws a queued or appended notice stays

// The top-menu rows, in order, and the category each caption chooses.
struct Category {
    const char* captionKey;
    int view;
    int topMenuRow;
};
const Category kCategories[] = {
    {"LANG_ARTISTS", Browser::ArtistsView, 0},
    {"LANG_ALBUMS", Browser::AlbumsView, 1},
    {"LANG_GENRES", Browser::GenresView, 2},
    {"LANG_FILESYSTEM", Browser::FilesystemView, 3},
    {"LANG_ALL_SONGS", Browser::AllSongsView, 4},
};

std::string nameAfterLastSlash(const char* text)
{
    if (text == nullptr)
        return std::string();
    const std::string whole(text);
    const std::string::size_type slash = whole.rfind('/');
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

void freePicture(SDL_Surface*& picture)
{
    SDL_FreeSurface(picture);
    picture = nullptr;
}

}  // namespace

Browser::Browser(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font, SDL_Rect* rect,
                 Config* config, int rowHeight, int numRows, SongDb* songDb, Keyboard* keyboard,
                 Playlist* playlist)
    : Scroller(conn, screen, bg, font, rect, config, rowHeight, numRows - 1),
      inited(false),
      view(TopMenuView),
      nowPlaying(0),
      mpdUpdating(false),
      dbBusySeen(false),
      updatingImage(nullptr),
      appendedImage(nullptr),
      queuedImage(nullptr),
      browseIcon(nullptr),
      songDb(songDb),
      keyboard(keyboard),
      playlist(playlist),
      drawIcons(false),
      queuedShown(false),
      appendedShown(false),
      noticeFrames(0)
{
}

// The base keeps the three row icons without owning them.
Browser::~Browser()
{
    freePicture(updatingImage);
    freePicture(appendedImage);
    freePicture(queuedImage);
    freePicture(browseIcon);
    freePicture(folderIcon);
    freePicture(fileIcon);
    freePicture(filterIcon);
}

std::string Browser::caption(const char* key) const
{
    return config != nullptr ? config->getItem(key) : std::string();
}

std::string Browser::wildcardsToSql(std::string filter)
{
    for (char& c : filter)
        if (c == '*')
            c = '%';
    return filter;
}

// --- first use ---

void Browser::initAll()
{
    std::string skin;
    if (config != nullptr) {
        config->getItemAsColor("sk_main_itemColor", itemColor.r, itemColor.g, itemColor.b);
        config->getItemAsColor("sk_main_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
        skin = config->getItem("skin");
        drawIcons = config->getItemAsNum("drawIcons") != 0;
    }
    const std::string skinDir = "skins/" + skin + "/";
    auto load = [&](SDL_Surface*& target, const std::string& name, bool withFallback) {
        freePicture(target);
        target = loadPicture(skinDir + name);
        if (target == nullptr && withFallback)
            target = loadPicture("skins/default/" + name);
        if (target == nullptr)
            std::printf("Unable to load image: %s\n", SDL_GetError());
    };
    load(updatingImage, "updatingdb.png", false);
    load(browseIcon, "iconBrowse.png", true);
    load(queuedImage, "queued.png", true);
    load(appendedImage, "appended.png", true);
    load(folderIcon, "iconFolder.png", true);
    load(fileIcon, "iconFile.png", true);
    load(filterIcon, "iconFilter.png", true);

    numRows = numRows - 1;
    makeRowLookup();
    ls("");
    filters.assign(kViewCount, std::string());
    inited = true;
}

// --- status ---

void Browser::updateStatus(int changed, const MpdStatus* status, bool busy)
{
    if (status != nullptr) {
        if (changed & SongChanged)
            nowPlaying = status->song;
        if (changed & StateChanged) {
            playerState = status->state;
            redraw = true;
        }
        if (changed & UpdatingDbChanged) {
            mpdUpdating = status->updatingDb != 0;
            ls("");
            redraw = true;
            std::printf("updating db %d\n", mpdUpdating ? 1 : 0);
        }
    }
    if (busy != dbBusySeen) {
        dbBusySeen = busy;
        ls("");
        redraw = true;
    }
}

// --- navigation ---

void Browser::startLevel()
{
    top = cursor = 0;
    selectedText.clear();
}

void Browser::enterLevel()
{
    history.emplace_back(selectedText, cursor);
    top = cursor = 0;
}

void Browser::restoreLevel()
{
    cursor = history.back().second;
    selectedText = history.back().first;
    keepSelectionVisible();
    history.pop_back();
}

std::string Browser::historyPath() const
{
    std::string joined;
    for (const auto& entry : history)
        joined += entry.first + "/";
    if (!joined.empty())
        joined.pop_back();
    return joined;
}

// The only list whose first row is not "..", nor a filter row.
bool Browser::rowsAreTopMenu() const
{
    return items.size() == 5 && items[0].first == caption("LANG_ARTISTS") &&
           items[4].first == caption("LANG_ALL_SONGS");
}

// A caption is a category choice only on the top menu: lower levels hold
// names of the user's own (a folder "Albums", the artist's "All songs" row
// when the language gives it the all-songs caption) that must not switch
// the category.
void Browser::ls(const std::string& name)
{
    if (name.empty()) {
        view = TopMenuView;
        history.clear();
        startLevel();
        listTopMenu();
        return;
    }
    bool chosen = false;
    if (rowsAreTopMenu()) {
        for (const Category& category : kCategories) {
            if (name == caption(category.captionKey)) {
                view = category.view;
                chosen = true;
                break;
            }
        }
    }
    if (chosen) {
        relistCategory();
        return;
    }
    const bool back = selectedType == ParentRow;
    switch (view) {
    case FilesystemView:
        navigateFolders(name, back);
        break;
    case ArtistsView:
        navigateArtists(name, back);
        break;
    case AlbumsView:
        navigateAlbums(name, back);
        break;
    case AllSongsView:
        navigateAllSongs(back);
        break;
    case GenresView:
        navigateGenres(name, back);
        break;
    default:
        listTopMenu();
        break;
    }
}

void Browser::relistCategory()
{
    startLevel();
    switch (view) {
    case FilesystemView:
        listDirectory("");
        break;
    case ArtistsView:
        listArtists();
        break;
    case AlbumsView:
        listAlbums();
        break;
    case AllSongsView:
        listAllSongs();
        break;
    case GenresView:
        listGenres();
        break;
    default:
        ls("");
        break;
    }
}

void Browser::navigateFolders(const std::string& name, bool back)
{
    if (back && history.empty()) {
        listTopMenu();
    } else if (back) {
        restoreLevel();
        listDirectory(historyPath());
    } else {
        std::printf("inum %d   iname   %s\n", cursor, name.c_str());
        enterLevel();
        listDirectory(historyPath());
    }
}

void Browser::navigateArtists(const std::string& name, bool back)
{
    if (!back && selectedType == GroupRow && !history.empty()) {
        enterLevel();
        listArtistSongs(history[history.size() - 2].first);
    } else if (!back && history.empty()) {
        enterLevel();
        listArtistAlbums(name);
    } else if (!back) {
        enterLevel();
        listAlbumSongs(name, history[history.size() - 2].first);
    } else if (!history.empty()) {
        restoreLevel();
        if (history.empty())
            listArtists();
        else
            listArtistAlbums(history.back().first);
    } else {
        listTopMenu();
    }
}

void Browser::navigateAlbums(const std::string& name, bool back)
{
    if (!back) {
        enterLevel();
        listAlbumSongs(name, "");
    } else if (!history.empty()) {
        restoreLevel();
        if (history.empty())
            listAlbums();
    } else {
        listTopMenu();
    }
}

void Browser::navigateAllSongs(bool back)
{
    if (!back) {
        enterLevel();
        listAllSongs();
    } else if (!history.empty()) {
        restoreLevel();
        if (history.empty())
            listAllSongs();
    } else {
        listTopMenu();
    }
}

void Browser::navigateGenres(const std::string& name, bool back)
{
    if (!back && history.empty()) {
        enterLevel();
        listGenreAlbums(name);
    } else if (!back) {
        enterLevel();
        listGenreSongs(history[history.size() - 2].first, name);
    } else if (!history.empty()) {
        restoreLevel();
        if (history.empty())
            listGenres();
        else if (history.size() == 1)
            listGenreAlbums(history.front().first);
    } else {
        listTopMenu();
    }
}

// --- the lists ---

void Browser::setRows(Rows rows)
{
    items = std::move(rows);
    lastIndex = static_cast<int>(items.size()) - 1;
}

void Browser::listTopMenu()
{
    Rows rows;
    for (const Category& category : kCategories)
        rows.emplace_back(caption(category.captionKey), CategoryRow);
    setRows(std::move(rows));
}

// Without a connection the folder shows only its ".." row.
void Browser::listDirectory(const std::string& folder)
{
    path = folder;
    Rows rows{{kParentText, ParentRow}};
    if (conn != nullptr) {
        reqLsInfo(conn, folder.c_str());
        while (MpdEntity* entity = linkNextEntity(conn)) {
            std::string rowName;
            int kind = CategoryRow;
            if (entity->kind == EntityDirectory && entity->directory != nullptr) {
                rowName = nameAfterLastSlash(entity->directory->path);
            } else if (entity->kind == EntitySong && entity->song != nullptr) {
                rowName = nameAfterLastSlash(entity->song->file);
                kind = SongRow;
            }
            if (!rowName.empty())
                rows.emplace_back(rowName, kind);
            entityFree(entity);
        }
        linkFinish(conn);
    }
    setRows(std::move(rows));
}

std::string Browser::filterOf(int whichView) const
{
    return whichView >= 0 && whichView < static_cast<int>(filters.size()) ? filters[whichView] : std::string();
}

void Browser::listFiltered(const char* filterCaptionKey, const std::vector<std::string>& names)
{
    const std::string unknown = caption("LANG_UNKNOWN");
    Rows rows{{caption(filterCaptionKey) + ": " + filterOf(view), FilterRow}, {kParentText, ParentRow}};
    for (const std::string& name : names)
        if (name != unknown)
            rows.emplace_back(name, CategoryRow);
    rows.emplace_back(unknown, CategoryRow);
    setRows(std::move(rows));
}

void Browser::listArtists()
{
    listFiltered("LANG_ARTIST_FILTER", songDb->artists(wildcardsToSql(filterOf(ArtistsView))));
}

void Browser::listAlbums()
{
    listFiltered("LANG_ALBUMS_FILTER", songDb->albums(wildcardsToSql(filterOf(AlbumsView))));
}

void Browser::listGenres()
{
    listFiltered("LANG_GENRE_FILTER", songDb->genres(wildcardsToSql(filterOf(GenresView))));
}

// The albums come from the daemon, which gives an untagged album as an empty
// value: it gets the unknown row, whose songs the database keeps under its
// stored unknown name.
void Browser::listArtistAlbums(const std::string& artist)
{
    std::printf("here%s\n", artist.c_str());
    Rows rows{{kParentText, ParentRow}};
    if (conn != nullptr) {
        reqList(conn, ListTableAlbum, artist.c_str());
        while (char* album = linkNextAlbum(conn)) {
            rows.emplace_back(*album != '\0' ? std::string(album) : caption("LANG_UNKNOWN"), CategoryRow);
            free(album);
        }
        linkFinish(conn);
    }
    if (rows.size() == 1 || rows.size() > 2)
        rows.emplace(rows.begin() + 1, caption("LANG_ALL_SONGS_ARTIST"), GroupRow);
    setRows(std::move(rows));
}

void Browser::listSongs(const Songs& songs, bool skipUntitled, const std::string& untitledText)
{
    Rows rows{{kParentText, ParentRow}};
    std::vector<std::string> paths;
    for (const auto& song : songs) {
        if (song.first.empty() && skipUntitled)
            continue;
        rows.emplace_back(song.first.empty() ? untitledText : song.first, SongRow);
        paths.push_back(song.second);
    }
    setRows(std::move(rows));
    songPaths = std::move(paths);
}

void Browser::listArtistSongs(const std::string& artist)
{
    listSongs(songDb->songsByArtist(storedName(artist)), false, std::string());
}

void Browser::listAlbumSongs(const std::string& album, const std::string& artist)
{
    const std::string artistCondition = artist == caption("LANG_UNKNOWN") ? std::string() : storedName(artist);
    listSongs(songDb->songsByAlbumArtist(storedName(album), artistCondition), true, std::string());
}

void Browser::listGenreAlbums(const std::string& genre)
{
    const std::string unknown = caption("LANG_UNKNOWN");
    const std::vector<std::string> albums = songDb->albumsByGenre(storedName(genre));
    Rows rows{{kParentText, ParentRow}};
    bool unknownMet = false;
    for (const std::string& album : albums) {
        if (album == unknown)
            unknownMet = true;
        else
            rows.emplace_back(album, CategoryRow);
    }
    if (unknownMet)
        rows.emplace_back(unknown, CategoryRow);
    setRows(std::move(rows));
}

void Browser::listGenreSongs(const std::string& genre, const std::string& album)
{
    const std::string albumCondition = album == caption("LANG_ALL_SONGS_GENRE") ? std::string() : storedName(album);
    listSongs(songDb->songsByGenreAlbum(storedName(genre), albumCondition), true, std::string());
}

void Browser::listAllSongs()
{
    listSongs(songDb->allSongs(), false, "FIXME filename");
}

// The rebuild stores every double quote as an apostrophe and a missing value
// under its own unknown name; names from the daemon and the unknown row are
// looked up in that form.
std::string Browser::storedName(const std::string& name) const
{
    if (!name.empty() && name == caption("LANG_UNKNOWN"))
        return kStoredUnknown;
    return SongDb::escapeQuotes(name);
}

// --- commands ---

int Browser::processCommand(int command, const int touchPoint[2])
{
    if (command < 1)
        return 0;
    // A touch in the very first frame needs the row table.
    if (!inited)
        initAll();
    redraw = true;
    int result = 0;
    command = translateTouch(command, touchPoint, result);
    if (Scroller::processCommand(command))
        return result;

    switch (command) {
    case LIB_PLAY_PAUSE:
        playPause();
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
                result = KEYBOARD_SHOWN;
            }
        } else {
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
        if (keyboard != nullptr && view >= 0 && view < static_cast<int>(filters.size()))
            filters[view] = keyboard->getText();
        if (view == ArtistsView || view == AlbumsView || view == GenresView)
            relistCategory();
        else
            ls("");
        result = KEYBOARD_HIDDEN;
        break;
    case LIB_ADD_AS_PL:
        if (selectedType == CategoryRow || selectedType == GroupRow) {
            addSelection(false);
            result = PlaylistMode;
        }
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

int Browser::translateTouch(int command, const int touchPoint[2], int& result)
{
    if ((command != TOUCH_TAP && command != TOUCH_HOLD) || touchPoint == nullptr || rect == nullptr)
        return command;
    const SDL_Rect area = *rect;
    const int x = touchPoint[0];
    const int y = touchPoint[1];
    if (y <= area.y || y >= area.y + area.h)
        return command;
    if (x < area.w - kTouchStrip) {
        if (y >= static_cast<int>(rowLookup.size()))
            return command;
        cursor = top + rowLookup[y];
        if (cursor < 0 || cursor >= static_cast<int>(items.size())) {
            cursor = 0;
            return command;
        }
        selectedType = items[cursor].second;
        selectedText = items[cursor].first;
        if (command == TOUCH_TAP)
            return LIB_SELECT;
        if (view != TopMenuView)
            result = SHOW_CONTEXT_POPUP;
        return command;
    }
    if (x > area.w - kTouchStrip) {
        if (y < area.y + kTouchStrip)
            return LEFT;
        if (y > area.y + area.h - kTouchStrip)
            return RIGHT;
    }
    return command;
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

void Browser::playPause()
{
    if (conn == nullptr)
        return;
    if (playerState == PlayStatePause) {
        playerState = PlayStatePlay;
        reqPause(conn, 0);
        linkFinish(conn);
    } else if (playerState == PlayStatePlay) {
        playerState = PlayStatePause;
        reqPause(conn, 1);
        linkFinish(conn);
    }
}

void Browser::appendToPlaylist()
{
    if (selectedType == SongRow) {
        std::string songPath;
        if (conn != nullptr && cursorSongPath(songPath)) {
            reqAdd(conn, songPath.c_str());
            linkFinish(conn);
        }
    } else if (selectedType == CategoryRow || selectedType == GroupRow) {
        addSelection(true);
    }
    appendedShown = true;
}

// Appends the song, moves it just behind the playing one and plays it. The
// playlist view keeps the playing position fresh across removals; on an
// empty queue the new song is the first and plays where it is.
int Browser::playNow()
{
    std::string songPath;
    if (conn == nullptr || !cursorSongPath(songPath))
        return 0;
    const bool queueWasEmpty = playlist != nullptr && playlist->songCount() == 0;
    const int playing = playlist != nullptr ? playlist->nowPlaying : nowPlaying;
    const int id = reqAddId(conn, songPath.c_str());
    std::printf(" id    %d\n np    %d\n", id, playing);
    linkFinish(conn);
    // Not added: moving and playing "-1" would start some other song.
    if (id == -1)
        return 0;
    int target = 0;
    if (!queueWasEmpty) {
        target = playing + 1;
        reqMoveId(conn, id, target);
        linkFinish(conn);
    }
    reqPlay(conn, target);
    linkFinish(conn);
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
    if (id == -1)
        return;
    if (playlist != nullptr) {
        const int target = playlist->queueSong(playlist->songCount());
        if (target != -1) {
            reqMoveId(conn, id, target);
            linkFinish(conn);
        }
    }
    queuedShown = true;
}

void Browser::goBack()
{
    selectedType = ParentRow;
    if (history.empty()) {
        top = 0;
        for (const Category& category : kCategories)
            if (category.view == view)
                cursor = category.topMenuRow;
        selectedText.clear();
    }
    ls(kParentText);
}

// --- adding whole groups ---

void Browser::addSelection(bool append)
{
    // The top menu reached by going back keeps its category: its rows are
    // captions, not names to add.
    if (rowsAreTopMenu())
        return;
    switch (view) {
    case FilesystemView: {
        std::string folder;
        cursorSongPath(folder);
        addDirectory(folder, append);
        break;
    }
    case ArtistsView:
        if (selectedType == GroupRow && !history.empty())
            addArtist(history.back().first, append);
        else if (history.empty())
            addArtist(selectedText, append);
        else if (history.size() == 1)
            addAlbum(selectedText, history.front().first, append);
        break;
    case AlbumsView:
        addAlbum(selectedText, "", append);
        break;
    case GenresView:
        if (history.empty())
            addGenre(selectedText, "", append);
        else if (history.size() == 1)
            addGenre(history.front().first, selectedText, append);
        break;
    default:
        break;
    }
}

void Browser::addDirectory(const std::string& folder, bool append)
{
    if (conn == nullptr)
        return;
    if (!append)
        std::printf("%s\n", folder.c_str());
    addSongs(songDb->songsByPathPrefix(folder), append);
}

void Browser::addArtist(const std::string& artist, bool append)
{
    if (conn == nullptr)
        return;
    addSongs(songDb->songsByArtist(storedName(artist)), append);
}

void Browser::addAlbum(const std::string& album, const std::string& artist, bool append)
{
    if (conn == nullptr)
        return;
    addSongs(songDb->songsByAlbumArtist(storedName(album), storedName(artist)), append);
}

void Browser::addGenre(const std::string& genre, const std::string& album, bool append)
{
    if (conn == nullptr)
        return;
    addSongs(songDb->songsByGenreAlbum(storedName(genre), storedName(album)), append);
}

// The query ran before: a failing one leaves the user's queue as it was.
// Each refusal is passed over and the next song sent.
void Browser::addSongs(const Songs& songs, bool append)
{
    if (!append) {
        reqClear(conn);
        linkFinish(conn);
    }
    for (const auto& song : songs) {
        reqAdd(conn, song.second.c_str());
        linkFinish(conn);
    }
}

// --- drawing ---

std::string Browser::titleText() const
{
    if (items.size() == 1 && items[0].second == ParentRow)
        return caption("LANG_NO_SONGS");
    if (rowsAreTopMenu())
        return caption("LANG_BROWSE_MEDIA");
    switch (view) {
    case TopMenuView:
        return caption("LANG_BROWSE_MEDIA");
    case ArtistsView:
        return caption("LANG_BROWSE_ARTISTS");
    case AlbumsView:
        return caption("LANG_BROWSE_ALBUMS");
    case GenresView:
        return caption("LANG_BROWSE_GENRES");
    case FilesystemView:
        return path;
    default:
        return std::string();
    }
}

void Browser::drawNotice(SDL_Surface* picture)
{
    if (picture == nullptr || screen == nullptr)
        return;
    const SDL_Rect centre =
        makeRect((screen->w - picture->w) / 2, (screen->h - picture->h) / 2, picture->w, picture->h);
    clipTo(screen, centre);
    blitAt(picture, screen, centre);
}

void Browser::draw(bool force, int frameTime, bool covered)
{
    if (!inited)
        initAll();
    if (!force && !queuedShown && !appendedShown && !(redraw && !covered))
        return;
    if (rect != nullptr && screen != nullptr) {
        SDL_Rect area = *rect;
        clipTo(screen, area);
        if (bg != nullptr)
            SDL_BlitSurface(bg, &area, screen, &area);
    }
    if (drawIcons) {
        textPos.x = static_cast<Sint16>(iconRect.x + 12);
        blitAt(browseIcon, screen, iconRect);
    }
    SurfacePtr title = renderUtf8(font, titleText(), itemColor);
    blitAt(title.get(), screen, textPos);

    const int titleHeight = 2 * skip;
    textPos.y = static_cast<Sint16>(textPos.y + titleHeight);
    rowRect.y = static_cast<Sint16>(rowRect.y + titleHeight);
    iconRect.y = static_cast<Sint16>(iconRect.y + titleHeight);
    Scroller::draw(frameTime, drawIcons, -1, -1);

    if (noticeFrames == kNoticeDraws) {
        appendedShown = queuedShown = false;
        noticeFrames = 0;
    }
    if (mpdUpdating || dbBusySeen) {
        drawNotice(updatingImage);
    } else if (queuedShown) {
        drawNotice(queuedImage);
        ++noticeFrames;
    } else if (appendedShown) {
        drawNotice(appendedImage);
        ++noticeFrames;
    }
    redraw = false;
}
