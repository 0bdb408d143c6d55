#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/UiMode.h"
#include "core/VolumeScale.h"
#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "support/AppTestRun.h"
#include "support/DaemonQueue.h"
#include "support/ListRows.h"
#include "support/ListViewFixture.h"
#include "support/MpdDaemon.h"
#include "support/UiTestFixture.h"
#include "ui/ButtonList.h"
#include "ui/Keyboard.h"
#include "views/Bookmarks.h"
#include "views/PLBrowser.h"
#include "views/Playlist.h"
#include "views/StatsBar.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

const char* const kCreateCaption = "Bookmark this song";
const char* const kSettings = "skin=test\nLANG_CREATE_BKMRK=Bookmark this song\nLANG_BKMRKS=Bookmarks\n";

// The library of the daemon: a UTF-8 title, an untagged song, and a song
// whose path is longer than 255 characters.
const std::string kTitled = "Ünïcödé Ärtist/Café Älbum/01 Naïve Söng.flac";
const std::string kUntagged = "untagged.flac";
const std::string kOther = "Alpha Artist/First Album/01 Opening.flac";
const std::string kLong = std::string(200, 'l') + "/" + std::string(100, 'n') + ".flac";

std::string makeLibrary()
{
    char pattern[] = "/tmp/tarvu-bookmarks-lib-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string source = MpdDaemon::testLibraryDir();
    for (const std::string& song : {kTitled, kUntagged, kOther}) {
        fs::create_directories(fs::path(dir + "/" + song).parent_path());
        fs::copy_file(source + "/" + song, dir + "/" + song);
    }
    fs::create_directories(fs::path(dir + "/" + kLong).parent_path());
    fs::copy_file(source + "/" + kUntagged, dir + "/" + kLong);
    return dir;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> folderNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The view with its neighbours in a scratch run directory: the elapsed time
// comes from the stats bar, as under a skin with the classic stats bar.
class BookmarksFixture : public ListViewFixture {
protected:
    void SetUp() override
    {
        setUpWith(kSettings);
        pane = rect(0, 0, 320, 20);
        initVolumeScale(volumes, "on");
        bookmarkDir = runDir + "/bookmarks/";
    }

    void releaseView() override
    {
        view.reset();
        statsBar.reset();
    }

    void build(MpdConnection* connection)
    {
        buildNeighbours(connection);
        statsBar.reset(new StatsBar(screen, nullptr, config.get(), &pane, playlist.get(), volumes));
        view.reset(new Bookmarks(conn, screen, nullptr, rowFont, &area, kRowHeight, kRows, playlist.get(),
                                 config.get(), statsBar.get(), nullptr, true, keyboard.get()));
    }

    void setElapsed(int seconds)
    {
        MpdStatus status{};
        status.elapsedTime = seconds;
        statsBar->updateStatus(ElapsedChanged, &status, 0, nullptr);
    }

    void writeBookmark(const std::string& name, const std::string& content)
    {
        fs::create_directories(bookmarkDir);
        std::ofstream(bookmarkDir + name) << content;
    }

    int command(int code, int x = 0, int y = 0)
    {
        const int xy[2] = {x, y};
        return view->processCommand(code, xy);
    }

    int commandOn(const std::string& text, int code)
    {
        EXPECT_TRUE(pointAt(*view, text)) << "no row " << text;
        return command(code);
    }

    // Confirms a name on the keyboard, as main does; returns what it printed.
    std::string create(const std::string& name)
    {
        keyboard->setup(BOOKMARK_NAME_DONE, name);
        testing::internal::CaptureStdout();
        view->createBookmark();
        return testing::internal::GetCapturedStdout();
    }

    SDL_Rect pane;
    VolumeScale volumes;
    std::string bookmarkDir;
    std::unique_ptr<StatsBar> statsBar;
    std::unique_ptr<Bookmarks> view;
};

class BookmarksDaemonTest : public BookmarksFixture {
protected:
    static void SetUpTestSuite()
    {
        BookmarksFixture::SetUpTestSuite();
        libraryDir = new std::string(makeLibrary());
        daemon = new MpdDaemon(*libraryDir);
    }

    static void TearDownTestSuite()
    {
        delete daemon;
        daemon = nullptr;
        fs::remove_all(*libraryDir);
        delete libraryDir;
        libraryDir = nullptr;
        BookmarksFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        BookmarksFixture::SetUp();
        ASSERT_NE(nullptr, daemon);
        MpdConnection* connection = linkOpen("127.0.0.1", daemon->port(), 5.0f);
        ASSERT_EQ(ErrNone, connection->errorKind) << connection->errorText;
        build(connection);
        reqStop(conn);
        linkFinish(conn);
        reqClear(conn);
        linkFinish(conn);
        poll();
    }

    // Plays the songs' queue from a position, and tells the views as a poll would.
    void playQueue(const std::vector<std::string>& songs, int position)
    {
        for (const std::string& song : songs) {
            reqAdd(conn, song.c_str());
            linkFinish(conn);
            ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
        }
        reqPlay(conn, position);
        linkFinish(conn);
        poll();
    }

    MpdStatus poll()
    {
        const MpdStatus status = daemonStatus(conn);
        const int changed = SongChanged | PlaylistChanged | StateChanged;
        playlist->updateStatus(changed, &status, 0, nullptr);
        view->updateStatus(changed, &status);
        return status;
    }

    std::vector<std::string> queueFiles() { return daemonQueueFiles(conn); }

    static MpdDaemon* daemon;
    static std::string* libraryDir;
};

MpdDaemon* BookmarksDaemonTest::daemon = nullptr;
std::string* BookmarksDaemonTest::libraryDir = nullptr;

TEST_F(BookmarksDaemonTest, ListsOnlyNamedBookmarkFiles)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(view->draw(true, 0, false));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("bookmark directory does not exist, creating\n"));
    EXPECT_EQ(std::vector<std::string>{kCreateCaption}, rowTexts(*view));
    struct stat info;
    ASSERT_EQ(0, stat(bookmarkDir.c_str(), &info));
    EXPECT_EQ(0755u, info.st_mode & 0777);

    for (const char* name : {".hidden.bkmrk", "abc", "notes.txt", "song.bkmrk", "bkmrk", "xbkmrk", ".bkmrk"})
        writeBookmark(name, kOther + "\n1\n");
    view->ls();
    EXPECT_EQ((std::vector<std::string>{kCreateCaption, "song"}), rowTexts(*view));
    EXPECT_EQ(Bookmarks::CreateRow, view->items[0].second);
    EXPECT_EQ(Bookmarks::BookmarkRow, view->items[1].second);
}

