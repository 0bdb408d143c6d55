// End-to-end: the requests the player uses, against the real daemon.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mpdclient/MpdClient.h"
#include "support/MpdDaemon.h"

namespace {

// Sends requests to a running daemon and compares the records read back with the known song
// library. One daemon serves all tests of the fixture, while each test opens its own connection
// and starts with an empty queue. Other daemon state outlives a test, so tests that change modes
// or store a playlist undo it. A request's reply is read to its end before the next request, and
// records from the readers belong to the test, which frees them. Tests that end the daemon or need
// another library start their own.
class DaemonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { daemon = new MpdDaemon(); }
    static void TearDownTestSuite()
    {
        delete daemon;
        daemon = nullptr;
    }
    // A failed ASSERT here keeps the test body from running, but TearDown still closes the
    // connection. The queue is cleared because positions and lengths below count from zero.
    void SetUp() override
    {
        conn = linkOpen("127.0.0.1", daemon->port(), 3.0f);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
        reqClear(conn);
        finishOk();
    }
    void TearDown() override { linkClose(conn); }

    // Reads the reply to its end and expects no failure.
    void finishOk(const char* what = "")
    {
        linkFinish(conn);
        EXPECT_EQ(conn->errorKind, 0) << what << ": " << conn->errorText;
    }
    // linkNextEntity returns null both at the end of a listing and on failure, so errorKind tells
    // the two apart. After a failure the vector holds what was read before it. The caller frees
    // the entities.
    std::vector<MpdEntity*> entities()
    {
        std::vector<MpdEntity*> all;
        while (MpdEntity* entity = linkNextEntity(conn))
            all.push_back(entity);
        EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
        return all;
    }
    // The pointers stay in the vector after this, so it must not be read again.
    static void freeAll(std::vector<MpdEntity*>& all)
    {
        for (MpdEntity* entity : all)
            entityFree(entity);
    }
    // Reads the reply to its end, so another request can follow directly. The result can be null
    // and is the caller's to free.
    MpdStatus* status()
    {
        reqStatus(conn);
        MpdStatus* current = linkReadStatus(conn);
        finishOk("status");
        return current;
    }
    // An absent tag is a null pointer, from which a std::string must not be built; it compares
    // equal to an empty expected value.
    static std::string text(const char* value) { return value ? value : ""; }

    static MpdDaemon* daemon;
    MpdConnection* conn = nullptr;
};
MpdDaemon* DaemonTest::daemon = nullptr;

TEST_F(DaemonTest, TrickyPathsAndTagsRoundTripThroughAddIdAndPlaylistInfo)
{
    std::vector<LibrarySong> songs = MpdDaemon::librarySongs(daemon->musicDir());
    ASSERT_EQ(songs.size(), 6u);
    std::vector<int> ids;
    for (const LibrarySong& song : songs) {
        // reqAddId sends the request and also reads the id from the reply, but the closing "OK" is
        // left for finishOk.
        ids.push_back(reqAddId(conn, song.path.c_str()));
        finishOk(song.path.c_str());
        EXPECT_GE(ids.back(), 0) << song.path;
    }
    // -1 asks for the whole queue instead of one position.
    reqPlaylistInfo(conn, -1);
    std::vector<MpdEntity*> queue = entities();
    ASSERT_EQ(queue.size(), songs.size());
    for (size_t i = 0; i < songs.size(); ++i) {
        ASSERT_EQ(queue[i]->kind, EntitySong);
        const MpdSong* song = queue[i]->song;
        EXPECT_EQ(text(song->file), songs[i].path);
        EXPECT_EQ(text(song->artist), songs[i].artist);
        EXPECT_EQ(text(song->album), songs[i].album);
        EXPECT_EQ(text(song->title), songs[i].title);
        EXPECT_EQ(text(song->genre), songs[i].genre);
        EXPECT_EQ(text(song->track), songs[i].track);
        EXPECT_EQ(text(song->date), songs[i].date);
        EXPECT_EQ(song->time, songs[i].seconds);
        // Holds because the queue was empty and each addid appends, so the library order is the
        // queue order.
        EXPECT_EQ(song->pos, static_cast<int>(i));
        EXPECT_EQ(song->id, ids[i]);
    }
    freeAll(queue);
}

