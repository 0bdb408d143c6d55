/*
 * Drives the library browser by commands, touches and status updates, and checks its rows, cursor,
 * history, the request lines it sends and the lines it prints. BrowserFixture builds the browser
 * with its song database, keyboard and playlist view; the suites derived from it put that set on a
 * scripted daemon, on no daemon, or on a real one with a small tagged library. Artists, genres and
 * songs are listed from the database, folders and an artist's albums from the daemon, so a test
 * often has to prepare both sides. Most steps run a command and then a draw, as a frame does, and
 * the covered suite leaves the list undrawn. The last suite runs whole application frames and
 * compares screen pixels.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/AppTestRun.h"
#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/UiMode.h"
#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "support/MpdDaemon.h"
#include "ui/Keyboard.h"
#include "ui/Overlay.h"
#include "ui/Popup.h"
#include "ui/SurfaceDraw.h"
#include "support/UiTestFixture.h"
#include "views/Browser.h"
#include "views/Playlist.h"
#include "views/SongDb.h"
#include "views/SongDbTestDb.h"

using namespace uitest;

namespace {

// Touch positions below are worked out from this height. The list area is nine such rows high: two
// stand above the first row and seven hold rows, 36 + 2 * 20 + 7 * 20 = 216, which is the area's
// lower edge.
constexpr int kRowHeight = 20;
constexpr int kRows = 8;  // as main passes them: a page then shows seven rows

// The captions as the shipped language file has them; the artist's group
// row shares its text with the all-songs category on purpose.
const char* const kCaptions =
    "LANG_ARTISTS=Artists\nLANG_ALBUMS=Albums\nLANG_GENRES=Genres\nLANG_FILESYSTEM=Folders\n"
    "LANG_ALL_SONGS=All songs\nLANG_ARTIST_FILTER=Filter\nLANG_ALBUMS_FILTER=Filter\n"
    "LANG_GENRE_FILTER=Filter\nLANG_UNKNOWN=--Unknown--\nLANG_ALL_SONGS_ARTIST=All songs\n"
    "LANG_ALL_SONGS_GENRE=All songs\nLANG_BROWSE_MEDIA=Library\nLANG_BROWSE_ARTISTS=Browse artists\n"
    "LANG_BROWSE_ALBUMS=Browse albums\nLANG_BROWSE_GENRES=Browse genres\nLANG_NO_SONGS=No songs\n";

// The order counts as well as the texts: tests compare the whole list, and the one on leaving a
// first level expects the categories at rows 0 to 4.
const std::vector<std::string> kTopMenu = {"Artists", "Albums", "Genres", "Folders", "All songs"};

// Drops the row type, the second half of each item, so tests that care about it look at items
// directly. The texts are copied and stay as they were when a later command lists something else.
std::vector<std::string> rowTexts(const Browser& browser)
{
    std::vector<std::string> texts;
    for (const auto& item : browser.items)
        texts.push_back(item.first);
    return texts;
}

// A scratch run directory with the captions, a song database, the keyboard,
// the playlist view and the browser on one connection (or none).
class BrowserFixture : public UiTest {
protected:
    // The base class comes first, as the steps here and in build() use what it provides, such as
    // the screen and the relative paths of the run directory. The views are left to build(),
    // because the suites differ in connection and database.
    void SetUp() override
    {
        UiTest::SetUp();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before Config reads it in the next one.
        std::ofstream("settings.conf") << "skin=test\n" << kCaptions;
        config.reset(new Config("settings.conf"));
        // Covers y 36 to 215 of the 240 lines, which leaves a band above and one below. A touch at
        // y 230 is therefore outside the list.
        area = rect(0, 36, 320, 180);
        background = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(background, nullptr, 0);
    }

    // Takes things down against the order of build(): the browser holds plain pointers to the
    // playlist, the keyboard and the database, and the views hold the connection and the
    // background. Freeing one of those earlier would leave a view with a dangling pointer while it
    // is destroyed.
    void TearDown() override
    {
        browser.reset();
        playlist.reset();
        keyboard.reset();
        songDb.reset();
        // conn is null here in the suites that built without a daemon.
        linkClose(conn);
        conn = nullptr;
        SDL_FreeSurface(background);
        UiTest::TearDown();
    }

    // Takes over the connection, which TearDown closes, and accepts null for a browser without a
    // daemon. The database is named by its file, so a test can change the rows through its own
    // handle afterwards and the browser's next query sees them.
    void build(MpdConnection* connection, const std::string& dbFile)
    {
        conn = connection;
        // Port 0 will do, since this object serves the lists from the file. The suite that fills
        // its database from a daemon makes a second SongDb with the real port for that.
        songDb.reset(new SongDb("127.0.0.1", 0, 2, dbFile));
        keyboard.reset(new Keyboard(screen, config.get()));
        playlist.reset(new Playlist(conn, screen, background, nullptr, config.get(), &area, kRowHeight, kRows));
        browser.reset(new Browser(conn, screen, background, nullptr, &area, config.get(), kRowHeight, kRows,
                                  songDb.get(), keyboard.get(), playlist.get()));
        // One uncovered draw, so that tests start from a list that has been on the screen. The
        // case of a command before the first draw has a test with a browser of its own.
        browser->draw(true, 0, false);
    }

    // Puts the cursor on the row with that text and draws, which copies the
    // selection as a frame does.
    void point(const std::string& text)
    {
        // The first row with the text wins. Texts are compared without the row type, so a text
        // that occurs twice in a list would need the cursor set by hand.
        const std::vector<std::string> texts = rowTexts(*browser);
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == text) {
                browser->cursor = static_cast<int>(i);
                // The cursor was set directly, past the commands that would scroll, so the list
                // has to be moved here for a row beyond the first page.
                browser->keepSelectionVisible();
                browser->draw(true, 0, false);
                return;
            }
        }
        // Not fatal: the test goes on with the cursor where it was, and what follows acts on that
        // row. When several expectations fail, this message is the one to read first.
        ADD_FAILURE() << "no row " << text;
    }

    // One frame in small: the browser handles the command, then the list is drawn uncovered. The
    // return value is the browser's answer from before the draw, either a mode, a command for the
    // application such as KEYBOARD_SHOWN, or 0. The position matters to touch commands and can be
    // left out for the others.
    int command(int code, int x = 0, int y = 0)
    {
        const int xy[2] = {x, y};
        const int result = browser->processCommand(code, xy);
        browser->draw(true, 0, false);
        return result;
    }

    // What selecting does depends on the row: a category, artist or folder opens a level, the
    // filter row answers KEYBOARD_SHOWN, and a song is played at once with PlaylistMode as the
    // answer.
    int choose(const std::string& text)
    {
        point(text);
        return command(LIB_SELECT);
    }

    // Handed to the views by address, so it has to live as long as they do.
    SDL_Rect area;
    SDL_Surface* background = nullptr;
    // Owned by the fixture once build() has it; null means no daemon.
    MpdConnection* conn = nullptr;
    std::unique_ptr<SongDb> songDb;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Playlist> playlist;
    std::unique_ptr<Browser> browser;
};

// Stored values, as the rebuild writes them.
const std::vector<songdbtest::Row> kSongs = {
    {"rock/live/a.mp3", "Live One", "Alive", "Solo", "Rock"},
    {"rock/live/b.mp3", "--Unknown--", "Bare", "Solo", "Rock"},
    {"rock/lively/c.mp3", "Lively", "Chirp", "Other", "Pop"},
    {"pop/d.mp3", "Lively", "", "Other", "Pop"},
    {"pop/e.mp3", "Lively", "Echo", "Other", "Pop"},
    {"x/f.mp3", "--Unknown--", "Faint", "--Unknown--", "--Unknown--"},
    {"q/h.mp3", "Say 'Hi'", "Hello", "Solo", "Jazz"},
};

// The browser on a scripted daemon: exact request lines and faults.
class BrowserTest : public BrowserFixture {
protected:
    // The link is opened and checked before the browser gets it. Replies are keyed by the exact
    // request line, so a test can add its own or replace one of these later.
    void SetUp() override
    {
        BrowserFixture::SetUp();
        db.reset(new songdbtest::ScratchDb());
        db->insert(kSongs);
        MpdConnection* connection = linkOpen("127.0.0.1", fake.port(), 2.0f);
        ASSERT_EQ(ErrNone, connection->errorKind) << connection->errorText;
        build(connection, db->file);
        // Solo gets three albums, the first with an empty name, and Other gets one; the number
        // decides whether a group row is listed. The quotation marks in the third name differ on
        // purpose from the apostrophes in kSongs, so looking it up needs a conversion.
        fake.reply("list album artist \"Solo\"", "Album: \nAlbum: Live One\nAlbum: Say \"Hi\"\nOK\n");
        fake.reply("list album artist \"Other\"", "Album: Lively\nOK\n");
        // Besides two folders and a file, the answer has lines that must not become rows: the
        // modification time, the title and the playlist. The folder called Albums shares its name
        // with a category.
        fake.reply("lsinfo \"\"",
                   "directory: rock\nLast-Modified: 2024-01-01T00:00:00Z\ndirectory: Albums\n"
                   "file: top.mp3\nTitle: Top\nplaylist: list.m3u\nOK\n");
        // The second name extends the first, so a plain text prefix "rock/live" would also match
        // the songs in rock/lively.
        fake.reply("lsinfo \"rock\"", "directory: rock/live\ndirectory: rock/lively\nOK\n");
        fake.reply("lsinfo \"rock/live\"", "file: rock/live/a.mp3\nfile: rock/live/b.mp3\ndirectory: rock/live/c\nOK\n");
        fake.reply("lsinfo \"rock/live/c\"", "OK\n");
        fake.reply("lsinfo \"Albums\"", "OK\n");
        // Drops what opening the link and building the views may have sent, so that the first
        // sent() of a test holds just the test's own requests.
        fake.clearRequests();
    }

    // The database file goes after the base has released the SongDb that reads it.
    void TearDown() override
    {
        BrowserFixture::TearDown();
        db.reset();
    }

    // Returns the requests since the last call and forgets them, so each comparison covers one
    // stretch of the test. Called without using the result, it discards the traffic of the steps
    // before.
    std::vector<std::string> sent()
    {
        std::vector<std::string> lines = fake.requests();
        fake.clearRequests();
        return lines;
    }

    // A playlist cache of n songs with the song at `playing` current.
    void queueOf(int n, int playing)
    {
        // Fills the playlist view's cache directly and asks the daemon nothing. The browser works
        // out target positions from this cache, so the numbers here decide the moveid and play
        // lines. lastQueued is left as it is, which some tests rely on.
        playlist->songs.assign(n, PlaylistSong{"t", "a", "f"});
        playlist->nowPlaying = playing;
    }

    // Lives until the test object is destroyed, which is after TearDown, so it is still there when
    // the link is closed.
    FakeMpd fake;
    std::unique_ptr<songdbtest::ScratchDb> db;
};

// Goes down from artists to albums to songs and back up. Each level entered is remembered in the
// history, and going back uses that entry to find the row the cursor returns to. The first level
// of a category adds no entry, so the history is empty again at the artist list.
TEST_F(BrowserTest, ArtistLevelsAndBackPutTheCursorOnTheEnteredRow)
{
    EXPECT_EQ(kTopMenu, rowTexts(*browser));
    choose("Artists");
    EXPECT_EQ(Browser::ArtistsView, browser->view);
    // The unknown artist stands last although "-" sorts before the letters, so it is placed there
    // and not sorted in.
    EXPECT_EQ((std::vector<std::string>{"Filter: ", "..", "Other", "Solo", "--Unknown--"}), rowTexts(*browser));
    EXPECT_EQ(Browser::FilterRow, browser->items[0].second);

    // The daemon's empty album value is the unknown row; the group row is
    // the artist's, although its caption is the all-songs category's.
    choose("Solo");
    EXPECT_EQ((std::vector<std::string>{"..", "All songs", "--Unknown--", "Live One", "Say \"Hi\""}),
              rowTexts(*browser));
    EXPECT_EQ(Browser::GroupRow, browser->items[1].second);
    // One request for the two steps: the artist list came from the database and just the albums
    // were asked of the daemon.
    EXPECT_EQ(std::vector<std::string>{"list album artist \"Solo\""}, sent());

    choose("--Unknown--");
    EXPECT_EQ((std::vector<std::string>{"..", "Bare"}), rowTexts(*browser));
    EXPECT_EQ(std::vector<std::string>{"rock/live/b.mp3"}, browser->songPaths);
    choose("..");
    // Row 2 of "..", "All songs", "--Unknown--": the album that was entered, not the top of the
    // list.
    EXPECT_EQ(2, browser->cursor);
    choose("Say \"Hi\"");  // stored with apostrophes
    EXPECT_EQ((std::vector<std::string>{"..", "Hello"}), rowTexts(*browser));
    command(LIB_PREV_DIR);
    choose("All songs");
    // The row is told from the category of the same caption by its type, so the view stays with
    // the artists and the list holds the three songs of Solo, not the whole database.
    EXPECT_EQ(Browser::ArtistsView, browser->view);
    EXPECT_EQ((std::vector<std::string>{"..", "Alive", "Bare", "Hello"}), rowTexts(*browser));
    EXPECT_EQ((std::vector<std::string>{"rock/live/a.mp3", "rock/live/b.mp3", "q/h.mp3"}), browser->songPaths);

    choose("..");
    choose("..");
    // Two levels back, from the songs to the albums to the artists. The cursor is found again by
    // the artist's name.
    EXPECT_EQ("Solo", rowTexts(*browser)[browser->cursor]);
    EXPECT_TRUE(browser->history.empty());
    // ".." of the first level: the top menu, the cursor index unchanged.
    choose("..");
    EXPECT_EQ(kTopMenu, rowTexts(*browser));
    // ".." is row 1 of the artist list, below the filter row, and that index is kept. LIB_PREV_DIR
    // differs here: it puts the cursor on the category's row.
    EXPECT_EQ(1, browser->cursor);
    // The view still names the category while the rows are those of the top menu, so code that
    // looks at the view alone cannot tell the two apart. The title does change back.
    EXPECT_EQ(Browser::ArtistsView, browser->view);
    EXPECT_EQ("Library", browser->titleText());
}

// Covers the counts next to the three albums of Solo: with one album there is no group row, as it
// would list the same songs, and with none the group row is the one way to reach the songs.
TEST_F(BrowserTest, AlbumRowsOfTheDaemonDecideTheGroupRow)
{
    choose("Artists");
    choose("Other");  // one album: no group row
    EXPECT_EQ((std::vector<std::string>{"..", "Lively"}), rowTexts(*browser));
    choose("Lively");
    EXPECT_EQ((std::vector<std::string>{"..", "Chirp", "Echo"}), rowTexts(*browser));  // untitled left out
    command(LIB_PREV_DIR);
    command(LIB_PREV_DIR);
    choose("--Unknown--");  // the daemon knows no album of it
    EXPECT_EQ((std::vector<std::string>{"..", "All songs"}), rowTexts(*browser));
    choose("All songs");
    EXPECT_EQ((std::vector<std::string>{"..", "Faint"}), rowTexts(*browser));
}

TEST_F(BrowserTest, GoingBackScrollsTheEnteredRowIntoView)
{
    std::vector<songdbtest::Row> many;
    std::vector<std::string> names;
    // The leading zero makes text order equal number order; without it "Band 10" would come before
    // "Band 2" and the row worked out below would be wrong.
    for (int i = 0; i < 20; ++i)
        names.push_back("Band " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    // The c_str() pointers stay valid because names is complete before this loop starts and
    // outlives the insert.
    for (const std::string& name : names)
        many.push_back({"m.mp3", "A", "T", name.c_str(), "G"});
    db->insert(many);
    choose("Artists");
    choose("Band 15");
    // The filter row and ".." come first, then Band 00 at row 2, so Band 15 is at row 17. That is
    // past the first page of seven rows, so the list has to scroll to show it.
    const int entered = 2 + 15;
    command(LIB_PREV_DIR);
    EXPECT_EQ(entered, browser->cursor);
    EXPECT_LE(browser->top, entered);
    EXPECT_LE(entered, browser->top + browser->numRows);
}

// Here the albums come from the database and not from the daemon, and the unknown album follows
// the named ones, while an artist's list has it before them. There is no group row either.
TEST_F(BrowserTest, GenreLevelsListUnknownAlbumsLast)
{
    choose("Genres");
    EXPECT_EQ((std::vector<std::string>{"Filter: ", "..", "Jazz", "Pop", "Rock", "--Unknown--"}),
              rowTexts(*browser));
    choose("Rock");
    EXPECT_EQ((std::vector<std::string>{"..", "Live One", "--Unknown--"}), rowTexts(*browser));
    choose("--Unknown--");
    EXPECT_EQ((std::vector<std::string>{"..", "Bare"}), rowTexts(*browser));
    choose("..");
    choose("..");
    EXPECT_EQ("Rock", rowTexts(*browser)[browser->cursor]);
    choose("Pop");
    EXPECT_EQ((std::vector<std::string>{"..", "Lively"}), rowTexts(*browser));  // no unknown album here
    choose("Lively");
    EXPECT_EQ((std::vector<std::string>{"..", "Chirp", "Echo"}), rowTexts(*browser));
    // A path has the index of its row less one, for "..". The untitled pop/d.mp3 is missing from
    // both lists; dropping it from one alone would make Echo play the wrong file.
    EXPECT_EQ((std::vector<std::string>{"rock/lively/c.mp3", "pop/e.mp3"}), browser->songPaths);
}

// Selecting the filter row primes the keyboard with a return command and the current text. The
// confirmed text comes back with FILTER_TEXT_DONE, and the list is made again with it.
TEST_F(BrowserTest, FiltersGoThroughTheKeyboardAndKeepTheUnknownRowLast)
{
    // The asterisk a user types becomes the percent sign that SQL's LIKE uses for any run of
    // characters.
    EXPECT_EQ("beat%x%", Browser::wildcardsToSql("beat*x*"));
    choose("Genres");
    EXPECT_EQ(KEYBOARD_SHOWN, choose("Filter: "));
    EXPECT_EQ(FILTER_TEXT_DONE, keyboard->returnCommand);
    EXPECT_EQ("", keyboard->getText());

    // Stands for typing: setup() leaves the text in the keyboard, from where the browser reads it
    // when FILTER_TEXT_DONE arrives.
    keyboard->setup(FILTER_TEXT_DONE, "p*");
    // Moved off the first row so that the expected 0 further down shows a reset and not a cursor
    // that had been there all along.
    browser->cursor = 3;
    EXPECT_EQ(KEYBOARD_HIDDEN, command(FILTER_TEXT_DONE));
    // "p*" finds "Pop", so case does not matter. The unknown row is not subject to the filter and
    // stays even when nothing matches, as the next step shows.
    EXPECT_EQ((std::vector<std::string>{"Filter: p*", "..", "Pop", "--Unknown--"}), rowTexts(*browser));
    EXPECT_EQ(0, browser->cursor);

    keyboard->setup(FILTER_TEXT_DONE, "zzz*");
    command(FILTER_TEXT_DONE);
    EXPECT_EQ((std::vector<std::string>{"Filter: zzz*", "..", "--Unknown--"}), rowTexts(*browser));

    // The text goes to the view that primed the keyboard, also when the
    // view went to its top menu meanwhile.
    command(TOGGLE_VIEW);
    choose("Artists");
    EXPECT_EQ(KEYBOARD_SHOWN, choose("Filter: "));
    command(TOGGLE_VIEW);
    keyboard->setup(FILTER_TEXT_DONE, "S*");
    // The keyboard was primed from the artist list, which has been left since. The answer still
    // closes the keyboard, the top menu stays listed, and the text is kept for the artists.
    EXPECT_EQ(KEYBOARD_HIDDEN, command(FILTER_TEXT_DONE));
    EXPECT_EQ(kTopMenu, rowTexts(*browser));
    choose("Artists");
    EXPECT_EQ((std::vector<std::string>{"Filter: S*", "..", "Solo", "--Unknown--"}), rowTexts(*browser));
    // An empty text removes the filter of the artists, while the one of the genres is still "zzz*"
    // at the end.
    keyboard->setup(FILTER_TEXT_DONE, "");
    command(FILTER_TEXT_DONE);

    // Each category keeps its own filter.
    command(TOGGLE_VIEW);
    choose("Artists");
    EXPECT_EQ("Filter: ", rowTexts(*browser)[0]);
    command(TOGGLE_VIEW);
    choose("Genres");
    EXPECT_EQ("Filter: zzz*", rowTexts(*browser)[0]);
}

// Unlike the lists inside a category, this one shows a song without a title, under a fixed text.
// It sorts first because its title is empty.
TEST_F(BrowserTest, AllSongsShowUntitledSongsAndKeepPathsInStep)
{
    choose("All songs");
    const std::vector<std::string> rows = {"..", "FIXME filename", "Alive", "Bare", "Chirp", "Echo", "Faint", "Hello"};
    EXPECT_EQ(rows, rowTexts(*browser));
    EXPECT_EQ("", browser->titleText());
    // A copy, since the lists opened in between refill songPaths. Index 0 belongs to row 1, the
    // untitled song.
    const std::vector<std::string> paths = browser->songPaths;
    EXPECT_EQ("pop/d.mp3", paths[0]);
    command(LIB_PREV_DIR);
    choose("Albums");
    // This album leaves the untitled song out and puts two paths in songPaths. Opening all songs
    // afterwards has to replace them; anything left over would shift the paths against the rows.
    choose("Lively");
    command(LIB_PREV_DIR);
    command(LIB_PREV_DIR);
    choose("All songs");
    EXPECT_EQ(rows, rowTexts(*browser));
    EXPECT_EQ(paths, browser->songPaths);
}

// Folder rows show the last part of a path. The full path is put together from the folders in the
// history and the row's text, for the lsinfo requests, the adds and the title alike.
TEST_F(BrowserTest, FolderLevelsBuildPathsFromTheHistory)
{
    choose("Folders");
    EXPECT_EQ((std::vector<std::string>{"..", "rock", "Albums", "top.mp3"}), rowTexts(*browser));
    // The title is the folder's path, which is empty at the root. A folder without entries says so
    // instead, as seen for the folder Albums below.
    EXPECT_EQ("", browser->titleText());
    point("top.mp3");
    command(LIB_ADD_TO_PL);
    EXPECT_TRUE(browser->appendedShown);

    // A folder named like a category is a folder.
    choose("Albums");
    // A choice is read as a category at the top menu alone; inside the folders the same text is a
    // name below the current path.
    EXPECT_EQ(Browser::FilesystemView, browser->view);
    EXPECT_EQ(std::vector<std::string>{".."}, rowTexts(*browser));
    EXPECT_EQ("No songs", browser->titleText());
    choose("..");

    choose("rock");
    choose("live");
    EXPECT_EQ("rock/live", browser->titleText());
    EXPECT_EQ((std::vector<std::string>{"..", "a.mp3", "b.mp3", "c"}), rowTexts(*browser));
    // The type follows from the kind of line in the daemon's answer, "file:" here, and not from
    // the look of the name.
    EXPECT_EQ(Browser::SongRow, browser->items[2].second);
    point("b.mp3");
    command(LIB_ADD_TO_PL);
    command(LIB_PREV_DIR);
    EXPECT_EQ("live", rowTexts(*browser)[browser->cursor]);
    // The folder's songs, not those of rock/lively.
    command(LIB_ADD_TO_PL);
    // Going back asks the daemon again, hence the second lsinfo of the root and of rock. Adding a
    // folder sends no single request for it: its songs are looked up in the database and added one
    // at a time.
    EXPECT_EQ((std::vector<std::string>{"lsinfo \"\"", "add \"top.mp3\"", "lsinfo \"Albums\"", "lsinfo \"\"",
                                        "lsinfo \"rock\"", "lsinfo \"rock/live\"", "add \"rock/live/b.mp3\"",
                                        "lsinfo \"rock\"", "add \"rock/live/a.mp3\"", "add \"rock/live/b.mp3\""}),
              sent());

    choose("live");
    choose("c");
    // One entry for each of rock, live and c; the root has none.
    EXPECT_EQ(3u, browser->history.size());
    command(TOGGLE_VIEW);
    EXPECT_EQ(kTopMenu, rowTexts(*browser));
    // TOGGLE_VIEW resets the view as well as the rows, the cursor and the history, while going
    // back to the top menu leaves the view on the category.
    EXPECT_EQ(Browser::TopMenuView, browser->view);
    EXPECT_EQ(0, browser->cursor);
    EXPECT_TRUE(browser->history.empty());
}

TEST_F(BrowserTest, PrevDirOnAFirstLevelLandsOnTheCategoryRow)
{
    const struct {
        const char* category;
        int row;
    } cases[] = {{"Artists", 0}, {"Albums", 1}, {"Genres", 2}, {"Folders", 3}, {"All songs", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        command(TOGGLE_VIEW);
        choose(c.category);
        // Row 1 exists in each of these lists. Setting it gives the same starting point for all
        // five cases, so the row reached depends on the category alone.
        browser->cursor = 1;
        command(LIB_PREV_DIR);
        EXPECT_EQ(kTopMenu, rowTexts(*browser));
        EXPECT_EQ(c.row, browser->cursor);
        // At the top menu there is nothing to go back to, and a second step must change neither
        // the rows nor the cursor.
        command(LIB_PREV_DIR);
        EXPECT_EQ(c.row, browser->cursor);
        EXPECT_EQ(kTopMenu, rowTexts(*browser));
    }
}

// The lists may no longer be true once a database changes, so the browser drops its levels. Two
// signals do that: the daemon's update number in the polled status, and the last argument, for
// work on the song database.
TEST_F(BrowserTest, DatabaseUpdatesReturnToTheTopMenu)
{
    choose("Folders");
    choose("rock");
    choose("live");
    choose("c");
    MpdStatus status{};
    status.updatingDb = 3;
    status.song = 6;
    // The change bits tell which fields of the status to take over. With both set, one call has to
    // return to the top menu and also pick up the playing song.
    browser->updateStatus(UpdatingDbChanged | SongChanged, &status, false);
    EXPECT_EQ(kTopMenu, rowTexts(*browser));
    EXPECT_TRUE(browser->history.empty());
    EXPECT_EQ(0, browser->cursor);
    EXPECT_TRUE(browser->mpdUpdating);
    EXPECT_EQ(6, browser->nowPlaying);

    choose("Albums");
    // Without change bits the status may be null. What counts is the flag going from false to
    // true, which is remembered in dbBusySeen.
    browser->updateStatus(0, nullptr, true);
    EXPECT_EQ(kTopMenu, rowTexts(*browser));
    EXPECT_TRUE(browser->dbBusySeen);
    choose("Albums");
    browser->updateStatus(0, nullptr, true);  // no change: the list stays
    EXPECT_EQ("Filter: ", rowTexts(*browser)[0]);
}

// Play now is three steps: add the song and learn its id, move it behind the playing song, play
// that position. With the playing song at 1 the target is 2; the stale 4 would have given 5.
TEST_F(BrowserTest, PlayNowFollowsThePlaylistsPlayingSong)
{
    choose("All songs");
    // Songs before the playing one were removed: the polled position (4) is
    // stale, the playlist view's (1) is not.
    browser->nowPlaying = 4;
    queueOf(5, 1);
    fake.reply("addid \"pop/e.mp3\"", "Id: 7\nOK\n");
    point("Echo");
    EXPECT_EQ(PlaylistMode, command(LIB_SELECT));
    EXPECT_EQ((std::vector<std::string>{"addid \"pop/e.mp3\"", "moveid \"7\" \"2\"", "play \"2\""}), sent());

    // An empty queue: the new song is the first; it plays where it is.
    queueOf(0, 0);
    // The cursor is still on Echo. With no songs in the cache the new one lands at 0, so there is
    // no moveid.
    EXPECT_EQ(PlaylistMode, command(LIB_SELECT));
    EXPECT_EQ((std::vector<std::string>{"addid \"pop/e.mp3\"", "play \"0\""}), sent());

    // Not added: nothing moves, nothing plays, the view stays.
    queueOf(5, 1);
    fake.reply("addid \"rock/live/a.mp3\"", "ACK [50@0] {addid} No such directory\n");
    point("Alive");
    // Without an id from the daemon there is nothing to move or play, and answering PlaylistMode
    // would take the user away from the list for nothing.
    EXPECT_EQ(BrowserMode, command(LIB_SELECT));
    EXPECT_EQ(std::vector<std::string>{"addid \"rock/live/a.mp3\""}, sent());
}

// The first queued song goes behind the playing one, 1 + 1 = 2, and lastQueued remembers that
// position. The second goes behind the first, 2 + 1 = 3, so songs play in the order they were
// queued and not in reverse.
TEST_F(BrowserTest, QueuedSongsLineUpBehindThePlayingOne)
{
    choose("All songs");
    queueOf(5, 1);
    fake.reply("addid \"pop/e.mp3\"", "Id: 7\nOK\n");
    fake.reply("addid \"q/h.mp3\"", "Id: 8\nOK\n");
    point("Echo");
    EXPECT_EQ(BrowserMode, command(LIB_QUEUE));
    EXPECT_TRUE(browser->queuedShown);
    point("Hello");
    command(LIB_QUEUE);
    EXPECT_EQ((std::vector<std::string>{"addid \"pop/e.mp3\"", "moveid \"7\" \"2\"", "addid \"q/h.mp3\"",
                                        "moveid \"8\" \"3\""}),
              sent());
    EXPECT_EQ(3, playlist->lastQueued);

    // A queue mark the playing song has passed counts as none.
    queueOf(5, 4);
    command(LIB_QUEUE);
    EXPECT_EQ((std::vector<std::string>{"addid \"q/h.mp3\"", "moveid \"8\" \"5\""}), sent());
}

TEST_F(BrowserTest, AddCommandsOnTheirRows)
{
    choose("Artists");
    point("Other");
    EXPECT_EQ(PlaylistMode, command(LIB_ADD_AS_PL));
    // Songs of an artist are added in title order, and the untitled pop/d.mp3 comes first even
    // though the song lists leave it out.
    EXPECT_EQ((std::vector<std::string>{"clear", "add \"pop/d.mp3\"", "add \"rock/lively/c.mp3\"",
                                        "add \"pop/e.mp3\""}),
              sent());
    point("..");
    command(LIB_ADD_TO_PL);
    EXPECT_TRUE(browser->appendedShown);
    point("Filter: ");
    // A replace on a row that stands for no songs must not send "clear" either, or the queue would
    // be emptied with nothing to put in it.
    EXPECT_EQ(BrowserMode, command(LIB_ADD_AS_PL));
    EXPECT_TRUE(sent().empty());

    // An album of the artist, looked up as the database stores it.
    choose("Solo");
    point("Say \"Hi\"");
    command(LIB_ADD_TO_PL);
    // The unknown album is looked up together with its artist: Solo's Bare is added, but not
    // Faint, whose album is unknown too.
    point("--Unknown--");
    command(LIB_ADD_TO_PL);
    EXPECT_EQ((std::vector<std::string>{"list album artist \"Solo\"", "add \"q/h.mp3\"", "add \"rock/live/b.mp3\""}),
              sent());
    choose("--Unknown--");
    point("Bare");
    // Replacing works on groups. On a single song the command does nothing and the queue stays.
    EXPECT_EQ(BrowserMode, command(LIB_ADD_AS_PL));
    EXPECT_TRUE(sent().empty());

    // The top menu reached by going back still names the category: its
    // captions are not artists, and the queue stays.
    command(LIB_PREV_DIR);
    command(LIB_PREV_DIR);
    command(LIB_PREV_DIR);
    // Fatal on purpose: the checks after it mean nothing unless the rows are the captions of the
    // top menu.
    ASSERT_EQ(kTopMenu, rowTexts(*browser));
    EXPECT_EQ(std::vector<std::string>{"list album artist \"Solo\""}, sent());  // the album list again
    command(LIB_ADD_AS_PL);
    command(LIB_ADD_TO_PL);
    EXPECT_TRUE(sent().empty());

    command(TOGGLE_VIEW);
    choose("Genres");
    point("Pop");
    command(LIB_ADD_TO_PL);
    // For a genre the songs come in the order of the rows in kSongs, not by title as for an
    // artist, where the untitled song would be first.
    EXPECT_EQ((std::vector<std::string>{"add \"rock/lively/c.mp3\"", "add \"pop/d.mp3\"", "add \"pop/e.mp3\""}),
              sent());
}

// While the overlay or the keyboard covers the list the frame does not draw
// it; the commands act on the row the cursor stands on all the same, also
// after a level change or a relist that no draw followed.
class BrowserCoveredTest : public BrowserTest {
protected:
    // A command in a frame that does not draw the list.
    int covered(int code)
    {
        const int xy[2] = {0, 0};
        const int result = browser->processCommand(code, xy);
        // The last argument says that something covers the list. With no forced draw either, the
        // selection is not copied as it is in command(), which is the situation this suite is
        // about.
        browser->draw(false, 0, true);
        return result;
    }
};

// Two steps down from Other, at row 2, lead to the unknown artist at row 4. A command that used
// the selection of the last draw would add the songs of Other.
TEST_F(BrowserCoveredTest, CommandsActOnTheCursorRowAfterMoves)
{
    choose("Artists");
    point("Other");
    covered(DOWN);
    covered(DOWN);
    ASSERT_EQ("--Unknown--", rowTexts(*browser)[browser->cursor]);
    covered(LIB_ADD_TO_PL);
    EXPECT_EQ(std::vector<std::string>{"add \"x/f.mp3\""}, sent());
    covered(UP);
    covered(LIB_SELECT);
    EXPECT_EQ(std::vector<std::string>{"list album artist \"Solo\""}, sent());
    // Opening the albums has put the cursor on the first row, again without a draw.
    EXPECT_EQ("..", rowTexts(*browser)[browser->cursor]);
}

TEST_F(BrowserCoveredTest, CommandsActOnTheCursorRowAfterALevelChange)
{
    choose("Artists");
    point("Solo");
    covered(LIB_SELECT);
    // Discards the request for the album list, so the check that follows sees what the replace
    // sends and nothing else.
    sent();
    // Entered: the cursor is on "..", which adds nothing and keeps the queue.
    EXPECT_EQ(BrowserMode, covered(LIB_ADD_AS_PL));
    EXPECT_TRUE(sent().empty());
    // Back: the cursor is on the artist again, whose songs are added.
    covered(LIB_PREV_DIR);
    ASSERT_EQ("Solo", rowTexts(*browser)[browser->cursor]);
    browser->appendedShown = false;
    covered(LIB_ADD_TO_PL);
    EXPECT_EQ((std::vector<std::string>{"add \"rock/live/a.mp3\"", "add \"rock/live/b.mp3\"", "add \"q/h.mp3\""}),
              sent());
    // A database update lists the top menu: its first row is chosen.
    MpdStatus status{};
    status.updatingDb = 1;
    browser->updateStatus(UpdatingDbChanged, &status, false);
    // The cursor is on row 0 after the update, and selecting has to read that row afresh. The
    // selection of the last draw was an artist's name, which the top menu does not have.
    covered(LIB_SELECT);
    EXPECT_EQ(Browser::ArtistsView, browser->view);
    EXPECT_EQ("Filter: ", rowTexts(*browser)[0]);
}

// A group whose query finds no song sends nothing, not even the clear of a
// replace: a folder the daemon found after the last rebuild, and an album
// the daemon lists under a song's second artist, whose songs the database
// keeps under the first. One line says so; no notice, and the view stays.
TEST_F(BrowserTest, AGroupWithoutSongsInTheDatabaseSendsNothing)
{
    // Duo has one album in the database but two in the daemon's answer. Songs of Lively exist
    // under Other, so the query for Duo and Lively has to fail on the artist.
    db->insert({{"duo/g.mp3", "Pairs", "Gee", "Duo", "Pop"}});
    fake.reply("list album artist \"Duo\"", "Album: Pairs\nAlbum: Lively\nOK\n");
    const struct {
        const char* name;
        std::vector<const char*> path;  // rows chosen from the top menu
        const char* row;
        const char* printed;
    } groups[] = {
        {"a folder", {"Folders"}, "Albums", "no songs of Albums in the song database"},
        {"an album of a second artist", {"Artists", "Duo"}, "Lively", "no songs of Lively in the song database"},
    };
    queueOf(3, 0);
    // A mark inside the queue. A replace that goes through sets it to -1, so finding 1 afterwards
    // shows that the command stopped before touching the queue.
    playlist->lastQueued = 1;
    for (const auto& group : groups) {
        for (int code : {LIB_ADD_TO_PL, LIB_ADD_AS_PL}) {
            SCOPED_TRACE(std::string(group.name) + " " + std::to_string(code));
            command(TOGGLE_VIEW);
            for (const char* row : group.path)
                choose(row);
            point(group.row);
            const std::vector<std::string> rows = rowTexts(*browser);
            // Opening the lists talked to the daemon; that traffic is dropped here, and the output
            // is captured from the next line on, so both checks cover the one command.
            sent();
            testing::internal::CaptureStdout();
            EXPECT_EQ(BrowserMode, command(code));
            std::vector<std::string> printed = linesStarting(testing::internal::GetCapturedStdout(), "");
            // rfind with position 0 compares at the start of the line alone, which makes it a test
            // for a prefix. remove_if moves the kept lines to the front and erase cuts off the
            // rest.
            printed.erase(std::remove_if(printed.begin(), printed.end(),
                                         [](const std::string& line) { return line.rfind("stmt ", 0) == 0; }),
                          printed.end());  // the database's own trace
            EXPECT_EQ(std::vector<std::string>{group.printed}, printed);
            EXPECT_TRUE(sent().empty());
            EXPECT_FALSE(browser->appendedShown);
            EXPECT_EQ(rows, rowTexts(*browser));
            EXPECT_EQ(group.row, rowTexts(*browser)[browser->cursor]);
            EXPECT_EQ(1, playlist->lastQueued);
        }
    }
}

// A failing query prints its error; the view stays where it was, with its
// rows, and nothing is sent.
TEST_F(BrowserTest, AFailingQueryLeavesTheViewAndTheQueue)
{
    choose("Albums");
    point("Lively");
    const std::vector<std::string> rows = rowTexts(*browser);
    // The table goes away beneath a browser that has its list on the screen, so the next query
    // fails whichever command makes it.
    db->exec("drop table songs");
    testing::internal::CaptureStdout();
    // 0 means no change of mode. BrowserMode would be the answer of a command that was carried out
    // or had nothing to do.
    EXPECT_EQ(0, command(LIB_ADD_AS_PL));
    EXPECT_EQ(0, command(LIB_SELECT));
    EXPECT_EQ(0, command(LIB_ADD_TO_PL));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(rows, rowTexts(*browser));
    EXPECT_EQ(Browser::AlbumsView, browser->view);
    // The level must be remembered after its query has worked and not before. An entry left by a
    // failed one would send a later step back to the wrong place.
    EXPECT_TRUE(browser->history.empty());
    EXPECT_EQ("Lively", browser->selectedText);
    // Searched for and not compared, as the database's trace may be in the output as well.
    EXPECT_NE(std::string::npos, printed.find("sql error: no such table: songs\n")) << printed;

    // A filter confirmed on a failing list still closes the keyboard.
    keyboard->setup(FILTER_TEXT_DONE, "L*");
    EXPECT_EQ(KEYBOARD_HIDDEN, command(FILTER_TEXT_DONE));
    EXPECT_EQ(rows, rowTexts(*browser));
}

// A refusal names its error number and, in braces, the command it answers, so the same full queue
// needs one text for add and one for addid. The number 51 stands for a full queue here and 50 for
// a song that is not found.
const char* const kQueueFull = "ACK [51@0] {add} Playlist is too large\n";
const char* const kAddIdQueueFull = "ACK [51@0] {addid} Playlist is too large\n";
const char* const kNoSuchSong = "ACK [50@0] {add} No such directory\n";
// The three songs of Other in the order a group add sends them: no title, Chirp, Echo.
const char* const kOtherD = "add \"pop/d.mp3\"";
const char* const kOtherC = "add \"rock/lively/c.mp3\"";
const char* const kOtherE = "add \"pop/e.mp3\"";

// One refused command: refusedLine is the request that gets the answer, lines is the whole traffic
// expected of the command, and printed is the one message.
struct RefusedAddCase {
    const char* name;
    const char* category;  // the list to open, then the row and the command
    const char* row;
    int code;
    const char* refusedLine;
    const char* answer;
    std::vector<std::string> lines;
    const char* printed;
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
// of the struct. Failures then show the name and not the bytes of the struct.
void PrintTo(const RefusedAddCase& c, std::ostream* out)
{
    *out << c.name;
}

// The parameter comes in through a second base class, so BrowserTest itself stays usable for tests
// without parameters.
class BrowserRefusedAdd : public BrowserTest, public ::testing::WithParamInterface<RefusedAddCase> {};

// A refused add or addid is printed once for the command, and the notices
// show only what the daemon took. A full queue ends a group's adds (every
// later song would be refused too); any other refusal passes over that one
// song.
TEST_P(BrowserRefusedAdd, IsPrintedOnceAndShowsNoNotice)
{
    const RefusedAddCase& c = GetParam();
    queueOf(5, 1);
    choose(c.category);
    point(c.row);
    // Replaces the daemon's answer for this one line; other adds are still taken.
    fake.reply(c.refusedLine, c.answer);
    sent();
    testing::internal::CaptureStdout();
    command(c.code);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.lines, sent());
    EXPECT_EQ(std::vector<std::string>{c.printed}, linesStarting(printed, "unable to ")) << printed;
    // This holds for a group that got in partly as well: with pop/d.mp3 missing, the other two
    // songs are added and still no notice shows.
    EXPECT_FALSE(browser->appendedShown);
    EXPECT_FALSE(browser->queuedShown);

    // Taken: the notice of an add, and nothing printed.
    command(TOGGLE_VIEW);
    // The second half uses a song that is not refused, to show that the error of the first command
    // does not stay behind on the connection or in the browser.
    choose("All songs");
    point("Hello");
    testing::internal::CaptureStdout();
    command(LIB_ADD_TO_PL);
    EXPECT_TRUE(linesStarting(testing::internal::GetCapturedStdout(), "unable to ").empty());
    EXPECT_TRUE(browser->appendedShown);
}

// In the first case pop/d.mp3 is taken, rock/lively/c.mp3 meets the full queue, and the third song
// is not sent. In the second the missing first song is passed over and the other two follow. A
// replace has already sent its "clear" when the first add is refused. For a single song no moveid
// or play follows.
INSTANTIATE_TEST_SUITE_P(Refusals, BrowserRefusedAdd,
    ::testing::Values(
        RefusedAddCase{"group add at the limit", "Artists", "Other", LIB_ADD_TO_PL, kOtherC, kQueueFull,
                       {kOtherD, kOtherC}, "unable to add rock/lively/c.mp3: ACK [51@0] {add} Playlist is too large"},
        RefusedAddCase{"group add of a missing song", "Artists", "Other", LIB_ADD_TO_PL, kOtherD, kNoSuchSong,
                       {kOtherD, kOtherC, kOtherE}, "unable to add pop/d.mp3: ACK [50@0] {add} No such directory"},
        RefusedAddCase{"replace at the limit", "Artists", "Other", LIB_ADD_AS_PL, kOtherD, kQueueFull,
                       {"clear", kOtherD}, "unable to add pop/d.mp3: ACK [51@0] {add} Playlist is too large"},
        RefusedAddCase{"song add", "All songs", "Echo", LIB_ADD_TO_PL, kOtherE, kQueueFull, {kOtherE},
                       "unable to add pop/e.mp3: ACK [51@0] {add} Playlist is too large"},
        RefusedAddCase{"queue next", "All songs", "Echo", LIB_QUEUE, "addid \"pop/e.mp3\"", kAddIdQueueFull,
                       {"addid \"pop/e.mp3\""}, "unable to add pop/e.mp3: ACK [51@0] {addid} Playlist is too large"},
        RefusedAddCase{"play now", "All songs", "Echo", LIB_SELECT, "addid \"pop/e.mp3\"", kAddIdQueueFull,
                       {"addid \"pop/e.mp3\""}, "unable to add pop/e.mp3: ACK [51@0] {addid} Playlist is too large"}));

// Replacing the queue forgets the queued block, which pointed into the
// queue that is gone; appending keeps it.
TEST_F(BrowserTest, ReplacingTheQueueForgetsTheQueuedBlock)
{
    choose("Artists");
    point("Other");
    queueOf(12, 0);
    playlist->lastQueued = 3;
    command(LIB_ADD_TO_PL);
    EXPECT_EQ(3, playlist->lastQueued);
    command(LIB_ADD_AS_PL);
    // -1 stands for no queued block, so the next queued song is placed behind the playing one.
    EXPECT_EQ(-1, playlist->lastQueued);
}

// The command toggles by the last polled state: playing sends pause 1, paused sends pause 0, and
// stopped sends nothing. The browser notes the new state at once, so a second press before the
// next poll would toggle back and not repeat the first.
TEST_F(BrowserTest, PlayPauseFollowsThePolledState)
{
    MpdStatus status{};
    const struct {
        int state;
        std::vector<std::string> lines;
        int after;
    } cases[] = {{PlayStatePlay, {"pause \"1\""}, PlayStatePause},
                 {PlayStatePause, {"pause \"0\""}, PlayStatePlay},
                 {PlayStateStop, {}, PlayStateStop}};
    for (const auto& c : cases) {
        status.state = c.state;
        // Without the StateChanged bit there would be no reason for the browser to take over the
        // new state.
        browser->updateStatus(StateChanged, &status, false);
        EXPECT_EQ(BrowserMode, command(LIB_PLAY_PAUSE));
        EXPECT_EQ(c.lines, sent());
        EXPECT_EQ(c.after, browser->playerState);
    }
}

TEST_F(BrowserTest, TouchPicksRowsPagesAndOpensThePopup)
{
    // Rows start two row heights below the list's top (y 36 + 40).
    const int firstRowY = 76 + 5;
    // The cases run on one browser and build on each other: the tap on the third row opens the
    // genres that the later ones work on. Moving or removing one changes the start of those behind
    // it.
    const struct {
        const char* name;
        int code;
        int x, y;
        int result;
        std::vector<std::string> rows;
        int cursor;
    } cases[] = {
        {"hold on the top menu", TOUCH_HOLD, 10, firstRowY, 0, kTopMenu, 0},
        {"tap below the last row", TOUCH_TAP, 10, firstRowY + 6 * kRowHeight, 0, kTopMenu, 0},
        {"tap outside the list", TOUCH_TAP, 10, 230, 0, kTopMenu, 0},
        {"tap on the third row", TOUCH_TAP, 10, firstRowY + 2 * kRowHeight, 0,
         {"Filter: ", "..", "Jazz", "Pop", "Rock", "--Unknown--"}, 0},
        {"hold on a genre", TOUCH_HOLD, 10, firstRowY + 3 * kRowHeight, SHOW_CONTEXT_POPUP,
         {"Filter: ", "..", "Jazz", "Pop", "Rock", "--Unknown--"}, 3},
        {"page down in the strip", TOUCH_TAP, 300, 210, 0, {"Filter: ", "..", "Jazz", "Pop", "Rock", "--Unknown--"}, 5},
        {"middle of the strip", TOUCH_TAP, 300, 120, 0, {"Filter: ", "..", "Jazz", "Pop", "Rock", "--Unknown--"}, 5},
        {"page up in the strip", TOUCH_TAP, 300, 40, 0, {"Filter: ", "..", "Jazz", "Pop", "Rock", "--Unknown--"}, 0},
        {"tap on the title", TOUCH_TAP, 10, 40, KEYBOARD_SHOWN,
         {"Filter: ", "..", "Jazz", "Pop", "Rock", "--Unknown--"}, 0},
    };
    // x 300 lies in the strip at the right edge, where the height picks the action: near the
    // bottom pages down, the middle does nothing, near the top pages up. The genre list has six
    // rows, so a page down from row 3 ends at the last, row 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, command(c.code, c.x, c.y));
        EXPECT_EQ(c.rows, rowTexts(*browser));
        EXPECT_EQ(c.cursor, browser->cursor);
    }
}

TEST_F(BrowserTest, ATouchBeforeTheFirstDrawFindsItsRow)
{
    // A second browser on the fixture's parts that is not drawn. It is local to the test, so it is
    // gone before TearDown frees what it points to.
    Browser fresh(conn, screen, background, nullptr, &area, config.get(), kRowHeight, kRows, songDb.get(),
                  keyboard.get(), playlist.get());
    // One row below the first, 5 pixels inside it: y 101 is the second row, Albums. The browser
    // has to know where its rows are without having drawn them.
    const int xy[2] = {10, 76 + 5 + kRowHeight};
    EXPECT_EQ(0, fresh.processCommand(TOUCH_TAP, xy));
    EXPECT_EQ(Browser::AlbumsView, fresh.view);
    EXPECT_EQ("Filter: ", fresh.items[0].first);
}

TEST_F(BrowserTest, NoticesShowForTenDrawsAfterTheUpdatingPicture)
{
    // One colour for each picture, so a single pixel in the middle of the screen tells which one
    // was drawn.
    const Rgb queued{200, 0, 0}, appended{0, 200, 0}, updating{0, 0, 200};
    writePicture("skins/test/queued.png", 40, 20, queued);
    writePicture("skins/test/appended.png", 40, 20, appended);
    writePicture("skins/test/updatingdb.png", 40, 20, updating);
    // The fixture's browser was built before these files were written, so the test makes a new
    // one.
    Browser fresh(conn, screen, background, nullptr, &area, config.get(), kRowHeight, kRows, songDb.get(),
                  keyboard.get(), playlist.get());
    fresh.draw(false, 0, false);

    fresh.queuedShown = true;
    fresh.mpdUpdating = true;
    fresh.draw(false, 0, true);  // a notice draws even while covered
    EXPECT_EQ(updating, pixelAt(screen, 160, 120));
    // The updating picture covers the notice and does not use up its draws. If the count ran
    // meanwhile, the notice could be over before anyone saw it.
    EXPECT_EQ(0, fresh.noticeFrames);
    fresh.mpdUpdating = false;
    for (int i = 0; i < 10; ++i) {
        fresh.draw(false, 0, true);
        EXPECT_EQ(queued, pixelAt(screen, 160, 120)) << "draw " << i;
    }
    // The eleventh draw: the list is back without the notice, and the flag has been cleared by the
    // browser itself.
    fresh.draw(false, 0, false);
    EXPECT_EQ(kBlack, pixelAt(screen, 160, 120));
    EXPECT_FALSE(fresh.queuedShown);

    fresh.appendedShown = true;
    fresh.draw(false, 0, true);
    EXPECT_EQ(appended, pixelAt(screen, 160, 120));
    // Changed but covered, and no notice: no draw.
    fresh.appendedShown = false;
    // A draw may have left a clip rectangle, and then the white fill would cover just that part.
    // White is used as a marker: any draw of the list would change it.
    SDL_SetClipRect(screen, nullptr);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    fresh.redraw = true;
    fresh.draw(false, 0, true);
    EXPECT_EQ((Rgb{255, 255, 255}), pixelAt(screen, 160, 120));
}

TEST_F(BrowserTest, TitlesFollowTheCategory)
{
    EXPECT_EQ("Library", browser->titleText());
    const struct {
        const char* category;
        const char* title;
    } cases[] = {{"Artists", "Browse artists"}, {"Albums", "Browse albums"}, {"Genres", "Browse genres"}};
    for (const auto& c : cases) {
        command(TOGGLE_VIEW);
        choose(c.category);
        EXPECT_EQ(c.title, browser->titleText());
    }
}

// A "songdb" that is an empty file (SQLite makes one when it is missing)
// gets its table at open, so the first lists are empty instead of failing.
TEST_F(BrowserFixture, AnEmptySongDatabaseFileListsNothing)
{
    // Made without a table. As a local object it is destroyed at the end of the test body, before
    // TearDown, which is why the browser and the SongDb are released by hand below.
    songdbtest::ScratchDb empty(false);
    build(nullptr, empty.file);
    for (const char* category : {"Artists", "Albums", "Genres", "All songs"}) {
        EXPECT_NO_THROW(choose(category)) << category;
        EXPECT_NE(rowTexts(*browser), kTopMenu) << category; // the list opened
        command(LIB_PREV_DIR);
    }
    browser.reset(); // before the database goes
    songDb.reset();
}

// Without a daemon connection the browser sends nothing.
class BrowserWithoutDaemonTest : public BrowserFixture {
protected:
    // The rows are the same as on the scripted daemon, so differences in the lists come from the
    // lack of a connection.
    void SetUp() override
    {
        BrowserFixture::SetUp();
        db.reset(new songdbtest::ScratchDb());
        db->insert(kSongs);
        build(nullptr, db->file);
    }
    void TearDown() override
    {
        BrowserFixture::TearDown();
        db.reset();
    }
    std::unique_ptr<songdbtest::ScratchDb> db;
};

TEST_F(BrowserWithoutDaemonTest, DaemonListsAreEmptyAndCommandsSendNothing)
{
    choose("Folders");
    // Folders exist on the daemon's side alone, so ".." is all there is.
    EXPECT_EQ(std::vector<std::string>{".."}, rowTexts(*browser));
    command(TOGGLE_VIEW);
    choose("Artists");
    choose("Solo");
    // Artists still come from the database, but their albums are asked of the daemon. An empty
    // answer leaves the group row, and through it the songs can still be listed.
    EXPECT_EQ((std::vector<std::string>{"..", "All songs"}), rowTexts(*browser));
    point("All songs");
    command(LIB_ADD_AS_PL);
    choose("All songs");
    point("Alive");
    // The answer is BrowserMode and not PlaylistMode, as nothing could be added or played.
    EXPECT_EQ(BrowserMode, command(LIB_SELECT));
    command(LIB_QUEUE);
    command(LIB_ADD_TO_PL);
    command(LIB_PLAY_PAUSE);
    EXPECT_FALSE(browser->queuedShown);
}

// A "songdb" that is no database: the first list prints why and the top
// menu stays.
TEST_F(BrowserFixture, ASongDbThatIsNoDatabaseKeepsTheTopMenu)
{
    std::ofstream("songdb") << "not a database, just some text that SQLite cannot read at all\n";
    build(nullptr, "songdb");
    testing::internal::CaptureStdout();
    // The answer is 0 and the view stays at TopMenuView, so it is not switched to the artists
    // before their query has worked.
    EXPECT_EQ(0, choose("Artists"));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Browser::TopMenuView, browser->view);
    EXPECT_EQ(kTopMenu, rowTexts(*browser));
    EXPECT_NE(std::string::npos, printed.find("sql error: ")) << printed;
}

TEST_F(BrowserWithoutDaemonTest, AConnectionThatFailedListsNothingAndSendsNothing)
{
    int port = 0;
    {
        // The inner block ends the listener, but its port number is kept. Connecting to it is then
        // refused by the system, so the test does not have to wait for a timeout.
        FakeMpd closed;  // a port that nothing listens on once it is gone
        port = closed.port();
    }
    MpdConnection* failed = linkOpen("127.0.0.1", port, 0.5f);
    // linkOpen returns an object even when it fails, with the error noted inside. The browser
    // therefore has to check the state of the link and not just its pointer.
    ASSERT_NE(ErrNone, failed->errorKind);
    Browser lost(failed, screen, background, nullptr, &area, config.get(), kRowHeight, kRows, songDb.get(),
                 keyboard.get(), playlist.get());
    // An empty name lists the top menu; the calls after it go through ls() directly, without
    // commands or draws.
    lost.ls("");
    lost.ls("Folders");
    EXPECT_EQ(std::vector<std::string>{".."}, rowTexts(lost));
    lost.ls("");
    lost.ls("Artists");
    lost.cursor = 2;
    // Nothing is drawn in this test, so the selection that a draw would copy is set by hand.
    lost.selectedText = "Solo";
    lost.selectedType = Browser::CategoryRow;
    lost.addSelection(false);
    lost.ls("Solo");
    EXPECT_EQ((std::vector<std::string>{"..", "All songs"}), rowTexts(lost));
    // This connection was not passed to build(), so TearDown does not know it and the test has to
    // close it.
    linkClose(failed);
}

// --- against the real daemon ---

// A library of its own: a song folder with a sibling whose name extends it,
// an artist with an untagged album and one whose name begins with "(".
struct TaggedFile {
    // Relative to the library's root; folders on the way are created when the library is made.
    const char* path;
    const char* artist;
    const char* album;  // null: untagged
    const char* title;
    const char* genre;
};
// The titles differ, so lists ordered by title have one possible order. The file at the root is an
// album track of Solo outside the rock folder, which tells a folder's songs from an artist's.
const TaggedFile kLibrary[] = {
    {"rock/live/01 Alive.flac", "Solo", "Live One", "Alive", "Rock"},
    {"rock/live/02 Bare.flac", "Solo", nullptr, "Bare", "Rock"},
    {"rock/lively/01 Chirp.flac", "Other", "Lively", "Chirp", "Pop"},
    {"pop/01 Echo.flac", "Other", "Lively", "Echo", "Pop"},
    {"(Paren) Band/01 Round.flac", "(Paren) Band", "Brackets", "Round", "Pop"},
    {"top.flac", "Solo", "Live One", "Zed", "Rock"},
};

// Wraps the text in single quotes, in which the shell leaves every other character alone. A single
// quote inside ends the quoted part, adds an escaped one and starts again: it's becomes 'it'\''s'.
// The paths need this for their blanks and brackets.
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Makes a new directory with a tagged copy of one untagged file for each entry. The caller owns
// the directory and has to remove it. A failing tag command throws, as tests on a half-tagged
// library would fail in confusing ways.
std::string makeBrowserLibrary()
{
    // An array and not a pointer to a literal, because mkdtemp writes the name it picked over the
    // X characters.
    char pattern[] = "/tmp/tarvu-browser-lib-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string source = MpdDaemon::testLibraryDir() + "/untagged.flac";
    for (const TaggedFile& file : kLibrary) {
        const std::filesystem::path target = dir + "/" + file.path;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(source, target);
        std::string command = "metaflac --remove-all-tags --set-tag=" + shellQuoted(std::string("ARTIST=") + file.artist) +
                              " --set-tag=" + shellQuoted(std::string("TITLE=") + file.title) +
                              " --set-tag=" + shellQuoted(std::string("GENRE=") + file.genre);
        // Left out altogether and not set to an empty value, so the file really has no album tag.
        if (file.album != nullptr)
            command += " --set-tag=" + shellQuoted(std::string("ALBUM=") + file.album);
        command += " " + shellQuoted(target.string());
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("metaflac failed: " + command);
    }
    return dir;
}

class BrowserDaemonTest : public BrowserFixture {
protected:
    // One library and one daemon serve the whole suite. Whatever a test leaves in the queue is
    // still there for the next one, so SetUp has to clear it.
    static void SetUpTestSuite()
    {
        BrowserFixture::SetUpTestSuite();
        libraryDir = new std::string(makeBrowserLibrary());
        daemon = new MpdDaemon(*libraryDir);
    }

    // The daemon goes before the directory it serves.
    static void TearDownTestSuite()
    {
        delete daemon;
        daemon = nullptr;
        std::filesystem::remove_all(*libraryDir);
        delete libraryDir;
        libraryDir = nullptr;
        BrowserFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Fails here, and not on a null pointer further down, if the suite's setup did not get as
        // far as the daemon.
        ASSERT_NE(nullptr, daemon);
        db.reset(new songdbtest::ScratchDb());
        MpdConnection* connection = linkOpen("127.0.0.1", daemon->port(), 5.0f);
        ASSERT_EQ(ErrNone, connection->errorKind) << connection->errorText;
        build(connection, db->file);
        // The rows as the rebuild stores them from this daemon.
        SongDb rebuild("127.0.0.1", daemon->port(), 5, db->file);
        // Runs after build(), which works because the browser queries the file when a list is
        // opened and has opened none so far.
        rebuild.update();
        ASSERT_EQ(6u, db->rows().size());
        // Empties the queue a previous test may have left. linkFinish reads the answer to its end,
        // which has to happen before the next request goes out on the same link.
        reqClear(conn);
        linkFinish(conn);
        // Tells the playlist view about the empty queue, since the browser takes its positions
        // from that view's cache.
        refreshPlaylist();
    }

    void TearDown() override
    {
        BrowserFixture::TearDown();
        db.reset();
    }

    // Fills the queue past the browser. The playlist view does not notice, so a test calls
    // refreshPlaylist() before the browser has to place a song.
    void addFiles(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            reqAdd(conn, file.c_str());
            linkFinish(conn);
            ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
        }
    }

    // What a poll would tell the playlist view.
    void refreshPlaylist()
    {
        reqStatus(conn);
        MpdStatus* status = linkReadStatus(conn);
        // The status is read to its end before the playlist view is told, because the view fetches
        // the new queue over the same connection.
        linkFinish(conn);
        playlist->updateStatus(SongChanged | PlaylistChanged | StateChanged, status, 0, nullptr);
        // Copied out before the status is freed; -1 stands for a status that could not be read.
        lastState = status ? status->state : -1;
        lastSong = status ? status->song : -1;
        statusFree(status);
    }

    std::vector<std::string> queueFiles()
    {
        // Fetches the daemon's present queue and, on the way, sets lastState and lastSong. Tests
        // check those two after this call for that reason.
        refreshPlaylist();
        std::vector<std::string> files;
        for (const PlaylistSong& song : playlist->songs)
            files.push_back(song.file);
        return files;
    }

    static MpdDaemon* daemon;
    static std::string* libraryDir;
    std::unique_ptr<songdbtest::ScratchDb> db;
    int lastState = -1;
    int lastSong = -1;
};

MpdDaemon* BrowserDaemonTest::daemon = nullptr;
std::string* BrowserDaemonTest::libraryDir = nullptr;

TEST_F(BrowserDaemonTest, PlayNowWithAndWithoutACurrentSong)
{
    choose("All songs");
    point("Echo");
    EXPECT_EQ(PlaylistMode, command(LIB_SELECT));
    EXPECT_EQ(std::vector<std::string>{"pop/01 Echo.flac"}, queueFiles());
    EXPECT_EQ(PlayStatePlay, lastState);
    EXPECT_EQ(0, lastSong);

    // The queue is now Echo, top.flac, Alive, with the second one playing. After the refresh the
    // view knows position 1, so Round goes to 2. Without it the cache would still say 0 and Round
    // would land in front of top.flac.
    addFiles({"top.flac", "rock/live/01 Alive.flac"});
    reqPlay(conn, 1);
    linkFinish(conn);
    refreshPlaylist();
    point("Round");
    EXPECT_EQ(PlaylistMode, command(LIB_SELECT));
    EXPECT_EQ((std::vector<std::string>{"pop/01 Echo.flac", "top.flac", "(Paren) Band/01 Round.flac",
                                        "rock/live/01 Alive.flac"}),
              queueFiles());
    EXPECT_EQ(PlayStatePlay, lastState);
    EXPECT_EQ(2, lastSong);
}

TEST_F(BrowserDaemonTest, QueueTwiceThenAddAndReplace)
{
    addFiles({"top.flac", "rock/live/01 Alive.flac", "pop/01 Echo.flac"});
    reqPlay(conn, 0);
    linkFinish(conn);
    refreshPlaylist();
    choose("All songs");
    point("Round");
    EXPECT_EQ(BrowserMode, command(LIB_QUEUE));
    // A poll between the two commands, as in real use: the view reloads its songs and has to keep
    // lastQueued, or Chirp would be placed in front of Round.
    refreshPlaylist();
    point("Chirp");
    command(LIB_QUEUE);
    EXPECT_EQ((std::vector<std::string>{"top.flac", "(Paren) Band/01 Round.flac", "rock/lively/01 Chirp.flac",
                                        "rock/live/01 Alive.flac", "pop/01 Echo.flac"}),
              queueFiles());
    EXPECT_EQ(2, playlist->lastQueued);

    // The artist's songs, in title order, behind what is there.
    command(TOGGLE_VIEW);
    choose("Artists");
    point("Solo");
    command(LIB_ADD_TO_PL);
    const std::vector<std::string> files = queueFiles();
    // Five songs from before and three of Solo. Fatal, because the next check starts at index 5.
    ASSERT_EQ(8u, files.size());
    EXPECT_EQ((std::vector<std::string>{"rock/live/01 Alive.flac", "rock/live/02 Bare.flac", "top.flac"}),
              std::vector<std::string>(files.begin() + 5, files.end()));

    command(TOGGLE_VIEW);
    choose("Albums");
    point("Lively");
    EXPECT_EQ(PlaylistMode, command(LIB_ADD_AS_PL));
    std::vector<std::string> replaced = queueFiles();
    // The order of an album's songs is not what this test is about, so the queue is sorted before
    // it is compared.
    std::sort(replaced.begin(), replaced.end());
    EXPECT_EQ((std::vector<std::string>{"pop/01 Echo.flac", "rock/lively/01 Chirp.flac"}), replaced);
}

TEST_F(BrowserDaemonTest, FolderAndArtistListsComeFromTheDaemon)
{
    choose("Folders");
    choose("rock");
    EXPECT_EQ((std::vector<std::string>{"..", "live", "lively"}), rowTexts(*browser));
    point("live");
    command(LIB_ADD_TO_PL);
    // Two songs and not three: lively next to it begins with the same text and must stay out.
    EXPECT_EQ((std::vector<std::string>{"rock/live/01 Alive.flac", "rock/live/02 Bare.flac"}), queueFiles());
    choose("live");
    point("02 Bare.flac");
    command(LIB_ADD_TO_PL);
    EXPECT_EQ(3u, queueFiles().size());

    command(TOGGLE_VIEW);
    choose("Artists");
    // A name that begins with a bracket has to reach the daemon as a plain value for its album to
    // be found.
    choose("(Paren) Band");
    EXPECT_EQ((std::vector<std::string>{"..", "Brackets"}), rowTexts(*browser));
    command(LIB_PREV_DIR);
    choose("Solo");
    // The unknown row comes from the daemon's own answer for Bare, the file without an album tag.
    // It makes two albums with Live One, and so there is a group row.
    EXPECT_EQ((std::vector<std::string>{"..", "All songs", "--Unknown--", "Live One"}), rowTexts(*browser));
    choose("--Unknown--");
    EXPECT_EQ((std::vector<std::string>{"..", "Bare"}), rowTexts(*browser));
}

// The library is the view of mode 0 in the frame loop.
class BrowserFrameTest : public AppRun {};

TEST_F(BrowserFrameTest, CommandsOfTheLibraryModeReachTheBrowser)
{
    fake.reply("status", kStatusStopped);
    // Written before startApp(), so that the application starts in mode 0.
    layOut(0, "mode=0\nvol=10\nplaying=0\n");
    startApp();
    ASSERT_NE(nullptr, app.browser);
    settle();
    EXPECT_EQ(kTopMenu, rowTexts(*app.browser));
    runFrame(app, LIB_SELECT);
    EXPECT_EQ(Browser::ArtistsView, app.browser->view);
    EXPECT_EQ(BrowserMode, app.mode);
    // The cursor is on row 0 after the artists were opened, which is the filter row, so the same
    // command now brings up the keyboard.
    runFrame(app, LIB_SELECT);  // the filter row
    EXPECT_TRUE(app.keyboardShown);
    runFrame(app, FILTER_TEXT_DONE);
    EXPECT_FALSE(app.keyboardShown);
    EXPECT_EQ("Filter: ", rowTexts(*app.browser)[0]);
    runFrame(app, DETACH_CLIENT);
    finish();
}

// The screen's pixels inside the keyboard's keys, without their rounded
// corners, where the key pictures let what is beneath show.
std::vector<Rgb> keyPixels(App& app)
{
    // Pixels are collected in a fixed order, by key, line and column, so two results can be
    // compared directly as long as the keys have not moved.
    const int corner = 3;
    std::vector<Rgb> pixels;
    for (const SDL_Rect& key : app.keyboard->keyRects)
        for (int y = key.y + corner; y < key.y + key.h - corner; ++y)
            for (int x = key.x + corner; x < key.x + key.w - corner; ++x)
                pixels.push_back(pixelAt(app.screen, x, y));
    return pixels;
}

// A notice makes the browser draw even while it is covered, and that draw goes over the keyboard.
// The keyboard has to be drawn again in the same frame, which comparing its keys before and after
// shows.
TEST_F(BrowserFrameTest, TheAddedNoticeLeavesTheKeyboardWhole)
{
    fake.reply("status", kStatusStopped);
    layOut(0, "mode=0\nvol=10\nplaying=0\n");
    startApp();
    settle();
    runFrame(app, LIB_SELECT);  // the artists
    runFrame(app, LIB_SELECT);  // the filter row
    ASSERT_TRUE(app.keyboardShown);
    // More frames than the ten draws a notice lasts, so the picture to compare with is a settled
    // one.
    for (int frame = 0; frame < 15; ++frame)
        runFrame(app);
    const std::vector<Rgb> shown = keyPixels(app);

    runFrame(app, LIB_ADD_TO_PL);  // passes the keyboard; the notice draws the list
    EXPECT_TRUE(app.browser->appendedShown);
    // Compared with == inside EXPECT_TRUE, as EXPECT_EQ would try to print the two pixel lists on
    // a failure.
    EXPECT_TRUE(shown == keyPixels(app));
    // The notice lasts for several draws, so the keyboard has to survive the next frame too.
    runFrame(app);
    EXPECT_TRUE(shown == keyPixels(app));
    runFrame(app, DETACH_CLIENT);
    finish();
}

// The screen's pixels inside the overlay's buttons, without their edges.
std::vector<Rgb> overlayPixels(App& app)
{
    // The edge is left out on all four sides, so the comparison covers the inner part of each
    // button.
    const int edge = 3;
    std::vector<Rgb> pixels;
    for (const SDL_Rect* button : {&app.overlay->playRect, &app.overlay->ffRect, &app.overlay->rwRect,
                                   &app.overlay->nextRect, &app.overlay->prevRect, &app.overlay->menuRect,
                                   &app.overlay->exitRect, &app.overlay->stopRect})
        for (int y = button->y + edge; y < button->y + button->h - edge; ++y)
            for (int x = button->x + edge; x < button->x + button->w - edge; ++x)
                pixels.push_back(pixelAt(app.screen, x, y));
    return pixels;
}

// Opaque overlay pictures of the laid-out sizes, so that what lies beneath
// never shows through them.
void makeOverlayPicturesOpaque()
{
    // Reads the size of each picture and writes one of the same size in a single colour over it.
    // It needs the laid-out files and has to run before the application loads them, so it is
    // called between layOut() and startApp().
    for (const auto& entry : std::filesystem::recursive_directory_iterator("overlays")) {
        if (entry.path().extension() != ".png")
            continue;
        SDL_Surface* picture = IMG_Load(entry.path().c_str());
        ASSERT_NE(nullptr, picture) << entry.path();
        const int w = picture->w;
        const int h = picture->h;
        SDL_FreeSurface(picture);
        writePicture(entry.path().string(), w, h, Rgb{200, 0, 200});
    }
}

TEST_F(BrowserFrameTest, TheAddedNoticeLeavesTheOverlayWhole)
{
    fake.reply("status", kStatusStopped);
    layOut(0, "mode=0\nvol=10\nplaying=0\n");
    makeOverlayPicturesOpaque();
    startApp();
    settle();
    ASSERT_NE(nullptr, app.overlay);
    testing::internal::CaptureStdout();  // the overlay reports every forced draw
    runFrame(app, SHOW_CONTROLS);
    runFrame(app);
    // Taken after a second frame with the overlay up and no command, so it shows the overlay as it
    // stays.
    const std::vector<Rgb> shown = overlayPixels(app);
    runFrame(app, LIB_ADD_TO_PL);
    const std::vector<Rgb> afterNotice = overlayPixels(app);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(app.overlayShown);
    EXPECT_TRUE(app.browser->appendedShown);
    // Two empty lists would be equal, so the comparison below counts only if there are pixels in
    // them.
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(shown == afterNotice) << printed;
    runFrame(app, DETACH_CLIENT);
    finish();
}

// The screen's rows outside the list.
std::vector<Rgb> bandPixels(App& app)
{
    // Takes the lines above and below the list in full width. A view that redraws just the list
    // area does not touch them, so anything left over by a closed keyboard or popup shows here.
    const SDL_Rect list = app.mainRect;
    std::vector<Rgb> pixels;
    for (int y = 0; y < app.screen->h; ++y)
        if (y < list.y || y >= list.y + list.h)
            for (int x = 0; x < app.screen->w; ++x)
                pixels.push_back(pixelAt(app.screen, x, y));
    return pixels;
}

// What a full redraw over the bare background puts in the bands.
std::vector<Rgb> bandsOfAFullRedraw(App& app)
{
    // The clip is lifted first so that the background reaches the whole screen. This wipes the
    // screen and runs a frame, so callers read the pixels they want to compare before they call
    // it.
    SDL_SetClipRect(app.screen, nullptr);
    SDL_BlitSurface(app.background, nullptr, app.screen, nullptr);
    app.redraw = true;
    runFrame(app);
    return bandPixels(app);
}

// The keyboard closed by itself (cancel, in the chain) and by the view's
// answer to a confirmed filter, and a popup closed by the global cancel:
// what they left outside the list goes in that frame.
TEST_F(BrowserFrameTest, TheKeyboardLeavesNoRemnantsWhenItCloses)
{
    fake.reply("status", kStatusStopped);
    layOut(0, "mode=0\nvol=10\nplaying=0\n");
    startApp();
    settle();
    runFrame(app, LIB_SELECT);
    // The list stays on the artists with the cursor on the filter row after either way of closing,
    // so the second round can open the keyboard again with the same command.
    for (CommandCode close : {MENU_CANCEL, FILTER_TEXT_DONE}) {
        runFrame(app, LIB_SELECT);  // the filter row
        ASSERT_TRUE(app.keyboardShown);
        runFrame(app);
        const std::vector<Rgb> withKeyboard = bandPixels(app);
        runFrame(app, close);
        EXPECT_FALSE(app.keyboardShown);
        const std::vector<Rgb> closed = bandPixels(app);
        const std::vector<Rgb> full = bandsOfAFullRedraw(app);
        // Makes sure the keyboard did reach into the bands. If it did not, the check after it
        // would pass without showing anything.
        EXPECT_FALSE(withKeyboard == full) << "the keyboard shows in the bands";
        EXPECT_TRUE(closed == full) << close;
    }
    // A popup over the list and the bands, closed by the global command.
    app.popup->commands = {{0, 0}, {0, 0}};
    app.popup->setItems({{"   Back", PlainItem}, {" ", PlainItem}}, MenuPopup);
    // The whole screen, so the popup covers both bands and has something to leave behind. It is
    // set up by hand here, without the command that would open it.
    app.popup->setRect(makeRect(0, 0, 320, 240));
    app.popupActive = true;
    runFrame(app);
    const std::vector<Rgb> withPopup = bandPixels(app);
    runFrame(app, MENU_CANCEL);
    const std::vector<Rgb> closed = bandPixels(app);
    const std::vector<Rgb> full = bandsOfAFullRedraw(app);
    EXPECT_FALSE(withPopup == full) << "the popup shows in the bands";
    EXPECT_TRUE(closed == full) << "popup";
    runFrame(app, DETACH_CLIENT);
    finish();
}

}  // namespace