// The proposed name keeps the UTF-8 title; the file holds the path and the
// seconds, is written whole (no temporary file stays) and overwrites a
// bookmark of the same name.
TEST_F(BookmarksDaemonTest, CreatesFromTheCurrentSongAndTime)
{
    playQueue({kOther, kTitled}, 1);
    setElapsed(205);
    view->draw(true, 0, false);
    EXPECT_EQ(KEYBOARD_SHOWN, commandOn(kCreateCaption, BOOKMRK_SELECT));
    EXPECT_EQ("Naïve Söng_003_25", keyboard->getText());

    EXPECT_EQ("", create(keyboard->getText()));
    EXPECT_EQ(std::vector<std::string>{"Naïve Söng_003_25.bkmrk"}, folderNames(bookmarkDir));
    EXPECT_EQ(kTitled + "\n205\n", fileText(bookmarkDir + "Naïve Söng_003_25.bkmrk"));
    EXPECT_EQ((std::vector<std::string>{kCreateCaption, "Naïve Söng_003_25"}), rowTexts(*view));

    setElapsed(7);
    create("Naïve Söng_003_25");
    EXPECT_EQ(kTitled + "\n7\n", fileText(bookmarkDir + "Naïve Söng_003_25.bkmrk"));
    EXPECT_EQ(1u, folderNames(bookmarkDir).size());
}