TEST_F(DaemonTest, PlaybackControlRequests)
{
    std::vector<LibrarySong> songs = MpdDaemon::librarySongs(daemon->musicDir());
    reqAdd(conn, songs[0].path.c_str());
    finishOk("add");
    int id = reqAddId(conn, songs[1].path.c_str());
    finishOk("addid");
    // The queue goes from songs 0, 1 to 1, 0 by this move and back to 0, 1 by the next. Position 0
    // is then songs[0] again, which the total time checked below relies on.
    reqMoveId(conn, id, 0);
    finishOk("moveid");
    reqMove(conn, 0, 1);
    finishOk("move");
    reqPlay(conn, 0);
    finishOk("play");
    reqNext(conn);
    finishOk("next");
    reqPrevious(conn);
    finishOk("previous");
    reqSetVol(conn, 40);
    finishOk("setvol");
    reqRandom(conn, 1);
    finishOk("random");
    reqRepeat(conn, 1);
    finishOk("repeat");
    // (This daemon answers "next" only at the song's end after seek, pause and resume: keep that order out.)
    reqSeek(conn, 0, 5);
    finishOk("seek");
    reqPause(conn, 1);
    finishOk("pause");
    // Read while paused, so the elapsed time stays at the 5 s of the seek.
    MpdStatus* paused = status();
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->state, PlayStatePause);
    EXPECT_EQ(paused->playlistLength, 2);
    EXPECT_EQ(paused->elapsedTime, 5);
    EXPECT_EQ(paused->totalTime, songs[0].seconds);
    EXPECT_EQ(paused->sampleRate, 8000);
    statusFree(paused);
    reqPause(conn, 0);
    finishOk("unpause");
    reqCurrentSong(conn);
    MpdEntity* current = linkNextEntity(conn);
    ASSERT_NE(current, nullptr) << conn->errorText;
    EXPECT_EQ(current->kind, EntitySong);
    entityFree(current);
    finishOk("currentsong");
    MpdStatus* playing = status();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->volume, 40);
    EXPECT_EQ(playing->random, 1);
    EXPECT_EQ(playing->repeat, 1);
    EXPECT_EQ(playing->state, PlayStatePlay);
    statusFree(playing);
    // Both modes belong to the shared daemon and would carry over into later tests.
    reqRandom(conn, 0);
    finishOk("random off");
    reqRepeat(conn, 0);
    finishOk("repeat off");
    reqStop(conn);
    finishOk("stop");
    reqDelete(conn, 1);
    finishOk("delete");
    MpdStatus* stopped = status();
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->state, PlayStateStop);
    EXPECT_EQ(stopped->playlistLength, 1);
    statusFree(stopped);
}

