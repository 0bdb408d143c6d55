// The song-database rebuild against the scripted fake daemon: the wait while
// the daemon updates, the reconnects, the stored values, the failures that
// must keep the old rows, the busy flags and the update command.

#include "views/DbUpdateBlock.h"
#include "views/DbUpdateThread.h"
#include "views/SongDb.h"

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "support/MpdDaemon.h"
#include "support/AppTestRun.h"
#include "SongDbTestDb.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using songdbtest::ScratchDb;

namespace {

const char* const kIdle = "volume: 50\nstate: stop\nOK\n";
const char* const kUpdating = "volume: 50\nstate: stop\nupdating_db: 3\nOK\n";
const char* const kListing = "listallinfo \"\"";

const std::vector<std::string> kOldRows = {"old/a.ogg|Old|A|Someone|Jazz", "old/b.ogg|Old|B|Someone|Jazz"};

std::string song(const std::string& file, const std::string& tags = "")
{
    return "file: " + file + "\nTime: 10\n" + tags;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class SongDbRebuild : public ::testing::Test {
protected:
    SongDbRebuild()
    {
        scratch.exec("insert into songs values ('old/a.ogg', 'Old', 'A', 'Someone', 'Jazz'),"
                     " ('old/b.ogg', 'Old', 'B', 'Someone', 'Jazz')");
        // An index of an awkward name besides the layout's: the rebuild must keep every one.
        scratch.exec("create index \"by \"\"genre\"\"\" on songs (genre, artist)");
        indexesBefore = scratch.indexStatements();
        songDb.retryWaitMs = 50;
    }

    // Runs one rebuild on this thread and returns what it printed.
    std::string rebuild()
    {
        testing::internal::CaptureStdout();
        songDb.update();
        return testing::internal::GetCapturedStdout();
    }

    void expectRebuildEnded()
    {
        EXPECT_FALSE(songDb.updating);
        EXPECT_EQ(songDb.connection, nullptr);
        EXPECT_EQ(scratch.indexStatements(), indexesBefore);
    }

    ScratchDb scratch;
    std::vector<std::string> indexesBefore;
    FakeMpd daemon;
    SongDb songDb{"127.0.0.1", daemon.port(), 2, scratch.file};
};

TEST_F(SongDbRebuild, StoresTheListingsSongsWithTheirStoredValues)
{
    daemon.reply("status", kIdle);
    daemon.reply(kListing,
                 "directory: plain\n" + song("plain/01 one.ogg", "Artist: Band\nAlbum: Record\nTitle: One\nGenre: Pop\n") +
                     song("plain/untagged.flac") + "directory: odd\n" +
                     song("odd/say \"hi\".ogg", "Title: Say \"Hi\"\nArtist: The \"B\"\nAlbum: \"A\"\nGenre: G\"\n") +
                     song("odd/it's; drop.ogg", "Artist: \nTitle: \n") + song("top-level.mp3") +
                     "playlist: saved\nOK\n");
    std::string printed = rebuild();

    EXPECT_EQ(scratch.rows(), (std::vector<std::string>{
                                  "odd/it's; drop.ogg|--Unknown--|it's; drop.ogg|--Unknown--|--Unknown--",
                                  "odd/say \"hi\".ogg|'A'|Say 'Hi'|The 'B'|G'",
                                  "plain/01 one.ogg|Record|One|Band|Pop",
                                  "plain/untagged.flac|--Unknown--|untagged.flac|--Unknown--|--Unknown--",
                                  "top-level.mp3|--Unknown--|top-level.mp3|--Unknown--|--Unknown--",
                              }));
    EXPECT_EQ(printed, "finished updating mpd db\nupdating song db\ncommitting 5 songs\nupdated song db\n");
    expectRebuildEnded();
}

TEST_F(SongDbRebuild, WaitsWhileTheDaemonUpdates)
{
    daemon.reply("status", kUpdating);
    daemon.reply("status", kUpdating);
    daemon.reply("status", kIdle);
    daemon.reply(kListing, song("a.ogg") + song("b.ogg") + "directory: d\n" + song("d/c.ogg") + "directory: e\nOK\n");
    std::string printed = rebuild();

    EXPECT_EQ(printed,
              "still updating mpd db\nstill updating mpd db\nfinished updating mpd db\n"
              "updating song db\ncommitting 3 songs\nupdated song db\n");
    EXPECT_EQ(scratch.rows().size(), 3u);
    EXPECT_EQ(daemon.connectionCount(), 1);
}

TEST_F(SongDbRebuild, RetriesAnUnansweringDaemonAndReconnectsFromTheFourthFailure)
{
    // The first three scripted answers drop the connection; later looks on a
    // dropped connection fail without reaching the daemon.
    for (int i = 0; i < 3; ++i) daemon.replyAndClose("status", "");
    daemon.reply("status", kIdle);
    daemon.reply(kListing, song("a.ogg") + "OK\n");
    std::string printed = rebuild();

    // Looks: 1 dropped, 2-4 dead (reconnect after 4), 5 dropped (reconnect),
    // 6 dropped (reconnect), 7 answered.
    EXPECT_EQ(countOf(printed, "unable to get status, trying again in 5 secs...\nmpd error: "), 6u) << printed;
    EXPECT_EQ(daemon.connectionCount(), 4);
    EXPECT_NE(printed.find("finished updating mpd db\nupdating song db\ncommitting 1 songs\nupdated song db\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(scratch.rows(), (std::vector<std::string>{"a.ogg|--Unknown--|a.ogg|--Unknown--|--Unknown--"}));
}

TEST_F(SongDbRebuild, AFailedListingKeepsTheOldRows)
{
    struct Case {
        const char* what;
        void (*script)(FakeMpd&);
    };
    const Case cases[] = {
        {"dropped before its first byte (the daemon's output limit)",
         [](FakeMpd& d) { d.replyAndClose(kListing, ""); }},
        {"dropped in the middle",
         [](FakeMpd& d) { d.replyAndClose(kListing, song("new/1.ogg") + song("new/2.ogg") + "file: new/3"); }},
        {"refused", [](FakeMpd& d) { d.reply(kListing, song("new/1.ogg") + "ACK [5@0] {listallinfo} no\n"); }},
    };
    // Scripted replies to one line are used in order: script them all first.
    daemon.reply("status", kIdle);
    for (const Case& c : cases) c.script(daemon);
    daemon.reply(kListing, song("new/1.ogg") + "OK\n");
    for (const Case& c : cases) {
        std::string printed = rebuild();
        EXPECT_EQ(scratch.rows(), kOldRows) << c.what;
        EXPECT_NE(printed.find("updating song db\nmpd error: "), std::string::npos) << c.what << ": " << printed;
        EXPECT_EQ(printed.find("committing"), std::string::npos) << c.what;
        EXPECT_EQ(printed.find("updated song db"), std::string::npos) << c.what;
        expectRebuildEnded();
    }
    // The handle is usable again: a good listing replaces the rows.
    rebuild();
    EXPECT_EQ(scratch.rows().size(), 1u);
}

TEST_F(SongDbRebuild, AFailedInsertKeepsTheOldRows)
{
    scratch.exec("create trigger refuse before insert on songs when new.path = 'bad.ogg'"
                 " begin select raise(abort, 'refused row'); end");
    daemon.reply("status", kIdle);
    daemon.reply(kListing, song("good.ogg") + song("bad.ogg") + song("never.ogg") + "OK\n");
    std::string printed = rebuild();

    EXPECT_EQ(scratch.rows(), kOldRows);
    EXPECT_NE(printed.find("updating song db\nsql error: refused row\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("committing"), std::string::npos);
    expectRebuildEnded();
}

TEST_F(SongDbRebuild, QueriesRunSafelyBesideRebuildsThatCommitOrRollBack)
{
    std::string listing;
    for (int i = 0; i < 1500; ++i)
        listing += song("f" + std::to_string(i % 30) + "/" + std::to_string(i) + ".ogg",
                        "Album: A" + std::to_string(i % 50) + "\nTitle: T" + std::to_string(i) + "\n");
    daemon.reply("status", kIdle);
    for (int round = 0; round < 4; ++round) {
        daemon.reply(kListing, listing + "OK\n");
        daemon.replyAndClose(kListing, listing);  // cut before its end: rolled back
    }
    testing::internal::CaptureStdout();
    std::thread rebuilds([this] {
        for (int round = 0; round < 8; ++round) songDb.update();
    });
    int queries = 0;
    std::string thrown;
    while (songDb.updating || queries == 0 || daemon.requests().size() < 16) {
        try {
            songDb.albums("");
            songDb.songsByPathPrefix("f1");
        } catch (const std::exception& error) {
            thrown = error.what();
            break;
        }
        ++queries;
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // a user's pace, faster
    }
    rebuilds.join();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(thrown, "");
    EXPECT_EQ(countOf(printed, "updated song db\n"), 4u) << printed;
    EXPECT_EQ(countOf(printed, "sql error"), 0u) << printed;
    EXPECT_EQ(scratch.rows().size(), 1500u);
    expectRebuildEnded();
}

// Waits up to two seconds for the condition.
template <class Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < 200 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

class SongDbThread : public SongDbRebuild {
protected:
    SongDbThread() { block.songDb = &songDb; }
    ~SongDbThread() override
    {
        stopDbUpdate(&block);
        joinDbUpdateThread(&thread);
        linkClose(shared);
    }

    DbUpdateBlock block;
    SDL_Thread* thread = nullptr;
    MpdConnection* shared = linkOpen("127.0.0.1", daemon.port(), 2.0f);  // main's connection
};

TEST_F(SongDbThread, MissingTableEndsTheRebuildAndClearsTheBusyFlags)
{
    scratch.exec("drop table songs");
    daemon.reply("status", kIdle);
    daemon.reply(kListing, song("a.ogg") + "OK\n");
    testing::internal::CaptureStdout();
    thread = startDbUpdateThread(&block);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(block.busy);  // set before the thread has run at all
    joinDbUpdateThread(&thread);
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_NE(printed.find("sql error: no such table: songs\nunable to deleno such table: songs\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("updated song db"), std::string::npos);
    EXPECT_FALSE(block.busy);
    EXPECT_FALSE(songDb.updating);
    EXPECT_EQ(songDb.connection, nullptr);

    // A later update is accepted.
    testing::internal::CaptureStdout();
    runUpdateDbCommand(shared, &block, &thread);
    joinDbUpdateThread(&thread);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> sent = daemon.requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "update \"\""), 1);
}

TEST_F(SongDbThread, QuittingEndsTheWaitForABusyDaemonAtOnce)
{
    songDb.retryWaitMs = 5000;  // the program's wait
    daemon.reply("status", kUpdating);
    testing::internal::CaptureStdout();
    thread = startDbUpdateThread(&block);
    ASSERT_TRUE(daemon.waitForRequests(1));
    ASSERT_TRUE(eventually([&] { return songDb.updating.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // inside the 5-second pause

    auto start = std::chrono::steady_clock::now();
    stopDbUpdate(&block);
    joinDbUpdateThread(&thread);
    auto waited = std::chrono::steady_clock::now() - start;
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_LT(waited, std::chrono::milliseconds(500));
    EXPECT_EQ(printed, "still updating mpd db\nsong db update stopped\n");
    EXPECT_FALSE(block.busy);
    EXPECT_FALSE(songDb.updating);
    EXPECT_EQ(songDb.connection, nullptr);
    EXPECT_EQ(scratch.rows(), kOldRows);
}

// A listing that never ends (songs without end, or silence after a few)
// holds the rebuild well past any time-out; quitting ends it at once and
// keeps the old rows.
TEST_F(SongDbThread, QuittingEndsAListingThatNeverEnds)
{
    struct Case {
        const char* what;
        std::string repeated;  // "" goes silent after the first song
    };
    for (const Case& c : {Case{"flood", song("more.ogg")}, Case{"silent", ""}}) {
        SCOPED_TRACE(c.what);
        FakeMpd peer;
        SongDb rebuilding{"127.0.0.1", peer.port(), 30, scratch.file};  // a time-out far beyond the test's bounds
        DbUpdateBlock ownBlock;
        ownBlock.songDb = &rebuilding;
        peer.reply("status", kIdle);
        if (c.repeated.empty())
            peer.reply(kListing, song("first.ogg"));
        else
            peer.floodReply(kListing, song("first.ogg"), c.repeated);
        testing::internal::CaptureStdout();
        SDL_Thread* rebuild = startDbUpdateThread(&ownBlock);
        ASSERT_TRUE(peer.waitForRequests(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well inside the listing
        EXPECT_TRUE(ownBlock.busy);

        auto start = std::chrono::steady_clock::now();
        stopDbUpdate(&ownBlock);
        joinDbUpdateThread(&rebuild);
        auto waited = std::chrono::steady_clock::now() - start;
        std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_LT(waited, std::chrono::milliseconds(1000));  // far less in fact; the time-out is 30 s
        EXPECT_NE(printed.find("mpd error: connection closed\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("song db left as it was\nsong db update stopped\n"), std::string::npos) << printed;
        EXPECT_FALSE(ownBlock.busy);
        EXPECT_EQ(rebuilding.connection, nullptr);
        EXPECT_EQ(scratch.rows(), kOldRows);
    }
}

TEST_F(SongDbThread, UpdateCommandStartsARebuildOnlyWhenNothingUpdates)
{
    struct Case {
        const char* what;
        const char* status;  // the reply to main's "status"
        bool busy;
        bool connected;
        const char* printed;
    };
    const Case refused[] = {
        {"the daemon updates", kUpdating, false, true, "already updating....\n"},
        {"a rebuild runs", kIdle, true, true, "already updating....\n"},
        {"no status", "ACK [5@0] {status} no\n", false, true, "unable to get status, song db not updated\n"},
        {"no daemon started", kIdle, false, false, "no daemon connection, song db not updated\n"},
    };
    // Scripted replies to one line are used in order, the last repeating.
    for (const Case& c : refused)
        if (c.connected) daemon.reply("status", c.status);
    daemon.reply("status", kIdle);
    for (const Case& c : refused) {
        daemon.clearRequests();
        block.busy = c.busy;
        testing::internal::CaptureStdout();
        runUpdateDbCommand(c.connected ? shared : nullptr, &block, &thread);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
        EXPECT_EQ(thread, nullptr) << c.what;
        EXPECT_EQ(block.busy, c.busy) << c.what;
        for (const std::string& line : daemon.requests()) EXPECT_NE(line, "update \"\"") << c.what;
    }
    block.busy = false;

    // Accepted: "update" for the whole library, then a thread that is busy at once.
    daemon.reply(kListing, song("a.ogg") + "OK\n", 400);
    daemon.clearRequests();
    testing::internal::CaptureStdout();
    runUpdateDbCommand(shared, &block, &thread);
    EXPECT_NE(thread, nullptr);
    EXPECT_TRUE(block.busy);

    // A second request while it runs is refused at once, without waiting for it.
    auto start = std::chrono::steady_clock::now();
    runUpdateDbCommand(shared, &block, &thread);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(eventually([&] { return !block.busy; }));

    // After it has finished, the next request waits for the old thread and starts another.
    runUpdateDbCommand(shared, &block, &thread);
    EXPECT_NE(thread, nullptr);
    joinDbUpdateThread(&thread);
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(countOf(printed, "already updating....\n"), 1u) << printed;
    EXPECT_EQ(countOf(printed, "updated song db\n"), 2u) << printed;
    std::vector<std::string> sent = daemon.requests();
    EXPECT_EQ(sent[0], "status");
    EXPECT_EQ(sent[1], "update \"\"");
    EXPECT_EQ(scratch.rows(), (std::vector<std::string>{"a.ogg|--Unknown--|a.ogg|--Unknown--|--Unknown--"}));
}

}  // namespace

namespace {

// The whole road against the real daemon: the update command, the wait for
// the daemon's own rescan, the listing of the generated library.
TEST(SongDbRealDaemon, UpdateCommandRebuildsFromTheGeneratedLibrary)
{
    MpdDaemon daemon;
    ScratchDb scratch;
    scratch.exec("insert into songs values ('gone.ogg', 'Old', 'Gone', 'Someone', 'Jazz')");
    SongDb songDb("127.0.0.1", daemon.port(), 3, scratch.file);
    songDb.retryWaitMs = 100;
    DbUpdateBlock block;
    block.songDb = &songDb;
    SDL_Thread* thread = nullptr;
    MpdConnection* shared = linkOpen("127.0.0.1", daemon.port(), 3.0f);
    ASSERT_EQ(shared->errorKind, 0) << shared->errorText;

    testing::internal::CaptureStdout();
    runUpdateDbCommand(shared, &block, &thread);
    ASSERT_NE(thread, nullptr);
    joinDbUpdateThread(&thread);
    std::string printed = testing::internal::GetCapturedStdout();
    linkClose(shared);

    EXPECT_NE(printed.find("finished updating mpd db\nupdating song db\ncommitting 6 songs\nupdated song db\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(scratch.rows(),
              (std::vector<std::string>{
                  "Alpha Artist/First Album/01 Opening.flac|First Album|Opening|Alpha Artist|Rock",
                  "Alpha Artist/First Album/02 Second Step.flac|First Album|Second Step|Alpha Artist|Rock",
                  "Alpha Artist/Second Album/01 Return.flac|Second Album|Return|Alpha Artist|Pop",
                  "Beta \"Quoted\" Band/Back\\Slash Album/01 Say \"Hi\".flac|Back\\Slash Album|Say 'Hi'|"
                  "Beta 'Quoted' Band|Jazz",
                  "untagged.flac|--Unknown--|untagged.flac|--Unknown--|--Unknown--",
                  "Ünïcödé Ärtist/Café Älbum/01 Naïve Söng.flac|Café Älbum|Naïve Söng|Ünïcödé Ärtist|Wörld",
              }));
    EXPECT_FALSE(block.busy);

    // The library's lists read the rebuilt rows.
    testing::internal::CaptureStdout();
    EXPECT_EQ(songDb.artists(""),
              (std::vector<std::string>{"--Unknown--", "Alpha Artist", "Beta 'Quoted' Band", "Ünïcödé Ärtist"}));
    EXPECT_EQ(songDb.songsByPathPrefix("Alpha Artist/First Album"),
              (std::vector<SongRow>{{"Opening", "Alpha Artist/First Album/01 Opening.flac"},
                                    {"Second Step", "Alpha Artist/First Album/02 Second Step.flac"}}));
    testing::internal::GetCapturedStdout();
}

// A song whose title is longer than the client's receive buffer is stored
// with its title cut, beside every other song.
TEST(SongDbRealDaemon, RebuildStoresASongWithATitleLongerThanTheBuffer)
{
    char pattern[] = "/tmp/tarvu-longtag-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string music = pattern;
    std::string title(60000, 'T');
    MpdDaemon::makeTitledFlac(music + "/long/song.flac", title);
    MpdDaemon::makeTitledFlac(music + "/other/short.flac", "Short");
    {
        MpdDaemon daemon(music);
        ScratchDb scratch;
        SongDb songDb("127.0.0.1", daemon.port(), 3, scratch.file);
        testing::internal::CaptureStdout();
        songDb.update();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("committing 2 songs"), std::string::npos) << printed;
        std::string cut(kMpdBufferSize - 1 - strlen("Title: "), 'T');
        EXPECT_EQ(scratch.rows(), (std::vector<std::string>{
                                      "long/song.flac|--Unknown--|" + cut + "|--Unknown--|--Unknown--",
                                      "other/short.flac|--Unknown--|Short|--Unknown--|--Unknown--",
                                  }));
    }
    std::filesystem::remove_all(music);
}

}  // namespace

namespace {

// The frame loop's UPDATE_DB: the rebuild thread is busy as soon as the frame
// has started it, a second request is refused without waiting, and quitting
// ends a rebuild that waits for a daemon that no longer answers.
class SongDbInTheFrameLoop : public AppRun {};

TEST_F(SongDbInTheFrameLoop, UpdateIsBusyAtOnceAndQuitEndsItsWait)
{
    layOut();
    fake.reply("status", kStatusStopped);
    startApp();
    settle();
    ASSERT_NE(app.dbUpdate, nullptr);
    ASSERT_EQ(app.dbUpdate->songDb, app.songDb);

    // The frame's own "status" is answered; every later one is refused, so
    // the rebuild keeps waiting. (The frame's mutex is recursive: holding it
    // keeps the status thread from taking that one answer.)
    SDL_mutexP(app.statusBlock.mutex);
    fake.reply("status", "ACK [5@0] {status} busy\n");
    testing::internal::CaptureStdout();
    runFrame(app, UPDATE_DB);
    EXPECT_TRUE(app.dbUpdate->busy);
    EXPECT_NE(app.dbUpdateThread, nullptr);
    SDL_mutexV(app.statusBlock.mutex);
    ASSERT_TRUE(fake.waitForRequests(1));

    auto start = std::chrono::steady_clock::now();
    runFrame(app, UPDATE_DB);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the rebuild is in its 5-second pause

    start = std::chrono::steady_clock::now();
    runFrame(app, DETACH_CLIENT);
    shutDown(app);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    std::string printed = testing::internal::GetCapturedStdout();

    std::vector<std::string> sent = fake.requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "update \"\""), 1);
    EXPECT_NE(printed.find("unable to get status, trying again in 5 secs..."), std::string::npos) << printed;
    EXPECT_NE(printed.find("song db update stopped"), std::string::npos) << printed;
    EXPECT_FALSE(app.dbUpdate->busy);
    EXPECT_EQ(app.dbUpdateThread, nullptr);
}

}  // namespace