// The offered name is one the folder takes: the characters a folder or a FAT
// card refuses and a leading "." become "_", and a long title is cut where a
// character begins, so that the name with its time and ".bkmrk" fills at
// most 255 bytes. Each is written as offered.
TEST_F(BookmarksDaemonTest, ProposesNamesTheFolderTakes)
{
    std::string twoByteTitle;
    for (int i = 0; i < 2000; ++i)
        twoByteTitle += "\xC3\xA9";  // é
    std::string threeByteTitle = "a";
    for (int i = 0; i < 2000; ++i)
        threeByteTitle += "\xE2\x82\xAC";  // €
    const struct {
        const char* label;
        std::string title, elapsed, want;
    } cases[] = {
        {"slash and colon", "AC/DC: Live", "003_25", "AC_DC_ Live_003_25"},
        {"FAT's refusals", "a\\b*c?d\"e<f>g|h", "000_07", "a_b_c_d_e_f_g_h_000_07"},
        {"leading dot", ".hidden", "001_00", "_hidden_001_00"},
        {"stream", "http://radio.example/", "120_59", "http___radio.example__120_59"},
        {"2,000 two-byte characters", twoByteTitle, "003_25", twoByteTitle.substr(0, 242) + "_003_25"},
        {"2,000 three-byte characters", threeByteTitle, "003_25", threeByteTitle.substr(0, 241) + "_003_25"},
    };
    playQueue({kOther}, 0);
    view->draw(true, 0, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = Bookmarks::proposedName(c.title, c.elapsed);
        EXPECT_EQ(c.want, name);
        EXPECT_EQ("", create(name));
        EXPECT_TRUE(fs::exists(bookmarkDir + name + ".bkmrk"));
    }
}

// An untagged song is offered its path, whose "/" and length the name
// cannot keep.
TEST_F(BookmarksDaemonTest, ProposesAWritableNameForALongUntaggedPath)
{
    playQueue({kLong}, 0);
    setElapsed(65);
    view->draw(true, 0, false);
    EXPECT_EQ(KEYBOARD_SHOWN, commandOn(kCreateCaption, BOOKMRK_SELECT));
    const std::string offered = keyboard->getText();
    EXPECT_EQ(std::string(200, 'l') + "_" + std::string(41, 'n') + "_001_05", offered);
    EXPECT_EQ("", create(offered));
    EXPECT_EQ(kLong + "\n65\n", fileText(bookmarkDir + offered + ".bkmrk"));
}

// A name that would leave the folder, hide the file or be empty is refused;
// with nothing playing an existing bookmark stays as it was.
TEST_F(BookmarksDaemonTest, RefusesNamesAndKeepsBookmarksWhenNothingPlays)
{
    view->draw(true, 0, false);
    writeBookmark("keep.bkmrk", kOther + "\n12\n");
    for (const char* name : {"", "../x", "a/b", ".hidden"}) {
        const std::string printed = create(name);
        EXPECT_EQ(0u, printed.find("unable to create bookmark: ")) << name << ": " << printed;
    }
    EXPECT_EQ(std::vector<std::string>{"keep.bkmrk"}, folderNames(bookmarkDir));
    EXPECT_FALSE(fs::exists(runDir + "/x.bkmrk"));

    EXPECT_EQ("unable to create bookmark: nothing is playing\n", create("keep"));
    EXPECT_EQ(kOther + "\n12\n", fileText(bookmarkDir + "keep.bkmrk"));
}