TEST_F(DaemonTest, BrowsingRequests)
{
    reqLsInfo(conn, "");
    std::vector<MpdEntity*> top = entities();
    int directories = 0, files = 0;
    // Only folders and songs are counted, so a stored playlist in the same listing would not
    // change the result.
    for (MpdEntity* entity : top) {
        if (entity->kind == EntityDirectory)
            ++directories;
        if (entity->kind == EntitySong)
            ++files;
    }
    EXPECT_EQ(directories, 3);
    EXPECT_EQ(files, 1); // untagged.flac
    freeAll(top);

    reqListAllInfo(conn, "");
    std::vector<MpdEntity*> all = entities();
    int songs = 0;
    for (MpdEntity* entity : all)
        songs += entity->kind == EntitySong;
    EXPECT_EQ(songs, 6);
    freeAll(all);

    reqListAll(conn, "");
    std::vector<MpdEntity*> paths = entities();
    // Unlike the listing above, where only songs are counted, folders count here too: 13 entries.
    EXPECT_EQ(paths.size(), 6u + 7u); // six songs and seven folders
    freeAll(paths);
    finishOk("listall");

    reqList(conn, ListTableAlbum, "Beta \"Quoted\" Band");
    std::vector<std::string> albums;
    // Each name is a separate C allocation, so it is copied into the vector and then released with
    // free.
    while (char* album = linkNextAlbum(conn)) {
        albums.push_back(album);
        free(album);
    }
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    EXPECT_EQ(albums, std::vector<std::string> {"Back\\Slash Album"});

    // A text beginning with "(" must reach the daemon as an artist, not a filter.
    reqList(conn, ListTableAlbum, "(Not an expression");
    // Null without an error is an empty result. Read as a filter, the unclosed bracket would have
    // brought an error from the daemon instead.
    EXPECT_EQ(linkNextAlbum(conn), nullptr);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;

    // A null artist means no restriction, so every artist is listed.
    reqList(conn, ListTableArtist, nullptr);
    std::vector<std::string> artists;
    while (char* artist = linkNextArtist(conn)) {
        artists.push_back(artist);
        free(artist);
    }
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    // The empty name in front stands for songs without an artist tag.
    std::vector<std::string> expected {"", "Alpha Artist", "Beta \"Quoted\" Band", "Ünïcödé Ärtist"};
    EXPECT_EQ(artists, expected);

    reqUpdate(conn, "");
    EXPECT_GT(linkReadUpdateJob(conn), 0);
    finishOk("update");
}

TEST_F(DaemonTest, StoredPlaylistsWithTrickyNames)
{
    // Quotes, a backslash and non-ASCII letters must survive being quoted in the request and
    // coming back in a listing.
    const char* name = "Mix \"één\" \\ 2";
    std::vector<LibrarySong> songs = MpdDaemon::librarySongs(daemon->musicDir());
    reqAdd(conn, songs[3].path.c_str());
    finishOk("add");
    reqSave(conn, name);
    finishOk("save");
    // Emptied so that the single entry found after loading can only come from the stored playlist.
    reqClear(conn);
    finishOk("clear");
    reqLsInfo(conn, "");
    std::vector<MpdEntity*> top = entities();
    bool found = false;
    for (MpdEntity* entity : top) {
        found |= entity->kind == EntityStoredPlaylist && text(entity->storedPlaylist->path) == name;
    }
    EXPECT_TRUE(found);
    freeAll(top);
    reqLoad(conn, name);
    finishOk("load");
    reqPlaylistInfo(conn, -1);
    std::vector<MpdEntity*> queue = entities();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(text(queue[0]->song->file), songs[3].path);
    freeAll(queue);
    // Clearing the queue does not remove a stored playlist, so it is deleted here for the tests
    // that follow.
    reqRm(conn, name);
    finishOk("rm");
}

TEST_F(DaemonTest, RefusedRequestsKeepTheConnection)
{
    // Commands are lines, so a newline in a name would split the request. It is refused before
    // sending, and the next request needs no linkFinish in between.
    reqSave(conn, "two\nlines");
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    reqDelete(conn, -1);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    // This one does go out, and the daemon itself refuses it with an ACK, so its reply has to be
    // finished.
    reqPlay(conn, 99);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, ErrAck);
    EXPECT_EQ(conn->ackCode, 2);
    EXPECT_EQ(reqAddId(conn, "no/such/file.flac"), -1);
    EXPECT_EQ(conn->errorKind, ErrAck);
    linkFinish(conn);
    MpdStatus* after = status();
    EXPECT_NE(after, nullptr);
    statusFree(after);
}

