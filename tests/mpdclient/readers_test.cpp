// Reply readers and records: replies scripted on the fake daemon, read into records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

namespace {

// Checks how scripted replies turn into entities, status, stats, outputs and plain values, and how
// the records are freed and copied. Most tests call sendWithReply, which scripts the reply, opens
// conn and sends the request, and then pull records from conn until a reader returns null.
// Returned records and strings belong to the test, which frees them, while TearDown closes the
// connection. The tests also pin where a reader stops, through replyDone, and which error it
// leaves in errorKind. The Records tests need no connection.
class ReaderTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so tests that use the fixture must not close conn
    // themselves.
    void TearDown() override { linkClose(conn); }
    // Scripts the reply of one request, opens the connection and sends it.
    void sendWithReply(const char* requestLine, const std::string& reply, void (*request)(MpdConnection*))
    {
        // The reply has to be in place before the request goes out, and the line must match the
        // sent one exactly, quotes included.
        fake.reply(requestLine, reply);
        conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
        // ASSERT_EQ works only in a function returning void, and it leaves just this helper, not
        // the calling test.
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
        request(conn);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    }
    std::vector<MpdEntity*> readAllEntities()
    {
        std::vector<MpdEntity*> entities;
        // Null means either the end of the reply or an error, so callers look at errorKind to tell
        // them apart.
        while (MpdEntity* entity = linkNextEntity(conn))
            entities.push_back(entity);
        return entities;
    }
    static void freeAll(std::vector<MpdEntity*>& entities)
    {
        for (MpdEntity* entity : entities)
            entityFree(entity);
        // Emptying the vector keeps the freed pointers from being used or freed again.
        entities.clear();
    }
    FakeMpd fake;
    MpdConnection* conn = nullptr;
};

// sendWithReply takes a plain function pointer with the connection as its only parameter, so a
// request with further arguments needs a wrapper like this one.
void sendLsInfo(MpdConnection* c)
{
    reqLsInfo(c, "");
}
void sendPlChangesPosId(MpdConnection* c)
{
    reqPlChangesPosId(c, 0);
}

TEST_F(ReaderTest, ListingGivesEntitiesInOrderAndCompletesTheReply)
{
    // The directory, file and playlist keys each begin an entity and so end the one before.
    // Last-Modified is read past without an error.
    sendWithReply("lsinfo \"\"",
        "directory: Rock\nLast-Modified: 2024-01-01T00:00:00Z\n"
        "file: Rock/a.flac\nArtist: Alice\nTitle: Song A\nTime: 61\nduration: 61.2\n"
        "playlist: mix\n"
        "OK\n",
        sendLsInfo);
    std::vector<MpdEntity*> entities = readAllEntities();
    ASSERT_EQ(entities.size(), 3u) << conn->errorText;
    EXPECT_EQ(entities[0]->kind, EntityDirectory);
    EXPECT_STREQ(entities[0]->directory->path, "Rock");
    ASSERT_EQ(entities[1]->kind, EntitySong);
    const MpdSong* song = entities[1]->song;
    EXPECT_STREQ(song->file, "Rock/a.flac");
    EXPECT_STREQ(song->artist, "Alice");
    EXPECT_STREQ(song->title, "Song A");
    // Comes from the Time line; the 61.2 of the duration line does not alter it.
    EXPECT_EQ(song->time, 61);
    // The reply has no Pos or Id line, and -1 marks them as unset because 0 is a valid value.
    EXPECT_EQ(song->pos, -1);
    EXPECT_EQ(song->id, -1);
    EXPECT_EQ(song->album, nullptr);
    EXPECT_EQ(entities[2]->kind, EntityStoredPlaylist);
    EXPECT_STREQ(entities[2]->storedPlaylist->path, "mix");
    // The call that returned null also read the OK, so no linkFinish is needed here.
    EXPECT_EQ(conn->replyDone, 1);
    EXPECT_EQ(conn->errorKind, 0);
    freeAll(entities);
}

