#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/UiMode.h"
#include "mpdclient/MpdClient.h"
#include "support/AppTestRun.h"
#include "support/DaemonQueue.h"
#include "support/FakeMpd.h"
#include "support/ListRows.h"
#include "support/ListViewFixture.h"
#include "support/MpdDaemon.h"
#include "support/UiTestFixture.h"
#include "ui/Keyboard.h"
#include "views/PLBrowser.h"
#include "views/Playlist.h"

using namespace uitest;

namespace {

const std::vector<std::string> kFixedRows = {"Save this playlist", "New playlist", "Random playlist",
                                             "Add every song"};

const char* const kSettings =
    "skin=test\nnextPlaylistNum=4\nLANG_PL=Stored playlists\nLANG_SAVE_PL=Save this playlist\n"
    "LANG_NEW_PL=New playlist\nLANG_RAND_PL=Random playlist\nLANG_ADD_ALL_SONGS=Add every song\n"
    "LANG_DEFAULT_PL_PREFIX=playlist_\n";

std::vector<std::string> plus(std::vector<std::string> rows, const std::vector<std::string>& more)
{
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// The view, the keyboard and the playlist cache on one connection (or none),
// in a scratch run directory with the shipped captions.
class PLBrowserFixture : public ListViewFixture {
protected:
    void SetUp() override { setUpWith(kSettings); }

    void releaseView() override { view.reset(); }

    void build(MpdConnection* connection)
    {
        buildNeighbours(connection);
        view.reset(new PLBrowser(conn, screen, nullptr, rowFont, &area, config.get(), kRowHeight, kRows,
                                 playlist.get(), keyboard.get()));
    }

    int command(int code, int x = 0, int y = 0)
    {
        const int xy[2] = {x, y};
        return view->processCommand(code, PLBrowserMode, xy);
    }

    // The command on the row with that text, without a draw in between.
    int commandOn(const std::string& text, int code)
    {
        EXPECT_TRUE(pointAt(*view, text)) << "no row " << text;
        return command(code);
    }

    std::unique_ptr<PLBrowser> view;
};

// Against the real daemon, with a stored-playlist folder of its own.
class PLBrowserDaemonTest : public PLBrowserFixture {
protected:
    static void SetUpTestSuite()
    {
        PLBrowserFixture::SetUpTestSuite();
        daemon = new MpdDaemon();
        library = MpdDaemon::librarySongs(daemon->musicDir());
    }

    static void TearDownTestSuite()
    {
        delete daemon;
        daemon = nullptr;
        PLBrowserFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        PLBrowserFixture::SetUp();
        ASSERT_NE(nullptr, daemon);
        MpdConnection* connection = linkOpen("127.0.0.1", daemon->port(), 5.0f);
        ASSERT_EQ(ErrNone, connection->errorKind) << connection->errorText;
        build(connection);
        send(reqStop);
        send(reqClear);
        for (const std::string& name : storedPlaylists())
            send(reqRm, name.c_str());
    }

    template <typename... Params, typename... Args>
    void send(void (*request)(MpdConnection*, Params...), Args... args)
    {
        request(conn, args...);
        linkFinish(conn);
        ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
    }

    // A stored playlist of those library songs, made by the daemon.
    void storePlaylist(const std::string& name, const std::vector<int>& songs)
    {
        send(reqClear);
        for (int index : songs)
            send(reqAdd, library[index].path.c_str());
        send(reqSave, name.c_str());
        send(reqClear);
    }

    std::vector<std::string> storedPlaylists()
    {
        std::vector<std::string> names;
        reqLsInfo(conn, "");
        while (MpdEntity* entity = linkNextEntity(conn)) {
            if (entity->kind == EntityStoredPlaylist)
                names.push_back(entity->storedPlaylist->path);
            entityFree(entity);
        }
        linkFinish(conn);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> queueFiles() { return daemonQueueFiles(conn); }

    // What a poll would tell the playlist view.
    void refreshPlaylist()
    {
        reqStatus(conn);
        MpdStatus* status = linkReadStatus(conn);
        linkFinish(conn);
        playlist->updateStatus(SongChanged | PlaylistChanged | StateChanged, status, 0, nullptr);
        statusFree(status);
    }

    int daemonState() { return daemonStatus(conn).state; }

    std::vector<std::string> paths(const std::vector<int>& songs) const
    {
        std::vector<std::string> files;
        for (int index : songs)
            files.push_back(library[index].path);
        return files;
    }

    static MpdDaemon* daemon;
    static std::vector<LibrarySong> library;
};

MpdDaemon* PLBrowserDaemonTest::daemon = nullptr;
std::vector<LibrarySong> PLBrowserDaemonTest::library;

// On a scripted daemon that holds one stored playlist, "two".
class PLBrowserFakeTest : public PLBrowserFixture {
protected:
    void SetUp() override
    {
        PLBrowserFixture::SetUp();
        fake.reply("lsinfo \"\"", "playlist: two\nOK\n");
        build(linkOpen("127.0.0.1", fake.port(), 5.0f));
    }
    FakeMpd fake;
};

TEST_F(PLBrowserDaemonTest, ListsTheFixedRowsThenTheStoredPlaylists)
{
    view->draw(true, 0, false);
    EXPECT_EQ(kFixedRows, rowTexts(*view));
    EXPECT_EQ(PLBrowser::SavePlaylistRow, view->items[0].second);
    EXPECT_EQ(PLBrowser::AddAllSongsRow, view->items[3].second);

    storePlaylist("Ünï mix", {4});
    view->refresh();
    EXPECT_EQ(plus(kFixedRows, {"Ünï mix"}), rowTexts(*view));
    EXPECT_EQ(PLBrowser::StoredPlaylistRow, view->items[4].second);
}

// A tap before the first draw builds the rows and their touch table, and
// picks the very row it lands on.
TEST_F(PLBrowserDaemonTest, SelectReplacesTheQueueAndAppendAddsBehindIt)
{
    storePlaylist("two", {0, 1});
    send(reqAdd, library[5].path.c_str());
    EXPECT_EQ(PlaylistMode, command(TOUCH_TAP, 10, rowY(4)));
    EXPECT_EQ(paths({0, 1}), queueFiles());
    EXPECT_EQ(PlayStatePlay, daemonState());
    EXPECT_EQ("two", playlist->loadedName);

    EXPECT_EQ(PlaylistMode, commandOn("two", PLBROWSE_APPEND));
    EXPECT_EQ(paths({0, 1, 0, 1}), queueFiles());
    // On a fixed row append does nothing.
    EXPECT_EQ(PLBrowserMode, commandOn("New playlist", PLBROWSE_APPEND));
    EXPECT_EQ(4u, queueFiles().size());
    // A hold on any row asks for the context popup and sends nothing.
    EXPECT_EQ(SHOW_CONTEXT_POPUP, command(TOUCH_HOLD, 10, rowY(1)));
    EXPECT_EQ(4u, queueFiles().size());
}

// A stored playlist removed by another client after it was listed: choosing
// it sends no clear, no load and no play; the queue and the playlist's name
// stay, one line says why, and the list no longer shows it.
TEST_F(PLBrowserDaemonTest, SelectingAPlaylistRemovedElsewhereKeepsTheQueue)
{
    storePlaylist("gone", {0});
    storePlaylist("kept", {1});
    send(reqAdd, library[5].path.c_str());
    send(reqPlay, 0);
    playlist->setName("mine");
    view->draw(true, 0, false);
    send(reqRm, "gone");
    testing::internal::CaptureStdout();
    EXPECT_EQ(PLBrowserMode, commandOn("gone", PLBROWSE_SELECT));
    EXPECT_EQ(std::vector<std::string>{"unable to load the playlist gone: the daemon lists no such playlist"},
              linesStarting(testing::internal::GetCapturedStdout(), "unable to "));
    EXPECT_EQ(paths({5}), queueFiles());
    EXPECT_EQ(PlayStatePlay, daemonState());
    EXPECT_EQ("mine", playlist->loadedName);
    EXPECT_EQ(plus(kFixedRows, {"kept"}), rowTexts(*view));

    // One still there loads as before.
    EXPECT_EQ(PlaylistMode, commandOn("kept", PLBROWSE_SELECT));
    EXPECT_EQ(paths({1}), queueFiles());
    EXPECT_EQ("kept", playlist->loadedName);
}

TEST_F(PLBrowserDaemonTest, SaveProposesTheCounterAndAdvancesIt)
{
    send(reqAdd, library[2].path.c_str());
    view->draw(true, 0, false);
    EXPECT_EQ(KEYBOARD_SHOWN, commandOn("Save this playlist", PLBROWSE_SELECT));
    EXPECT_EQ("playlist_4", keyboard->getText());
    EXPECT_EQ(KEYBOARD_HIDDEN, command(PLBROWSE_NAME_DONE));
    EXPECT_EQ(std::vector<std::string>{"playlist_4"}, storedPlaylists());
    EXPECT_EQ(plus(kFixedRows, {"playlist_4"}), rowTexts(*view));
    EXPECT_EQ(5, config->getItemAsNum("nextPlaylistNum"));

    // Another name is saved as typed and leaves the counter.
    commandOn("Save this playlist", PLBROWSE_SELECT);
    EXPECT_EQ("playlist_5", keyboard->getText());
    keyboard->setup(PLBROWSE_NAME_DONE, "mine");
    EXPECT_EQ(KEYBOARD_HIDDEN, command(PLBROWSE_NAME_DONE));
    EXPECT_EQ((std::vector<std::string>{"mine", "playlist_4"}), storedPlaylists());
    EXPECT_EQ(5, config->getItemAsNum("nextPlaylistNum"));
}

// A stored playlist named like a fixed row survives a delete on that row;
// deleting the last row puts the cursor on the new last row, and the next
// command acts on that row as the list holds it, not as it was last drawn.
TEST_F(PLBrowserDaemonTest, DeleteOnlyStoredPlaylistsAndKeepTheCursorOnARow)
{
    storePlaylist("New playlist", {0});
    storePlaylist("second", {3});
    view->draw(true, 0, false);
    const std::vector<std::string> rows = rowTexts(*view);
    ASSERT_EQ(6u, rows.size());

    commandOn("New playlist", PLBROWSE_DEL);  // the fixed row
    EXPECT_EQ((std::vector<std::string>{"New playlist", "second"}), storedPlaylists());

    view->cursor = 5;
    view->draw(true, 0, false);
    const std::string last = view->selectedText;
    const std::string other = last == "second" ? "New playlist" : "second";
    command(PLBROWSE_DEL);
    EXPECT_EQ(std::vector<std::string>{other}, storedPlaylists());
    EXPECT_EQ(4, view->cursor);
    EXPECT_EQ(PlaylistMode, command(PLBROWSE_SELECT));
    EXPECT_EQ(paths({other == "second" ? 3 : 0}), queueFiles());
}

TEST_F(PLBrowserDaemonTest, NewRandomAndAllSongsRows)
{
    send(reqAdd, library[0].path.c_str());
    view->draw(true, 0, false);
    EXPECT_EQ(PLBrowserMode, commandOn("New playlist", PLBROWSE_SELECT));
    EXPECT_TRUE(queueFiles().empty());

    EXPECT_EQ(PlaylistMode, commandOn("Random playlist", PLBROWSE_SELECT));
    std::vector<std::string> library = paths({0, 1, 2, 3, 4, 5});
    std::sort(library.begin(), library.end());
    const std::vector<std::string> random = queueFiles();
    EXPECT_EQ(65u, random.size());  // a small library repeats its songs
    for (const std::string& file : random)
        EXPECT_TRUE(std::binary_search(library.begin(), library.end(), file)) << file;

    EXPECT_EQ(PlaylistMode, commandOn("Add every song", PLBROWSE_SELECT));
    std::vector<std::string> all = queueFiles();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(library, all);
}

TEST_F(PLBrowserDaemonTest, PlayPauseFollowsThePolledState)
{
    storePlaylist("one", {1});
    view->draw(true, 0, false);
    commandOn("one", PLBROWSE_SELECT);
    MpdStatus status{};
    status.state = PlayStatePlay;
    view->updateStatus(StateChanged, &status);
    command(PLBROWSE_PLAY_PAUSE);
    EXPECT_EQ(PlayStatePause, daemonState());
    command(PLBROWSE_PLAY_PAUSE);
    EXPECT_EQ(PlayStatePlay, daemonState());
}

// The queued block of a queue that was cleared and filled again is gone:
// the next song queued goes right behind the playing one, not behind where
// the old block ended.
TEST_F(PLBrowserDaemonTest, FillingTheQueueAnewForgetsTheQueuedBlock)
{
    for (const LibrarySong& song : library)
        send(reqAdd, song.path.c_str());
    send(reqPlay, 0);
    refreshPlaylist();
    const int xy[2] = {0, 0};
    playlist->cursor = 3;
    playlist->processCommand(PL_QUEUE_NEXT, 0, xy);
    ASSERT_EQ(1, playlist->lastQueued);

    view->draw(true, 0, false);
    commandOn("Add every song", PLBROWSE_SELECT);
    send(reqPlay, 0);
    refreshPlaylist();
    const std::string queued = queueFiles()[4];
    playlist->cursor = 4;
    playlist->processCommand(PL_QUEUE_NEXT, 0, xy);
    EXPECT_EQ(queued, queueFiles()[1]);
    EXPECT_EQ(1, playlist->lastQueued);
}

// Every command that clears the queue forgets the queued block; appending
// a stored playlist keeps it.
TEST_F(PLBrowserFakeTest, RowsThatClearTheQueueForgetTheQueuedBlock)
{
    const struct {
        const char* row;
        int code;
        int lastQueued;
    } cases[] = {{"two", PLBROWSE_APPEND, 3},         {"two", PLBROWSE_SELECT, -1},
                 {"New playlist", PLBROWSE_SELECT, -1}, {"Random playlist", PLBROWSE_SELECT, -1},
                 {"Add every song", PLBROWSE_SELECT, -1}};
    fake.reply("stats", "artists: 1\nalbums: 1\nsongs: 2\nOK\n");  // a library to add
    view->draw(true, 0, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + std::to_string(c.code));
        playlist->songs.assign(12, PlaylistSong{"t", "a", "f"});
        playlist->nowPlaying = 0;
        playlist->lastQueued = 3;
        commandOn(c.row, c.code);
        EXPECT_EQ(c.lastQueued, playlist->lastQueued);
    }
}

// A daemon whose database has no song: the every-song and random rows send
// no clear and no add, print one line and leave the view where it is.
TEST_F(PLBrowserFakeTest, EverySongAndRandomRowsOfAnEmptyLibraryKeepTheQueue)
{
    fake.reply("stats", "artists: 0\nalbums: 0\nsongs: 0\nuptime: 5\ndb_playtime: 0\nOK\n");
    view->draw(true, 0, false);
    for (const char* row : {"Add every song", "Random playlist"}) {
        SCOPED_TRACE(row);
        playlist->lastQueued = 2;
        fake.clearRequests();
        testing::internal::CaptureStdout();
        EXPECT_EQ(PLBrowserMode, commandOn(row, PLBROWSE_SELECT));
        EXPECT_EQ(std::vector<std::string>{"no songs of the library in the song database"},
                  linesStarting(testing::internal::GetCapturedStdout(), "no songs "));
        EXPECT_EQ(std::vector<std::string>{"stats"}, fake.requests());
        EXPECT_EQ(2, playlist->lastQueued);
    }
}

// A delete the daemon refuses (a playlist file of the music folder, which
// it lists but does not remove) is printed once, and the list read again.
TEST_F(PLBrowserFakeTest, ARefusedDeleteIsPrintedOnce)
{
    fake.reply("rm \"two\"", "ACK [50@0] {rm} No such playlist\n");
    view->draw(true, 0, false);
    fake.clearRequests();
    testing::internal::CaptureStdout();
    EXPECT_EQ(PLBrowserMode, commandOn("two", PLBROWSE_DEL));
    EXPECT_EQ(std::vector<std::string>{"unable to delete the playlist two: ACK [50@0] {rm} No such playlist"},
              linesStarting(testing::internal::GetCapturedStdout(), "unable to "));
    EXPECT_EQ((std::vector<std::string>{"rm \"two\"", "lsinfo \"\""}), fake.requests());
}

// A daemon whose queue holds five songs, for the library of six: an add or
// load past that is refused ("Playlist is too large"), and the refusal is
// printed once for the command, not once a song.
class PLBrowserFullQueueTest : public PLBrowserDaemonTest {
protected:
    static void SetUpTestSuite()
    {
        PLBrowserFixture::SetUpTestSuite();
        daemon = new MpdDaemon(MpdDaemon::testLibraryDir(), "max_playlist_length \"5\"\n");
        library = MpdDaemon::librarySongs(daemon->musicDir());
    }

    // The lines printed by one command that begin "unable to ".
    std::vector<std::string> refusalsOf(const std::string& row, int code)
    {
        testing::internal::CaptureStdout();
        commandOn(row, code);
        return linesStarting(testing::internal::GetCapturedStdout(), "unable to ");
    }
};

TEST_F(PLBrowserFullQueueTest, EverySongAndRandomRowsPrintTheRefusalOnce)
{
    view->draw(true, 0, false);
    EXPECT_EQ(std::vector<std::string>{"unable to add every song: ACK [51@0] {add} Playlist is too large"},
              refusalsOf("Add every song", PLBROWSE_SELECT));
    EXPECT_EQ(5u, queueFiles().size());

    const std::vector<std::string> random = refusalsOf("Random playlist", PLBROWSE_SELECT);
    ASSERT_EQ(1u, random.size());
    EXPECT_NE(std::string::npos, random[0].find(": ACK [51@0] {add} Playlist is too large")) << random[0];
    EXPECT_EQ(5u, queueFiles().size());
}

TEST_F(PLBrowserFullQueueTest, LoadingPastTheLimitPrintsTheRefusalOnce)
{
    std::ofstream six(daemon->playlistDir() + "/six.m3u");
    for (const LibrarySong& song : library)
        six << song.path << "\n";
    six.close();
    view->draw(true, 0, false);
    const std::string refusal = "unable to load the playlist six: ACK [51@0] {load} Playlist is too large";
    EXPECT_EQ(std::vector<std::string>{refusal}, refusalsOf("six", PLBROWSE_SELECT));
    // What fitted stays.
    const std::vector<std::string> kept = queueFiles();
    EXPECT_EQ(paths({0, 1, 2, 3, 4}), kept);
    EXPECT_EQ(std::vector<std::string>{refusal}, refusalsOf("six", PLBROWSE_APPEND));
    EXPECT_EQ(kept, queueFiles());

    // Taken: nothing printed.
    send(reqClear);
    EXPECT_TRUE(refusalsOf("New playlist", PLBROWSE_SELECT).empty());
}

// A save the daemon refuses is printed; the proposal's number moves on when
// the playlist was saved or the name was taken (the next proposal is then a
// free name), and not otherwise.
struct SaveAnswerCase {
    const char* what;
    const char* answer;
    const char* printed; // "" when nothing about the save is printed
    int nextNumber;
};

void PrintTo(const SaveAnswerCase& c, std::ostream* out)
{
    *out << c.what;
}

class PLBrowserSaveAnswer : public PLBrowserFixture, public ::testing::WithParamInterface<SaveAnswerCase> {
protected:
    void SetUp() override
    {
        PLBrowserFixture::SetUp();
        build(linkOpen("127.0.0.1", fake.port(), 5.0f));
    }
    FakeMpd fake;
};

TEST_P(PLBrowserSaveAnswer, AdvancesTheNumberOnlyForASavedOrTakenName)
{
    const SaveAnswerCase& c = GetParam();
    fake.reply("save \"playlist_4\"", c.answer);
    view->draw(true, 0, false);
    keyboard->setup(PLBROWSE_NAME_DONE, "playlist_4");
    testing::internal::CaptureStdout();
    EXPECT_EQ(KEYBOARD_HIDDEN, command(PLBROWSE_NAME_DONE));
    const std::string printed = testing::internal::GetCapturedStdout();
    if (*c.printed) {
        EXPECT_NE(std::string::npos,
            printed.find(std::string("unable to save the playlist as playlist_4: ") + c.printed))
            << printed;
    } else {
        EXPECT_EQ(std::string::npos, printed.find("unable to save")) << printed;
    }
    EXPECT_EQ(c.nextNumber, config->getItemAsNum("nextPlaylistNum"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PLBrowserSaveAnswer,
    ::testing::Values(SaveAnswerCase {"saved", "OK\n", "", 5},
        SaveAnswerCase {"name taken", "ACK [56@0] {save} Playlist already exists\n",
            "ACK [56@0] {save} Playlist already exists", 5},
        SaveAnswerCase {"name refused", "ACK [2@0] {save} playlist name is invalid\n",
            "ACK [2@0] {save} playlist name is invalid", 4},
        SaveAnswerCase {"full disk", "ACK [52@0] {save} No space left on device\n",
            "ACK [52@0] {save} No space left on device", 4}));

// Without a daemon the view has no rows, and no command but navigation does
// anything; the keyboard still closes.
// Seven stored playlists under the four fixed rows: every row, the
// cursor's too, stays inside the list area (its rows start under the title).
TEST_F(PLBrowserDaemonTest, SevenStoredPlaylistsStayInsideTheListArea)
{
    for (int number = 0; number < 7; ++number)
        storePlaylist("stored " + std::to_string(number), {0});
    drawRowsVisibly();
    build(conn);
    view->draw(true, 0, false);
    ASSERT_EQ(11u, view->items.size());
    expectEveryRowInsideTheList(*view);
}

class PLBrowserWithoutDaemonTest : public PLBrowserFixture {
protected:
    void SetUp() override
    {
        PLBrowserFixture::SetUp();
        build(nullptr);
    }
};

TEST_F(PLBrowserWithoutDaemonTest, NoRowsAndNothingHappens)
{
    EXPECT_TRUE(view->draw(true, 0, false));
    EXPECT_TRUE(view->items.empty());
    for (int code : {PLBROWSE_SELECT, PLBROWSE_APPEND, PLBROWSE_DEL, PLBROWSE_PLAY_PAUSE, DOWN, UP, RIGHT})
        EXPECT_EQ(PLBrowserMode, command(code)) << code;
    EXPECT_EQ(PLBrowserMode, command(TOUCH_TAP, 10, rowY(0)));
    EXPECT_EQ(PLBrowserMode, command(TOUCH_HOLD, 10, rowY(0)));
    EXPECT_EQ(0, view->cursor);
    EXPECT_EQ(KEYBOARD_HIDDEN, command(PLBROWSE_NAME_DONE));
    EXPECT_EQ(4, config->getItemAsNum("nextPlaylistNum"));
}

// The view in the frame loop: the stored playlists are read again each time
// the view is entered, so that one saved or removed by another client in
// the meantime shows as it is.
class PLBrowserFrameTest : public AppRun {
protected:
    std::vector<std::string> storedRows() const
    {
        std::vector<std::string> names;
        for (const auto& row : app.plBrowser->items)
            if (row.second == PLBrowser::StoredPlaylistRow)
                names.push_back(row.first);
        return names;
    }
};

TEST_F(PLBrowserFrameTest, EnteringTheViewReadsTheStoredPlaylistsAgain)
{
    fake.reply("status", kStatusStopped);
    fake.reply("lsinfo \"\"", "playlist: a\nOK\n");
    fake.reply("lsinfo \"\"", "playlist: a\nplaylist: saved elsewhere\nOK\n");
    fake.reply("lsinfo \"\"", "playlist: saved elsewhere\nOK\n");
    layOut(0, "mode=1\nvol=10\nplaying=0\n");
    startApp();
    settle();
    runFrame(app, SHOW_PLAYLISTS);
    EXPECT_EQ(std::vector<std::string>{"a"}, storedRows());
    runFrame(app);
    EXPECT_EQ(std::vector<std::string>{"a"}, storedRows()) << "read once a visit";
    runFrame(app, SHOW_LIBRARY);
    runFrame(app, SHOW_PLAYLISTS);
    EXPECT_EQ((std::vector<std::string>{"a", "saved elsewhere"}), storedRows());
    runFrame(app, SHOW_PLAYLIST);
    runFrame(app, SHOW_PLAYLISTS);
    EXPECT_EQ(std::vector<std::string>{"saved elsewhere"}, storedRows());
    runFrame(app, DETACH_CLIENT);
    finish();
}

}  // namespace
