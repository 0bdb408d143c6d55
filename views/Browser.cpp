/*
 * Turns navigation steps into rows for the scrolling list and draws them under a title, with
 * notices on top. ls() reads the chosen text and selectedType and calls the navigate method of the
 * current category, which moves the history stack and then calls a list builder; the builder
 * fetches names from the daemon or the song database and ends in setRows(). The history has to be
 * pushed or popped before the list is built, because it names the enclosing artist, genre or
 * folder. Colours, pictures and filter slots exist only after initAll(), which draw() runs on its
 * first call.
 */
#include "views/Browser.h"

#include <cstdlib>

#include "core/CommandCode.h"
#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/UiMode.h"
#include "mpdclient/MpdClient.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"
#include "views/SongDb.h"

namespace {

using Rows = std::vector<std::pair<std::string, int> >;

// How the song-database rebuild stores a missing album, artist or genre.
const char* const kStoredUnknown = "--Unknown--";
constexpr int kNoticeDraws = 10;  // draws a queued or appended notice stays

// The top-menu rows, in order, and the category each caption chooses.
struct Category {
    const char* captionKey;
    int view;
    int topMenuRow;
};
// rowsAreTopMenu() relies on this table having five entries with artists first and all songs last,
// so a change of order or length has to be made there too.
const Category kCategories[] = {
    {"LANG_ARTISTS", Browser::ArtistsView, 0},
    {"LANG_ALBUMS", Browser::AlbumsView, 1},
    {"LANG_GENRES", Browser::GenresView, 2},
    {"LANG_FILESYSTEM", Browser::FilesystemView, 3},
    {"LANG_ALL_SONGS", Browser::AllSongsView, 4},
};

// "Rock/Live/a.mp3" gives "a.mp3", and a text without a slash comes back whole. Null, or a text
// ending in a slash, gives an empty name, which listDirectory() leaves out.
std::string nameAfterLastSlash(const char* text)
{
    if (text == nullptr)
        return std::string();
    const std::string whole(text);
    const std::string::size_type slash = whole.rfind('/');
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

// SDL ignores a null surface, so this also serves pictures that failed to load. Clearing the
// pointer keeps a second call from freeing the same surface twice.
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
      noticeFrames(0),
      filterView(-1)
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

// Works on its own copy, so the stored filter keeps the "*" that the user typed and the filter row
// and keyboard show it again. "Jo*n" becomes "Jo%n".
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
    // Without a config the colours stay as they were, the skin name is empty and icons stay off.
    if (config != nullptr) {
        config->getItemAsColor("sk_main_itemColor", itemColor.r, itemColor.g, itemColor.b);
        config->getItemAsColor("sk_main_curItemColor", curItemColor.r, curItemColor.g, curItemColor.b);
        skin = config->getItem("skin");
        drawIcons = config->getItemAsNum("drawIcons") != 0;
    }
    // The updating notice comes from the skin alone, without a fallback.
    freePicture(updatingImage);
    updatingImage = loadPicture("skins/" + skin + "/updatingdb.png");
    if (updatingImage == nullptr)
        reportMissingPicture();
    auto load = [&](SDL_Surface*& target, const std::string& name) {
        freePicture(target);
        target = loadSkinPicture(skin, name);
    };
    load(browseIcon, "iconBrowse.png");
    load(queuedImage, "queued.png");
    load(appendedImage, "appended.png");
    load(folderIcon, "iconFolder.png");
    load(fileIcon, "iconFile.png");
    load(filterIcon, "iconFilter.png");

    // The base was given one row less than the constructor's numRows, and this takes off another:
    // 20 becomes 19 there and 18 here. The inited flag keeps it from being taken off again, and
    // the row lookup is made only after the final count is known.
    numRows = numRows - 1;
    makeRowLookup();
    ls("");
    // One empty text for each BrowserView value, so that a view can index its filter directly.
    // Until this has run, filterOf() finds the list too short and returns an empty text.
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
            printLine(std::string("updating db ") + (mpdUpdating ? "1" : "0"));
        }
    }
    // Acts only when the flag flips: a rebuild that is busy for many frames resets the view once
    // at its start and once at its end. It stands outside the status check, so it also works when
    // status is null.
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

// Saves the row being left before a builder replaces the rows, so the builders' callers find the
// new level at history.back() and its parent at history[size - 2]. The text comes from
// selectedText, not from the name given to ls().
void Browser::enterLevel()
{
    history.emplace_back(selectedText, cursor);
    top = cursor = 0;
}

// The history must not be empty, so callers check that first. The entry is popped last because it
// is read here; afterwards the history describes the list to be shown, and the caller builds that
// list.
void Browser::restoreLevel()
{
    cursor = history.back().second;
    selectedText = history.back().first;
    keepSelectionVisible();
    history.pop_back();
}

// Levels "Rock" and "Live" give "Rock/Live", without a slash at the end. An empty history gives
// "", the top folder.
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
    // The rows are tested instead of view because going back from a category's first level lists
    // the top menu but leaves view at that category. The size test comes first and guards the two
    // index reads.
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
    // The row type decides this, not the text "..". A caller that wants to go back has to set
    // selectedType to ParentRow first, as goBack() does.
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
    // view is left at FilesystemView here, which lets goBack() put the cursor on this category's
    // row; the other categories do the same.
    if (back && history.empty()) {
        listTopMenu();
    } else if (back) {
        // The level is popped before the path is joined, so going back from "Rock/Live" lists
        // "Rock".
        restoreLevel();
        listDirectory(historyPath());
    } else {
        printLine("inum " + std::to_string(cursor) + "   iname   " + name);
        enterLevel();
        listDirectory(historyPath());
    }
}