TEST_F(ReaderTest, FirstNonEmptyValueOfAKeyWins)
{
    // The empty Artist line does not count as a value, so First is stored and Second is ignored.
    // Time 0 does count, since unset is -1, and the later 9 is dropped.
    sendWithReply("lsinfo \"\"",
        "file: x.flac\nArtist: \nArtist: First\nArtist: Second\nTime: 0\nTime: 9\n"
        "Pos: 3\nId: 7\nAlbum: Al\nTrack: 2/9\nName: N\nDate: 1999\nGenre: Jazz\n"
        "Composer: C\nPerformer: P\nDisc: 1\nComment: hi\nOK\n",
        sendLsInfo);
    MpdEntity* entity = linkNextEntity(conn);
    ASSERT_NE(entity, nullptr);
    const MpdSong* song = entity->song;
    EXPECT_STREQ(song->artist, "First");
    EXPECT_EQ(song->time, 0);
    EXPECT_EQ(song->pos, 3);
    EXPECT_EQ(song->id, 7);
    // texts and expected are matched by index, so both must keep the same order, and the loop
    // bound of 9 must follow their length.
    const char* texts[] = {song->album, song->track, song->name, song->date, song->genre, song->composer,
        song->performer, song->disc, song->comment};
    const char* expected[] = {"Al", "2/9", "N", "1999", "Jazz", "C", "P", "1", "hi"};
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(texts[i], expected[i]);

    MpdSong* copy = songCopy(song);
    entityFree(entity); // the copy owns its own texts
    EXPECT_STREQ(copy->comment, "hi");
    EXPECT_STREQ(copy->file, "x.flac");
    EXPECT_EQ(copy->id, 7);
    songFree(copy);
    EXPECT_EQ(linkNextEntity(conn), nullptr);
}

TEST_F(ReaderTest, PositionsOfPlChangesPosIdBeginEntities)
{
    sendWithReply("plchangesposid \"0\"", "cpos: 0\nId: 11\ncpos: 1\nId: 12\nOK\n", sendPlChangesPosId);
    std::vector<MpdEntity*> entities = readAllEntities();
    ASSERT_EQ(entities.size(), 2u);
    // Each cpos line begins a song and gives its position, so the second record has position 1 and
    // id 12. No file line came, and file stays null.
    EXPECT_EQ(entities[1]->song->pos, 1);
    EXPECT_EQ(entities[1]->song->id, 12);
    EXPECT_EQ(entities[1]->song->file, nullptr);
    freeAll(entities);
}

TEST_F(ReaderTest, UnknownFirstKeyIsAParseErrorAndLeavesTheReplyOpen)
{
    sendWithReply("lsinfo \"\"", "volume: 3\nOK\n", sendLsInfo);
    EXPECT_EQ(linkNextEntity(conn), nullptr);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "problem parsing song info");
    // The reader stops at the bad line without reading on to the OK. linkFinish then reads the
    // rest, which a further request on this connection would need.
    EXPECT_EQ(conn->replyDone, 0);
    linkFinish(conn);
    EXPECT_EQ(conn->replyDone, 1);
}

TEST_F(ReaderTest, EntityCutOffByAFailureIsFreedAndNull)
{
    // The last line has no line end when the connection closes, so the title never completes. The
    // song already holds a file and an artist, which the reader must free itself because the
    // caller gets only null.
    fake.replyAndClose("lsinfo \"\"", "file: a.flac\nArtist: A\nTitle: par");
    conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
    reqLsInfo(conn, "");
    EXPECT_EQ(linkNextEntity(conn), nullptr); // leak-checked by the sanitizer
    EXPECT_EQ(conn->errorKind, ErrClosed);
}

void sendStatus(MpdConnection* c)
{
    reqStatus(c);
}