// A tap before the first draw builds the rows and resumes the row it lands
// on: the song goes just behind the playing one and plays from the offset.
TEST_F(BookmarksDaemonTest, ResumesBehindThePlayingSongAtTheOffset)
{
    writeBookmark("later.bkmrk", kTitled + "\n10\n");
    playQueue({kOther, kUntagged, kOther}, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PlaylistMode, command(TOUCH_TAP, 10, rowY(1)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ((std::vector<std::string>{kOther, kUntagged, kTitled, kOther}), queueFiles());
    const MpdStatus status = poll();
    EXPECT_EQ(PlayStatePlay, status.state);
    EXPECT_EQ(2, status.song);
    EXPECT_GE(status.elapsedTime, 10);
}

// On an empty queue the song is the first and nothing is moved; a path the
// daemon does not know stops at the refused "addid"; a path longer than 255
// characters is read whole.
TEST_F(BookmarksDaemonTest, ResumesOnAnEmptyQueueAndStopsAtAnUnknownSong)
{
    writeBookmark("long.bkmrk", kLong + "\n11\n");
    view->draw(true, 0, false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PlaylistMode, commandOn("long", BOOKMRK_SELECT));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<std::string>{kLong}, queueFiles());
    const MpdStatus status = poll();
    EXPECT_EQ(PlayStatePlay, status.state);
    EXPECT_EQ(0, status.song);
    EXPECT_GE(status.elapsedTime, 11);

    writeBookmark("gone.bkmrk", "no/such/song.flac\n3\n");
    view->ls();
    testing::internal::CaptureStdout();
    EXPECT_EQ(BookmarksMode, commandOn("gone", BOOKMRK_SELECT));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("unable to resume bookmark " + view->dir + "gone.bkmrk: ACK "))
        << printed;
    EXPECT_EQ(std::vector<std::string>{kLong}, queueFiles());
    EXPECT_EQ(0, poll().song);
}

// Rows act by their kind: a bookmark named like the create row's caption is
// resumed and deleted like any other, and delete on the create row removes
// nothing. Deleting the last row leaves the cursor on the new last row.
TEST_F(BookmarksDaemonTest, RowsActByKind)
{
    writeBookmark(std::string(kCreateCaption) + ".bkmrk", kOther + "\n0\n");
    view->draw(true, 0, false);
    ASSERT_EQ(2u, view->items.size());

    view->cursor = 0;
    command(BOOKMRK_DEL);
    EXPECT_EQ(1u, folderNames(bookmarkDir).size());

    view->cursor = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(PlaylistMode, command(BOOKMRK_SELECT));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<std::string>{kOther}, queueFiles());

    command(BOOKMRK_DEL);
    EXPECT_TRUE(folderNames(bookmarkDir).empty());
    EXPECT_EQ(std::vector<std::string>{kCreateCaption}, rowTexts(*view));
    EXPECT_EQ(0, view->cursor);
    EXPECT_EQ(SHOW_CONTEXT_POPUP, command(TOUCH_HOLD, 10, rowY(0)));
}

// The elapsed time comes from the button list's seek bar under other skins.
TEST_F(BookmarksDaemonTest, TakesTheTimeFromTheButtonListWithoutTheClassicBar)
{
    std::ofstream("settings.conf") << kSettings << "sk_btn_list=seek,\n";
    config.reset(new Config("settings.conf"));
    ButtonList buttons(conn, nullptr, screen, nullptr, config.get(), volumes);
    Bookmarks plain(conn, screen, nullptr, nullptr, &area, kRowHeight, kRows, playlist.get(), config.get(),
                    statsBar.get(), &buttons, false, keyboard.get());
    playQueue({kTitled}, 0);
    MpdStatus status{};
    status.elapsedTime = 65;
    status.totalTime = 100;
    status.state = PlayStatePlay;
    buttons.updateStatus(ElapsedChanged | StateChanged, &status, 0, nullptr);
    setElapsed(3);
    plain.draw(true, 0, false);
    plain.cursor = 0;
    const int xy[2] = {0, 0};
    EXPECT_EQ(KEYBOARD_SHOWN, plain.processCommand(BOOKMRK_SELECT, xy));
    EXPECT_EQ("Naïve Söng_001_05", keyboard->getText());
}

// A failed "currentsong" writes nothing and keeps the old bookmark.
TEST_F(BookmarksFixture, AFailedRequestKeepsTheBookmark)
{
    FakeMpd fake;
    fake.reply("currentsong", "ACK [5@0] {currentsong} boom\n");
    MpdConnection* connection = linkOpen("127.0.0.1", fake.port(), 2.0f);
    ASSERT_EQ(ErrNone, connection->errorKind) << connection->errorText;
    build(connection);
    view->draw(true, 0, false);
    writeBookmark("keep.bkmrk", "a.flac\n12\n");
    const std::string printed = create("keep");
    EXPECT_EQ(0u, printed.find("unable to create bookmark: ")) << printed;
    EXPECT_EQ("a.flac\n12\n", fileText(bookmarkDir + "keep.bkmrk"));
    EXPECT_EQ(std::vector<std::string>{"keep.bkmrk"}, folderNames(bookmarkDir));
}