void Browser::navigateArtists(const std::string& name, bool back)
{
    // The levels are artists, albums, songs. Choosing the all-songs row under "Abba" pushes a
    // second entry, so history[size - 2] is "Abba"; an album chosen there finds its artist the
    // same way below.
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
    // The levels are genres, albums, songs. With a genre already entered, pushing the album makes
    // two entries, and history[size - 2] is the genre.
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
    // Does not touch songPaths, which keeps the paths of the last song list. Outside the folder
    // view those paths are therefore read only when the selected row is a SongRow.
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
        // The name is copied into rowName before the entity is freed. Entities that are neither a
        // folder nor a song leave it empty and get no row.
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

// The unknown row goes last and is added even when the query did not return it: "Abba", unknown,
// "Zappa" become filter row, "..", "Abba", "Zappa", unknown. Such a list has at least three rows,
// so titleText() never takes it for an empty one.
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
    printLine("here" + artist);
    Rows rows{{kParentText, ParentRow}};
    if (conn != nullptr) {
        reqList(conn, ListTableAlbum, artist.c_str());
        while (char* album = linkNextAlbum(conn)) {
            rows.emplace_back(*album != '\0' ? std::string(album) : caption("LANG_UNKNOWN"), CategoryRow);
            free(album);
        }
        linkFinish(conn);
    }
    // The all-songs row goes right below ".." when there are no albums or at least two; with
    // exactly one album (two rows) it is left out.
    if (rows.size() == 1 || rows.size() > 2)
        rows.emplace(rows.begin() + 1, caption("LANG_ALL_SONGS_ARTIST"), GroupRow);
    setRows(std::move(rows));
}

// The paths are moved out of the query's list and both lists reserved: the
// all-songs list of a large library is the program's largest.
void Browser::listSongs(Songs songs, bool skipUntitled, const std::string& untitledText)
{
    Rows rows{{kParentText, ParentRow}};
    rows.reserve(songs.size() + 1);
    std::vector<std::string> paths;
    paths.reserve(songs.size());
    for (auto& song : songs) {
        if (song.first.empty() && skipUntitled)
            continue;
        // A row and its path are added together, or both skipped, which keeps path i with row i +
        // 1. If the second of three songs is skipped, the third becomes row 2 with path index 1.
        rows.emplace_back(song.first.empty() ? untitledText : song.first, SongRow);
        paths.push_back(std::move(song.second));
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
    // The unknown artist becomes an empty condition, the same value that the albums category
    // passes when it has no artist.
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
        // The unknown album is held back and added once at the end, and only if the genre has one,
        // unlike in listFiltered().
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
    // Without a config the unknown caption is itself empty. The first test then keeps an empty
    // name, used as an empty condition, from turning into the stored unknown name.
    if (!name.empty() && name == caption("LANG_UNKNOWN"))
        return kStoredUnknown;
    return SongDb::escapeQuotes(name);
}

// GenresView gives row 2. TopMenuView is not in the table, so goBack() passes the present cursor
// as the fallback and it stays where it is.
int Browser::topMenuRowOf(int whichView, int otherwise)
{
    for (const Category& category : kCategories)
        if (category.view == whichView)
            return category.topMenuRow;
    return otherwise;
}

// --- drawing ---

std::string Browser::titleText() const
{
    // The order of the tests matters: a lone ".." row wins over any category title, and the top
    // menu rows are tested before view, which may still name the category just left.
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

bool Browser::draw(bool force, int frameTime, bool covered)
{
    if (!inited)
        initAll();
    // A covered view returns here with redraw still set, so the change is drawn once the cover is
    // gone. A queued or appended notice keeps the view drawing, which is what lets its count run
    // out.
    if (!force && !queuedShown && !appendedShown && !(redraw && !covered))
        return false;
    restoreBackground();
    if (drawIcons) {
        textPos.x = static_cast<Sint16>(iconRect.x + 12);
        blitAt(browseIcon, screen, iconRect);
    }
    SurfacePtr title = renderUtf8(font, titleText(), itemColor);
    blitAt(title.get(), screen, textPos);

    // The title uses textPos as it stands, so the shift comes after it. With a skip of 20 the
    // text, row and icon positions all move down by 40 to leave room for the title.
    const int titleHeight = 2 * skip;
    textPos.y = static_cast<Sint16>(textPos.y + titleHeight);
    rowRect.y = static_cast<Sint16>(rowRect.y + titleHeight);
    iconRect.y = static_cast<Sint16>(iconRect.y + titleHeight);
    Scroller::draw(frameTime, drawIcons, -1, -1);

    // Tested before the notice is drawn: ten draws show it and bring the count to 10, and the
    // eleventh clears both flags and paints the rows without it.
    if (noticeFrames == kNoticeDraws) {
        appendedShown = queuedShown = false;
        noticeFrames = 0;
    }
    // A database update takes precedence and does not advance the count, so a waiting notice still
    // gets its remaining draws afterwards. If both notices are set, the queued one shows.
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
    return true;
}