TEST_F(ReaderTest, StatusReadsEveryField)
{
    sendWithReply("status",
        "volume: 80\nrepeat: 1\nrandom: 1\nsingle: 0\nplaylist: 4294967296\nplaylistlength: 12\n"
        "state: pause\nxfade: 3\nsong: 4\nsongid: 9\ntime: 12:345\nelapsed: 12.3\n"
        "bitrate: 320\naudio: 44100:16:2\nupdating_db: 7\nerror: decoder failed\nOK\n",
        sendStatus);
    MpdStatus* status = linkReadStatus(conn);
    ASSERT_NE(status, nullptr) << conn->errorText;
    EXPECT_EQ(status->volume, 80);
    EXPECT_EQ(status->repeat, 1);
    EXPECT_EQ(status->random, 1);
    EXPECT_EQ(status->playlist, 2147483647); // read as a 32-bit number
    EXPECT_EQ(status->playlistLength, 12);
    EXPECT_EQ(status->state, PlayStatePause);
    EXPECT_EQ(status->crossfade, 3);
    EXPECT_EQ(status->song, 4);
    EXPECT_EQ(status->songId, 9);
    // The time line is split at its colon into 12 elapsed and 345 total; the separate elapsed line
    // with 12.3 does not change the whole seconds.
    EXPECT_EQ(status->elapsedTime, 12);
    EXPECT_EQ(status->totalTime, 345);
    EXPECT_EQ(status->bitRate, 320);
    EXPECT_EQ(status->sampleRate, 44100);
    EXPECT_EQ(status->bits, 16);
    EXPECT_EQ(status->channels, 2);
    EXPECT_EQ(status->updatingDb, 7);
    EXPECT_STREQ(status->error, "decoder failed");
    EXPECT_EQ(conn->replyDone, 1);
    statusFree(status);
}

// One status reply with the values expected from it. The numbers are all int and are filled by
// position, so swapping two of them still compiles.
struct StatusCase {
    const char* reply;
    int state, elapsed, total, rate, bits, channels, volume, crossfade;
};

TEST(StatusReader, PartialFieldsAndDefaults)
{
    // Fields without a value keep their defaults: -1 for volume and crossfade, 0 for times and
    // audio. "12:" lacks a total, so both times stay 0. "22050:f:2" gives rate 22050, bits 0 and
    // channels 2, while "48000:24" leaves only channels at 0. "48000:" has nothing after the colon
    // and even the rate stays 0. The volume 99999999999 does not fit in an int and is held at
    // 2147483647.
    const StatusCase cases[] = {
        {"state: stop\nOK\n", PlayStateStop, 0, 0, 0, 0, 0, -1, -1},
        {"state: bogus\ntime: 12:\nOK\n", PlayStateUnknown, 0, 0, 0, 0, 0, -1, -1},
        {"state: play\ntime: 5:100\naudio: 22050:f:2\nOK\n", PlayStatePlay, 5, 100, 22050, 0, 2, -1, -1},
        {"state: play\naudio: 48000:24\nvolume: -1\nOK\n", PlayStatePlay, 0, 0, 48000, 24, 0, -1, -1},
        {"state: play\naudio: 48000:\nxfade: 2\nOK\n", PlayStatePlay, 0, 0, 0, 0, 0, -1, 2},
        {"volume: 99999999999\nstate: play\nOK\n", PlayStatePlay, 0, 0, 0, 0, 0, 2147483647, -1},
    };
    FakeMpd fake;
    // All replies are queued for the same request line and are used up in order, so the second
    // loop must walk the cases in the same order.
    for (const StatusCase& c : cases)
        fake.reply("status", c.reply);
    MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
    for (const StatusCase& c : cases) {
        reqStatus(conn);
        MpdStatus* status = linkReadStatus(conn);
        // Ends the reply before the next status request, whatever the reader left unread.
        linkFinish(conn);
        ASSERT_NE(status, nullptr) << c.reply << conn->errorText;
        EXPECT_EQ(status->state, c.state) << c.reply;
        EXPECT_EQ(status->elapsedTime, c.elapsed) << c.reply;
        EXPECT_EQ(status->totalTime, c.total) << c.reply;
        EXPECT_EQ(status->sampleRate, c.rate) << c.reply;
        EXPECT_EQ(status->bits, c.bits) << c.reply;
        EXPECT_EQ(status->channels, c.channels) << c.reply;
        EXPECT_EQ(status->volume, c.volume) << c.reply;
        EXPECT_EQ(status->crossfade, c.crossfade) << c.reply;
        // No case sends playlistlength or error, so these two always show their defaults.
        EXPECT_EQ(status->playlistLength, -1);
        EXPECT_EQ(status->error, nullptr);
        statusFree(status);
    }
    linkClose(conn);
}

TEST_F(ReaderTest, StatusWithoutStateFails)
{
    // The state line is required. The volume and error text were already stored when the reader
    // gives up, so it has to free the text itself.
    sendWithReply("status", "volume: 5\nerror: kept until freed\nOK\n", sendStatus);
    EXPECT_EQ(linkReadStatus(conn), nullptr);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "state not found");
}