// Without a daemon the bookmarks are listed, but neither creating nor
// resuming does anything beyond saying why.
TEST_F(BookmarksFixture, WithoutADaemonListsButNeitherCreatesNorResumes)
{
    build(nullptr);
    writeBookmark("one.bkmrk", "a.flac\n12\n");
    view->draw(true, 0, false);
    EXPECT_EQ((std::vector<std::string>{kCreateCaption, "one"}), rowTexts(*view));

    keyboard->setup(FILTER_TEXT_DONE, "untouched");
    testing::internal::CaptureStdout();
    EXPECT_EQ(BookmarksMode, commandOn(kCreateCaption, BOOKMRK_SELECT));
    EXPECT_EQ(BookmarksMode, commandOn("one", BOOKMRK_SELECT));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("unable to create bookmark: ")) << printed;
    EXPECT_NE(std::string::npos, printed.find("unable to resume bookmark " + view->dir + "one.bkmrk: "))
        << printed;
    EXPECT_EQ("untouched", keyboard->getText());
    EXPECT_EQ(FILTER_TEXT_DONE, keyboard->returnCommand);

    create("two");
    EXPECT_EQ(std::vector<std::string>{"one.bkmrk"}, folderNames(bookmarkDir));
}

// Ten bookmarks, more than the page holds: every row, the cursor's too,
// stays inside the list area (its rows start under the title).
TEST_F(BookmarksFixture, TenBookmarksStayInsideTheListArea)
{
    drawRowsVisibly();
    build(nullptr);
    for (int number = 0; number < 10; ++number)
        writeBookmark("Bookmark " + std::to_string(number) + ".bkmrk", "a.flac\n12\n");
    view->draw(true, 0, false);
    ASSERT_EQ(11u, view->items.size());
    expectEveryRowInsideTheList(*view);
}

}  // namespace

// Both views are the frame's views of modes 3 and 4, and a confirmed
// bookmark name is written in the frame that confirms it.
class StoredViewsFrameTest : public AppRun {};

TEST_F(StoredViewsFrameTest, ModesThreeAndFourReachTheViews)
{
    fake.reply("status", kStatusPlaying);
    fake.reply("currentsong", "file: music/a.flac\nTitle: A\nPos: 0\nId: 1\nOK\n");
    fake.reply("lsinfo \"\"", "playlist: mine\nOK\n");
    layOut(0, "mode=4\nvol=10\nplaying=0\n");
    startApp();
    ASSERT_NE(nullptr, app.bookmarks);
    ASSERT_NE(nullptr, app.plBrowser);
    settle();
    EXPECT_EQ(BookmarksMode, app.mode);
    runFrame(app, BOOKMRK_SELECT);  // the create row
    EXPECT_TRUE(app.keyboardShown);
    app.keyboard->setup(BOOKMARK_NAME_DONE, "frame");
    runFrame(app, SHOW_MENU);  // the keyboard's confirmation
    EXPECT_FALSE(app.keyboardShown);
    EXPECT_EQ(BookmarksMode, app.mode);
    EXPECT_EQ("music/a.flac\n0\n", fileText("bookmarks/frame.bkmrk"));

    runFrame(app, SHOW_PLAYLISTS);
    runFrame(app, DOWN);
    EXPECT_EQ(PLBrowserMode, app.mode);
    EXPECT_EQ("Save this playlist", app.plBrowser->items[0].first);
    EXPECT_EQ("mine", app.plBrowser->items.back().first);
    EXPECT_EQ(1, app.plBrowser->cursor);
    runFrame(app, DETACH_CLIENT);
    finish();
}