TEST_F(DaemonTest, CommandListsAndSearches)
{
    // This form of list marks the end of each command's reply, so the status and the statistics
    // can be read as separate sections.
    reqCommandListOkBegin(conn);
    reqStatus(conn);
    reqStats(conn);
    reqCommandListEnd(conn);
    MpdStatus* current = linkReadStatus(conn);
    ASSERT_NE(current, nullptr) << conn->errorText;
    statusFree(current);
    // 0 means that another section follows and -1, below, that the list is finished. The move is
    // needed before the statistics can be read.
    EXPECT_EQ(linkNextListSection(conn), 0);
    MpdStats* stats = linkReadStats(conn);
    ASSERT_NE(stats, nullptr) << conn->errorText;
    EXPECT_EQ(stats->songs, 6);
    statsFree(stats);
    EXPECT_EQ(linkNextListSection(conn), -1);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;

    findOneTerm(conn, TagAlbum, "Back\\Slash Album");
    std::vector<MpdEntity*> found = entities();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0]->song->title, "Say \"Hi\"");
    freeAll(found);

    // The search is gathered on the connection in this order, and its reply can be read only after
    // searchSend.
    searchBeginCount(conn);
    searchAddTerm(conn, TagArtist, "Alpha Artist");
    searchSend(conn);
    MpdSearchCount* count = linkReadCount(conn);
    ASSERT_NE(count, nullptr) << conn->errorText;
    EXPECT_EQ(count->songs, 3);
    EXPECT_EQ(count->playTime, 20 + 21 + 22);
    countFree(count);
    finishOk("count");
}

TEST(DaemonKill, KillClosesTheConnectionAndEndsTheDaemon)
{
    // Uses its own daemon, since killing the shared one would break the fixture's other tests.
    MpdDaemon own;
    MpdConnection* conn = linkOpen("127.0.0.1", own.port(), 3.0f);
    ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    reqKill(conn);
    linkFinish(conn);
    // The daemon closes instead of answering "OK", so ErrClosed is the expected outcome here.
    EXPECT_EQ(conn->errorKind, ErrClosed);
    EXPECT_TRUE(own.waitForExit(5000));
    EXPECT_FALSE(own.running());
    linkClose(conn);
}

// A tag longer than the receive buffer comes back as one line longer than
// it: the song is listed with its title cut, and the connection goes on.
TEST(DaemonLongTag, ListingKeepsTheSongWithItsLongTitleCut)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char pattern[] = "/tmp/tarvu-longtag-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string music = pattern;
    std::string title = "Long " + std::string(60000 - 5, 't');
    MpdDaemon::makeTitledFlac(music + "/long/song.flac", title);
    MpdDaemon::makeTitledFlac(music + "/other/short.flac", "Short");
    {
        // The inner scope ends the daemon before the folder it serves is removed.
        MpdDaemon daemon(music);
        MpdConnection* conn = linkOpen("127.0.0.1", daemon.port(), 3.0f);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;

        testing::internal::CaptureStdout();
        reqLsInfo(conn, "long");
        MpdEntity* song = linkNextEntity(conn);
        ASSERT_NE(song, nullptr) << conn->errorText;
        ASSERT_EQ(song->kind, EntitySong);
        EXPECT_STREQ(song->song->file, "long/song.flac");
        std::string kept = song->song->title;
        // With the 50000-byte buffer, 49999 bytes hold "Title: " and 49992 letters. They are one
        // byte each, so no further byte is dropped at the cut.
        EXPECT_EQ(kept, title.substr(0, kMpdBufferSize - 1 - strlen("Title: ")));
        EXPECT_EQ(song->song->time, 1); // the lines after the cut one are read
        entityFree(song);
        EXPECT_EQ(linkNextEntity(conn), nullptr);
        EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
        testing::internal::GetCapturedStdout();

        // An answer to this request shows that nothing of the cut line was left to be mistaken for
        // its reply.
        reqStatus(conn);
        MpdStatus* status = linkReadStatus(conn);
        linkFinish(conn);
        EXPECT_NE(status, nullptr) << conn->errorText;
        statusFree(status);

        reqLsInfo(conn, "other");
        song = linkNextEntity(conn);
        ASSERT_NE(song, nullptr) << conn->errorText;
        EXPECT_STREQ(song->song->title, "Short");
        entityFree(song);
        EXPECT_EQ(linkNextEntity(conn), nullptr);
        EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
        linkClose(conn);
    }
    std::filesystem::remove_all(music);
}

} // namespace