TEST_F(ReaderTest, StatusCutOffByAnAckFails)
{
    // An ACK after valid fields discards the whole record instead of returning a half-filled one.
    // The code 4 is the number before the @.
    sendWithReply("status", "volume: 5\nACK [4@0] {status} you don't have permission\n", sendStatus);
    EXPECT_EQ(linkReadStatus(conn), nullptr);
    EXPECT_EQ(conn->errorKind, ErrAck);
    EXPECT_EQ(conn->ackCode, 4);
}

void sendStats(MpdConnection* c)
{
    reqStats(c);
}

TEST_F(ReaderTest, StatsAndCount)
{
    sendWithReply("stats",
        "uptime: 10\nplaytime: 20\nartists: 3\nalbums: 4\nsongs: 5\ndb_playtime: 600\n"
        "db_update: 1700000000\nOK\n",
        sendStats);
    MpdStats* stats = linkReadStats(conn);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->artists, 3);
    EXPECT_EQ(stats->albums, 4);
    EXPECT_EQ(stats->songs, 5);
    EXPECT_EQ(stats->uptime, 10);
    EXPECT_EQ(stats->playTime, 20);
    EXPECT_EQ(stats->dbPlayTime, 600);
    EXPECT_EQ(stats->dbUpdate, 1700000000);
    statsFree(stats);

    // Goes over the same connection without a linkFinish in between, which works only if
    // linkReadStats has read its reply through the OK.
    fake.reply("count artist \"A\"", "songs: 2\nplaytime: 130\nOK\n");
    // The query is built up on the connection: begin picks the command, each term adds a key and a
    // quoted value, and nothing can be read before searchSend.
    searchBeginCount(conn);
    searchAddTerm(conn, TagArtist, "A");
    searchSend(conn);
    MpdSearchCount* count = linkReadCount(conn);
    ASSERT_NE(count, nullptr) << conn->errorText;
    EXPECT_EQ(count->songs, 2);
    EXPECT_EQ(count->playTime, 130);
    countFree(count);
    EXPECT_EQ(conn->replyDone, 1);
}

void sendOutputs(MpdConnection* c)
{
    reqOutputs(c);
}

TEST_F(ReaderTest, OutputsOneRecordEach)
{
    // The plugin and attribute lines have no field in the record and are skipped.
    sendWithReply("outputs",
        "outputid: 0\noutputname: null out\nplugin: null\noutputenabled: 1\nattribute: x=y\n"
        "outputid: 1\noutputname: second\noutputenabled: 0\nOK\n",
        sendOutputs);
    MpdOutput* first = linkReadOutput(conn);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 0);
    EXPECT_STREQ(first->name, "null out");
    EXPECT_EQ(first->enabled, 1);
    // The first call ended on seeing "outputid: 1", and that line must not be lost, because it
    // begins this record.
    MpdOutput* second = linkReadOutput(conn);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, 1);
    EXPECT_STREQ(second->name, "second");
    EXPECT_EQ(second->enabled, 0);
    EXPECT_EQ(linkReadOutput(conn), nullptr);
    outputFree(first);
    outputFree(second);
}

TEST_F(ReaderTest, OutputsWithoutOutputsGiveOneEmptyRecord)
{
    sendWithReply("outputs", "OK\n", sendOutputs);
    MpdOutput* output = linkReadOutput(conn);
    ASSERT_NE(output, nullptr);
    // The first call gives a record even for a bare OK, and -10 is the id of one that was never
    // filled. Loops over outputs must expect it; only the next call returns null.
    EXPECT_EQ(output->id, -10);
    outputFree(output);
    EXPECT_EQ(linkReadOutput(conn), nullptr);
}

void sendListAlbum(MpdConnection* c)
{
    reqList(c, ListTableAlbum, "A");
}

TEST_F(ReaderTest, ValuesOfAKeySkipOtherKeys)
{
    sendWithReply(
        "list album artist \"A\"", "Album: One\nDate: 2001\nAlbum: \nAlbum: Two\nOK\n", sendListAlbum);
    std::vector<std::string> albums;
    // An empty Album line gives an empty string, not null, so the loop goes on to Two; the Date
    // line is passed over.
    while (char* album = linkNextAlbum(conn)) {
        albums.push_back(album);
        // push_back has built its own std::string from the text, so the C string can go at once.
        free(album);
    }
    EXPECT_EQ(albums, (std::vector<std::string> {"One", "", "Two"}));
    EXPECT_EQ(conn->replyDone, 1);
}

void sendListAll(MpdConnection* c)
{
    reqListAll(c, "");
}

TEST_F(ReaderTest, TagReaderReadsFileForFilenameAndNothingForAny)
{
    sendWithReply("listall \"\"", "directory: d\nfile: d/a.flac\nOK\n", sendListAll);
    // TagAny and numbers outside the tags have no key to look for. The reader returns null without
    // touching the reply, so the file line is still there for the call below.
    EXPECT_EQ(linkNextTag(conn, TagAny), nullptr);
    EXPECT_EQ(linkNextTag(conn, -1), nullptr);
    EXPECT_EQ(conn->errorKind, 0);
    EXPECT_EQ(conn->replyDone, 0); // nothing was read
    // TagFilename looks for the key "file", not for its entry "Filename" in mpdTagNames.
    char* file = linkNextTag(conn, TagFilename);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "d/a.flac");
    free(file);
    EXPECT_EQ(linkNextTag(conn, TagFilename), nullptr);
    EXPECT_EQ(conn->replyDone, 1);
}

void sendUpdate(MpdConnection* c)
{
    reqUpdate(c, "");
}

TEST_F(ReaderTest, UpdateJobNumber)
{
    sendWithReply("update \"\"", "updating_db: 3\nOK\n", sendUpdate);
    EXPECT_EQ(linkReadUpdateJob(conn), 3);
    // The job number was read but the OK may still be waiting. On a finished reply the reader then
    // gives 0, meaning no job.
    linkFinish(conn);
    EXPECT_EQ(linkReadUpdateJob(conn), 0);
}

TEST(Records, FreeAndCopyHandleNullAndFullRecords)
{
    MpdSong* song = songNew();
    EXPECT_EQ(song->time, -1);
    EXPECT_EQ(song->pos, -1);
    EXPECT_EQ(song->id, -1);
    // Pointers to members let one loop fill and check the twelve texts. A new text field in
    // MpdSong must be added here, or neither its copy nor its release is tested.
    char* MpdSong::*fields[] = {&MpdSong::file, &MpdSong::artist, &MpdSong::title, &MpdSong::album,
        &MpdSong::track, &MpdSong::name, &MpdSong::date, &MpdSong::genre, &MpdSong::composer,
        &MpdSong::performer, &MpdSong::disc, &MpdSong::comment};
    for (auto field : fields)
        song->*field = strdup("text");
    MpdSong* copy = songCopy(song);
    songFree(song); // all twelve texts: the sanitizer reports any left behind
    // The original is gone by now, so a copy that shared its texts would read freed memory here.
    for (auto field : fields)
        EXPECT_STREQ(copy->*field, "text");
    songFree(copy);

    MpdEntity* empty = entityNew(); // no entry
    entityFree(empty);
    MpdEntity* odd = entityNew();
    // A kind with no entry behind it; entityFree must still release the entity itself.
    odd->kind = 7;
    entityFree(odd);
    MpdDirEntry* dir = dirNew();
    dir->path = strdup("d");
    MpdDirEntry* dirTwin = dirCopy(dir);
    dirFree(dir);
    EXPECT_STREQ(dirTwin->path, "d");
    dirFree(dirTwin);
    MpdStoredPlaylist* playlist = storedPlaylistNew();
    MpdStoredPlaylist* playlistTwin = storedPlaylistCopy(playlist);
    // A path that was never set stays null in the copy.
    EXPECT_EQ(playlistTwin->path, nullptr);
    storedPlaylistFree(playlist);
    storedPlaylistFree(playlistTwin);
    EXPECT_EQ(songCopy(nullptr), nullptr);
    songFree(nullptr);
    entityFree(nullptr);
    statusFree(nullptr);
    outputFree(nullptr);
}

TEST(Records, TagNames)
{
    // The table is indexed by the tag constants, so its order must follow theirs.
    EXPECT_STREQ(mpdTagNames[TagArtist], "Artist");
    EXPECT_STREQ(mpdTagNames[TagFilename], "Filename");
    EXPECT_STREQ(mpdTagNames[TagAny], "Any");
}

} // namespace
