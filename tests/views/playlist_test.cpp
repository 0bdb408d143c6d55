/*
 * Checks the playlist view at three levels: rules on plain values, the exact request lines it
 * sends to a scripted daemon, and the queue a real daemon reports after the view's edits. The
 * scripted tests queue replies first, then load, then send commands; reading the request log
 * empties it, so a comparison covers just what was sent since the last one. Many tests set the
 * view's public marks (playing song, last queued, cursor, pending move) directly to reach a state.
 * The view corrects those marks itself after its own edits, so the tests compare them with the
 * request sent or with the daemon's queue.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/app/App.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "support/MpdDaemon.h"
#include "ui/Popup.h"
#include "ui/SurfaceDraw.h"
#include "support/UiTestFixture.h"
#include "views/Playlist.h"

using namespace uitest;

namespace {

// Serves both as the key a reply is scripted under and as the expected log line, so it has to
// match the request character for character.
const char* const kPlaylistInfo = "playlistinfo \"-1\"";
constexpr int kRowHeight = 20;
constexpr int kRows = 8;

struct FakeSong {
    std::string file, artist, title;
};

// A "playlistinfo" or "listall" reply; empty tags are left out, as the
// daemon does.
std::string songEntries(const std::vector<FakeSong>& songs)
{
    std::string reply;
    // Positions count from 0 and ids from 100, so in these short lists no id equals a position and
    // a request carrying the wrong one of the two shows in the log.
    int position = 0;
    for (const FakeSong& song : songs) {
        reply += "file: " + song.file + "\n";
        if (!song.artist.empty())
            reply += "Artist: " + song.artist + "\n";
        if (!song.title.empty())
            reply += "Title: " + song.title + "\n";
        reply += "Pos: " + std::to_string(position) + "\nId: " + std::to_string(100 + position) + "\n";
        ++position;
    }
    // An empty list gives just "OK", which the view reads as an empty playlist.
    return reply + "OK\n";
}

std::vector<FakeSong> numberedSongs(int count)
{
    std::vector<FakeSong> songs;
    for (int i = 0; i < count; ++i)
        songs.push_back({"dir/song" + std::to_string(i) + ".mp3", "Artist", "Song " + std::to_string(i)});
    return songs;
}

MpdStatus statusWith(int song, int state = PlayStatePlay, int elapsed = 0)
{
    // Fields not named here are zero or null. The view takes over only what the change flags name,
    // so a test must pass the matching flag along with the value.
    MpdStatus status{};
    status.song = song;
    status.state = state;
    status.elapsedTime = elapsed;
    return status;
}

// Takes the text of the rows as shown, which depends on the display mode, and not the cached tags
// that songTitle and songArtist read.
std::vector<std::string> rowTexts(const Playlist& playlist)
{
    std::vector<std::string> texts;
    for (const auto& item : playlist.items)
        texts.push_back(item.first);
    return texts;
}

// A playlist on a scripted daemon, in a scratch run directory.
class PlaylistTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base goes first, since screen and config are used below. If the connection check
        // fails, playlist stays null and TearDown still runs, which a reset of a null pointer
        // allows.
        UiTest::SetUp();
        conn = linkOpen("127.0.0.1", fake.port(), 2.0f);
        ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
        // The list covers y 36 to 215; the y values in the touch and drawing tests count from this
        // top. The view is given the address of area, so area has to live as long as the view.
        area = rect(0, 36, 320, 180);
        playlist.reset(new Playlist(conn, screen, nullptr, nullptr, config.get(), &area, kRowHeight, kRows));
    }

    void TearDown() override
    {
        // Undoes SetUp backwards: the view goes before the connection it was given, and both go
        // before the base fixture ends.
        playlist.reset();
        linkClose(conn);
        UiTest::TearDown();
    }

    // Scripts the playlists of the coming reloads, in order (the last one
    // repeats).
    void script(const std::vector<std::vector<FakeSong> >& playlists)
    {
        for (const auto& songs : playlists)
            fake.reply(kPlaylistInfo, songEntries(songs));
    }

    // Reloads; the request log starts empty.
    void reload()
    {
        playlist->load();
        // Drops the request of the load itself, so that the next sent() lists only what the
        // commands caused.
        fake.clearRequests();
    }

    void loadSongs(const std::vector<FakeSong>& songs)
    {
        script({songs});
        reload();
    }

    void songChange(int song, int state = PlayStatePlay)
    {
        // Both flags are needed: SongChanged moves nowPlaying and the cursor, StateChanged makes
        // the view take over the play state.
        const MpdStatus status = statusWith(song, state);
        playlist->updateStatus(SongChanged | StateChanged, &status, 0, nullptr);
    }

    int send(int command, long long holdTime = 0, int x = 0, int y = 0)
    {
        // The position matters to the touch commands only; the button commands leave it at 0, 0.
        const int xy[2] = {x, y};
        return playlist->processCommand(command, holdTime, xy);
    }

    std::vector<std::string> sent()
    {
        // Copies the log and then clears it, so a second call straight after the first returns an
        // empty list.
        std::vector<std::string> lines = fake.requests();
        fake.clearRequests();
        return lines;
    }

    // Constructed before SetUp runs, so its port is known there, and declared first, so it is
    // destroyed after the members below.
    FakeMpd fake;
    MpdConnection* conn = nullptr;
    SDL_Rect area;
    std::unique_ptr<Playlist> playlist;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(PlaylistRules, FileTypeLabels)
{
    // The expected labels follow the text after the last dot, or the whole name if there is none.
    // Up to three characters are padded on the left to a width of four; longer endings give ""
    // except "flac" in small letters. So "b.mp" gives two spaces and "mp", while "a.b/song" leaves
    // "b/song", which is too long.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b.mp3", " MP3"}, {"a/b.ogg", " OGG"}, {"b.mp4", " AAC"}, {"b.m4p", " AAC"},
        {"b.m4a", " AAC"},   {"b.flac", "FLAC"},  {"b.FLAC", ""},     {"b.wav", " wav"},
        {"b.MP3", " MP3"},   {"b.mp", "  mp"},    {"b.aiff", ""},     {"abc", " abc"},
        {"a.b/song", ""},    {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, Playlist::fileTypeLabelOf(c.first)) << c.first;
}

TEST(PlaylistRules, SeekStepGrowsWithHoldTime)
{
    // Hold times are in microseconds and the step doubles from 2 to 64 seconds. A limit belongs to
    // the smaller step: exactly 2 s still gives 2, one microsecond more gives 4.
    const std::pair<long long, int> cases[] = {
        {0, 2},         {2000000, 2},   {2000001, 4},   {6000000, 4},   {7000000, 8},
        {12000000, 8},  {12000001, 16}, {25000000, 16}, {45000000, 32}, {45000001, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, Playlist::seekStep(c.first)) << c.first;
}

// The queue rule on a cache of ten songs: c is the song to queue, p the
// playing one, q the last queued.
TEST(PlaylistRules, QueueRule)
{
    // The queued block is the rows p + 1 to q. wantTarget is the position to move to, counted
    // after the song has been taken out, or -1 if nothing is to be sent; wantQ and wantP are the
    // marks after the move.
    struct Case {
        int p, q, c;
        int wantTarget, wantQ, wantP;
        const char* what;
    };
    // Traced for p 3, q 5, c 1: taking out row 1 shifts the playing song to 2 and the block's end
    // to 4, so the song goes in at 5, which becomes the new end. For c 4, inside the block, the
    // song goes to the last row, 9, and the block shrinks to end at 4.
    const Case cases[] = {
        {3, -1, 6, 4, 4, 3, "no block: just after the playing song"},
        {3, 4, 7, 5, 5, 3, "behind the block: at its end"},
        {3, 5, 4, 9, 4, 3, "inside the block: to the end, the block shrinks"},
        {3, 5, 5, 9, 4, 3, "the last queued leaves the block"},
        {3, -1, 1, 3, 3, 2, "before the playing song, no block: lands just after it"},
        {3, 5, 1, 5, 5, 2, "before the playing song: lands at the block's end"},
        {5, 3, 7, 6, 6, 5, "a mark the playback has passed counts as none"},
        {5, 5, 7, 6, 6, 5, "a mark on the playing song counts as none"},
        {3, 12, 6, 4, 4, 3, "a mark past the end counts as none"},
        {3, 4, 10, 5, 5, 3, "a song just appended (at the old length)"},
        {3, -1, 3, -1, -1, 3, "the playing song itself: nothing"},
        {3, 4, 11, -1, 4, 3, "past the end: nothing"},
        {3, 4, -1, -1, 4, 3, "no cursor: nothing"},
    };
    for (const Case& c : cases) {
        // A new view for each case, so no mark carries over. There is no connection: queueSong is
        // checked by its return value and the marks it leaves.
        Playlist playlist(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kRowHeight, kRows);
        // Blank songs are enough, as the rule depends on the number of songs and not on their
        // tags.
        playlist.songs.resize(10);
        playlist.nowPlaying = c.p;
        playlist.lastQueued = c.q;
        EXPECT_EQ(c.wantTarget, playlist.queueSong(c.c)) << c.what;
        EXPECT_EQ(c.wantQ, playlist.lastQueued) << c.what;
        EXPECT_EQ(c.wantP, playlist.nowPlaying) << c.what;
    }
}

// This view's own edits keep the queued block on its songs, on a queue of
// twelve: p is the playing song, q the last queued, as before the edit.
TEST_F(PlaylistTest, OwnEditsKeepTheQueuedBlock)
{
    enum Edit { Remove, Move, PlayNow };
    struct Case {
        int p, q;
        Edit edit;
        int from, to;  // Remove: from; Move: from and to; PlayNow: neither
        int wantQ, wantP;
        const char* what;
    };
    // Traced for the move from 0 to 8: taking out row 0 shifts p from 2 to 1 and q from 4 to 3,
    // and putting it back at 8 is behind both. When the playing song itself moves to 9, q becomes
    // 3 and so lies before p, which the queue rule counts as no block. The same holds for q equal
    // to p after the remove of row 2 with a block of one.
    const Case cases[] = {
        {2, 4, Remove, 0, 0, 3, 1, "before the playing song: everything up by one"},
        {2, 4, Remove, 2, 0, 3, 2, "the playing song: the next takes its place"},
        {2, 4, Remove, 3, 0, 3, 2, "inside the block"},
        {2, 4, Remove, 4, 0, 3, 2, "the block's last: it ends at the song before"},
        {2, 4, Remove, 5, 0, 4, 2, "behind the block"},
        {2, 3, Remove, 2, 0, 2, 2, "the playing song before a block of one: no block left"},
        {2, -1, Remove, 0, 0, -1, 1, "no block"},
        {2, 4, Move, 8, 3, 5, 2, "from behind into the block: it joins"},
        {2, 4, Move, 3, 8, 3, 2, "out of the block"},
        {2, 4, Move, 4, 3, 4, 2, "inside the block"},
        {2, 4, Move, 0, 8, 3, 1, "from before the playing song to behind the block"},
        {2, 4, Move, 8, 0, 5, 3, "from behind to before the playing song"},
        {2, 4, Move, 9, 10, 4, 2, "behind the block"},
        {2, 4, Move, 2, 9, 3, 9, "the playing song to behind the block: it moves"},
        {2, -1, Move, 8, 0, -1, 3, "no block"},
        {2, 4, PlayNow, 0, 0, 5, 2, "play now goes inside the block: it joins"},
        {2, -1, PlayNow, 0, 0, -1, 2, "play now without a block"},
    };
    // One reply serves both PlayNow cases, as the last scripted reply repeats. Its id, 7, has to
    // come back in the "moveid" request.
    fake.reply("addid \"new.mp3\"", "Id: 7\nOK\n");
    for (const Case& c : cases) {
        // Restores the twelve songs, as the edit of the case before changed the cache. The marks
        // are set after the load, together with a cleared pending move, so each case starts from
        // exactly its own p and q.
        loadSongs(numberedSongs(12));
        playlist->nowPlaying = c.p;
        playlist->lastQueued = c.q;
        playlist->moveFrom = -1;
        playlist->cursor = c.from;
        int id = -1;
        Lines want;
        if (c.edit == Remove) {
            send(PL_REMOVE_FROM_PL);
            want = {"delete \"" + std::to_string(c.from) + "\""};
        } else if (c.edit == Move) {
            // The first press marks the cursor row and sends nothing; the second sends the move
            // from the marked row to the row the cursor is on by then.
            send(PL_MOVE_IN_PL);
            playlist->cursor = c.to;
            send(PL_MOVE_IN_PL);
            want = {"move \"" + std::to_string(c.from) + "\" \"" + std::to_string(c.to) + "\""};
        } else {
            // A song played now goes right behind the playing one, p + 1. The daemon adds it at
            // the end first, so it takes an add, a move by id and a play by position. nowPlaying
            // stays at p here, since it waits for the next status to follow the new song.
            const std::string at = std::to_string(c.p + 1);
            EXPECT_EQ(c.p + 1, playlist->playNow("new.mp3", id)) << c.what;
            want = {"addid \"new.mp3\"", "moveid \"7\" \"" + at + "\"", "play \"" + at + "\""};
        }
        EXPECT_EQ(want, sent()) << c.what;
        EXPECT_EQ(c.wantQ, playlist->lastQueued) << c.what;
        EXPECT_EQ(c.wantP, playlist->nowPlaying) << c.what;
    }
}

// Before any status, on an empty queue and outside the cache the accessors
// give "".
TEST_F(PlaylistTest, AccessorsOutsideTheCache)
{
    // Index -1 stands for the playing song, other indexes for rows of the cache. No load has run
    // yet, so neither kind finds a song.
    EXPECT_EQ("", playlist->songTitle(-1));
    EXPECT_EQ("", playlist->songArtist(0));
    EXPECT_EQ("", playlist->fileTypeLabel(-1));
    EXPECT_EQ("", playlist->songFile(-1));

    // Two replies in order: two songs for the reload below, and an empty list for the one at the
    // end of the test.
    script({{{"a/one.mp3", "Art", "One"}, {"b/two.ogg", "", ""}}, {}});
    reload();
    EXPECT_EQ("", playlist->songTitle(-1)) << "nothing plays yet";
    EXPECT_EQ("", playlist->songTitle(2));
    EXPECT_EQ("", playlist->songTitle(-2));
    EXPECT_EQ("", playlist->fileTypeLabel(2));
    songChange(1);
    EXPECT_EQ("b/two.ogg", playlist->songTitle(-1)) << "no title: the path";
    EXPECT_EQ("", playlist->songArtist(-1));
    EXPECT_EQ(" OGG", playlist->fileTypeLabel(-1));
    EXPECT_EQ("One", playlist->songTitle(0));
    EXPECT_EQ("Art", playlist->songArtist(0));
    EXPECT_EQ("a/one.mp3", playlist->songFile(0));

    // nowPlaying is still 1 from the song change, but the cache is empty now. An accessor that
    // trusted the mark without checking it against the size would read past the end.
    reload();
    EXPECT_EQ("", playlist->songTitle(-1));
    EXPECT_EQ("", playlist->songTitle(0));
    EXPECT_EQ(-1, playlist->lastIndex);
}

// A reply entry that is not a song ends the reload; the connection stays
// usable and the cache whole.
TEST_F(PlaylistTest, UnknownEntityThrows)
{
    // The entry that is no song stands between two songs, so the throw comes with part of the
    // reply still unread. Were that rest left on the connection, the next load would read it in
    // place of its own reply.
    fake.reply(kPlaylistInfo, "file: a.mp3\nTitle: A\ndirectory: music/d\nfile: b.mp3\nOK\n");
    fake.reply(kPlaylistInfo, songEntries({{"c.mp3", "", "C"}}));
    try {
        playlist->load();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("Unknown mpd entity for playlist", error.what());
    }
    // Rows and songs are indexed alike, and lastIndex is the last row, so the three have to agree
    // even after a load that stopped half way. How many songs were kept is left open here.
    EXPECT_EQ(playlist->songs.size(), playlist->items.size());
    EXPECT_EQ(playlist->songCount() - 1, playlist->lastIndex);
    playlist->load();
    EXPECT_EQ(Lines({"C"}), Lines({playlist->songTitle(0)}));
}

TEST_F(PlaylistTest, SeekStepsByHoldTime)
{
    loadSongs(numberedSongs(3));
    // Song 1 at 10 seconds is where the seeks below start. Each then starts from the elapsed time
    // the one before it left, with no status in between: 10 + 2 = 12, 12 + 8 = 20, 20 - 2 = 18,
    // and 18 - 64 is raised to 0.
    const MpdStatus status = statusWith(1, PlayStatePlay, 10);
    playlist->updateStatus(SongChanged | ElapsedChanged, &status, 0, nullptr);
    send(PL_FF);                // a press: 2 s
    send(PL_FF, 7000000);       // held 7 s: 8 s a repeat
    send(PL_REW, 1000000);
    send(PL_REW, 50000000);     // 64 s back from 18: the start, never below
    EXPECT_EQ(Lines({"seek \"1\" \"12\"", "seek \"1\" \"20\"", "seek \"1\" \"18\"", "seek \"1\" \"0\""}),
              sent());
    EXPECT_EQ(0, playlist->elapsed);
}

// A seek the daemon refuses is printed once a press and once a hold.
TEST_F(PlaylistTest, ARefusedSeekIsPrintedOnceAPressOrHold)
{
    loadSongs(numberedSongs(3));
    const MpdStatus status = statusWith(1, PlayStatePlay, 10);
    playlist->updateStatus(SongChanged | ElapsedChanged, &status, 0, nullptr);
    // Set after the load, whose own reply has to succeed; it answers requests that have no
    // scripted reply.
    fake.setDefaultReply("ACK [2@0] {seek} Not seekable\n");
    testing::internal::CaptureStdout();
    // A hold time of 0 is a press and prints once. The three growing times that follow are repeats
    // of a single hold and print once together, which makes the two equal lines expected below.
    send(PL_FF);
    for (long long holdTime : {600000LL, 1200000LL, 1800000LL})
        send(PL_REW, holdTime);
    EXPECT_EQ(Lines(2, "unable to seek: ACK [2@0] {seek} Not seekable"),
              linesStarting(testing::internal::GetCapturedStdout(), "unable to "));
}

// On an empty list UP leaves the cursor at -1; nothing that names a
// position may be sent then ("delete" of -1 empties the whole playlist).
TEST_F(PlaylistTest, EmptyListSendsNoPositions)
{
    loadSongs({});
    // Two ways to move on an empty list, so that the commands are tried from the cursor each of
    // them leaves.
    for (int first : {UP, RIGHT}) {
        send(first);
        // 1 is the type of a song row. With another type PL_PLAY_PAUSE would send nothing anyway,
        // and the missing song would go untested.
        playlist->selectedType = 1;
        for (int command : {PL_REMOVE_FROM_PL, PL_MOVE_IN_PL, PL_MOVE_IN_PL, PL_QUEUE_NEXT, PL_PLAY_PAUSE})
            send(command);
        EXPECT_EQ(Lines(), sent()) << "cursor " << playlist->cursor;
    }
}

TEST_F(PlaylistTest, MoveMarksThenMoves)
{
    loadSongs(numberedSongs(4));
    // Traced: the mark is set at row 0, DOWN takes the cursor to 1, and the second press sends the
    // move from 0 to 1 and clears the mark to -1. In the second half the mark at row 1 is dropped
    // by PL_NEXT, so the press at row 2 starts a new one.
    playlist->cursor = 0;
    send(PL_MOVE_IN_PL);
    send(DOWN);
    send(PL_MOVE_IN_PL);
    EXPECT_EQ(Lines({"move \"0\" \"1\""}), sent());
    EXPECT_EQ(-1, playlist->moveFrom);

    send(PL_MOVE_IN_PL);
    send(PL_NEXT);  // cancels the pending move
    send(DOWN);
    send(PL_MOVE_IN_PL);
    EXPECT_EQ(Lines({"next"}), sent());
    EXPECT_EQ(2, playlist->moveFrom) << "the second press only marks";
}

TEST_F(PlaylistTest, PlayAndPause)
{
    loadSongs(numberedSongs(4));
    // Also puts the cursor on row 2, so the first press meets the playing row. No status comes
    // between the commands: the view has to update playerState itself, or the second press would
    // pause again instead of resuming.
    songChange(2);
    playlist->selectedType = 1;
    send(PL_PLAY_PAUSE);   // the playing row: pause
    send(PL_PLAY_PAUSE);   // resume
    send(DOWN);
    send(PL_PLAY_PAUSE);   // another row: play it
    send(TOGGLE_PAUSE);
    EXPECT_EQ(Lines({"pause \"1\"", "pause \"0\"", "play \"3\"", "pause \"1\""}), sent());
    EXPECT_EQ(PlayStatePause, playlist->playerState);

    songChange(2, PlayStateStop);
    send(TOGGLE_PAUSE);
    playlist->selectedType = 0;
    send(PL_PLAY_PAUSE);
    EXPECT_EQ(Lines(), sent()) << "stopped: no toggle; not a song row: no play";
}

TEST_F(PlaylistTest, QueueNextSendsTheMove)
{
    loadSongs(numberedSongs(6));
    // The cursor is moved to row 1 only after this, because a song change sets it to the playing
    // row.
    songChange(3);
    playlist->cursor = 1;
    send(PL_QUEUE_NEXT);
    // Taking out row 1 slides the playing song from 3 to 2, so the place right behind it is 3 and
    // not 4.
    EXPECT_EQ(Lines({"move \"1\" \"3\""}), sent());
    EXPECT_EQ(3, playlist->lastQueued);
}

// A daemon's "song" and "time" at the top of the int range: the seek and the
// queue target are worked out without overflow, and what lies past the
// range is not sent.
TEST_F(PlaylistTest, HugeNumbersFromTheDaemonSendNothingOutOfRange)
{
    loadSongs(numberedSongs(3));
    // Adding the 64 second step to this time, or 1 to this song number, would overflow an int. The
    // elapsed time stays at the top of the range and the forward seek sends nothing, while the
    // step back of 2 seconds gives 2147483645, which fits and is sent.
    const MpdStatus status = statusWith(INT_MAX, PlayStatePlay, INT_MAX);
    playlist->updateStatus(SongChanged | ElapsedChanged, &status, 0, nullptr);
    send(PL_FF, 50000000);
    EXPECT_EQ(INT_MAX, playlist->elapsed);
    playlist->cursor = 1;
    send(PL_QUEUE_NEXT);
    EXPECT_EQ(-1, playlist->lastQueued);
    send(PL_REW);
    EXPECT_EQ(Lines({"seek \"2147483647\" \"2147483645\""}), sent());
}

// Touches inside the list pick rows; the right strip pages.
TEST_F(PlaylistTest, Touch)
{
    script({numberedSongs(3), numberedSongs(30)});
    reload();
    // The table from screen y to row has to exist before a touch can pick a row, so the test
    // builds it by hand.
    playlist->makeRowLookup();
    // This gives 82. Row 0 takes y 36 to 56, one pixel more than the others, and row 1 takes 57 to
    // 76, so 82 lies in row 2.
    const int rowTwoY = 36 + kRowHeight + 1 + kRowHeight + 5;
    EXPECT_EQ(0, send(TOUCH_TAP, 0, 50, rowTwoY));
    EXPECT_EQ(2, playlist->cursor);
    EXPECT_EQ(Lines({"play \"2\""}), sent());

    // y 136 is still in row 4, but the list has three songs. The cursor goes to the first row and,
    // unlike a tap on a song, no "play" is sent.
    EXPECT_EQ(0, send(TOUCH_TAP, 0, 50, 36 + 5 * kRowHeight));
    EXPECT_EQ(0, playlist->cursor) << "below the last row: the first row";
    EXPECT_EQ(Lines(), sent());

    // A hold picks the row without playing it and returns a command for the caller, whereas the
    // taps return 0.
    EXPECT_EQ(SHOW_CONTEXT_POPUP, send(TOUCH_HOLD, 0, 50, 36 + 10));
    EXPECT_EQ(0, playlist->cursor);
    EXPECT_EQ(Lines(), sent());

    EXPECT_EQ(0, send(TOUCH_TAP, 0, 50, 36)) << "on the edge: outside";
    EXPECT_EQ(Lines(), sent());

    // Loads the second scripted list of 30 songs, since three songs would leave nothing to page
    // through.
    reload();
    playlist->cursor = playlist->top = 0;
    send(TOUCH_TAP, 0, 300, 36 + 170);   // strip bottom: page down
    EXPECT_EQ(kRows, playlist->cursor);
    send(TOUCH_TAP, 0, 300, 36 + 10);    // strip top: page up
    EXPECT_EQ(0, playlist->cursor);
    send(TOUCH_HOLD, 0, 300, 230);       // a hold just below the list pages down
    EXPECT_EQ(kRows, playlist->cursor);
    send(TOUCH_HOLD, 0, 300, 20);        // and just above it pages up
    EXPECT_EQ(0, playlist->cursor);
    send(TOUCH_TAP, 0, 300, 230);        // a tap there does nothing
    send(TOUCH_TAP, 0, 300, 36 + 90);    // nor one in the strip's middle
    EXPECT_EQ(0, playlist->cursor);
    EXPECT_EQ(Lines(), sent());
}

TEST_F(PlaylistTest, RowLookupStartsAtTheListTop)
{
    playlist->makeRowLookup();
    // The table is indexed by the absolute y of the screen, so it is as long as the list's top
    // plus its height. The 36 entries above the list exist only to keep that indexing and hold 0.
    ASSERT_EQ(36u + 180u, playlist->rowLookup.size());
    EXPECT_EQ(0, playlist->rowLookup[10]);
    EXPECT_EQ(0, playlist->rowLookup[36 + kRowHeight]) << "row 0 takes one pixel more";
    EXPECT_EQ(1, playlist->rowLookup[36 + kRowHeight + 1]);
    EXPECT_EQ(1, playlist->rowLookup[36 + 2 * kRowHeight]);
    EXPECT_EQ(2, playlist->rowLookup[36 + 2 * kRowHeight + 1]);
}

// A playlist change moves the highlight with the playing song; only a song
// change moves the cursor and the page. main's own pair comes first.
TEST_F(PlaylistTest, StatusChanges)
{
    fake.reply(kPlaylistInfo, songEntries(numberedSongs(30)));
    playlist->cursor = 5;
    const MpdStatus polled = statusWith(20, PlayStatePause);
    // Flags only the playlist: the song number is taken over with it, as positions may have
    // shifted, while the paused state in the same status is ignored.
    playlist->updateStatus(PlaylistChanged, &polled, 0, nullptr);
    EXPECT_EQ(30, playlist->songCount());
    EXPECT_EQ(20, playlist->nowPlaying);
    EXPECT_EQ(5, playlist->cursor);
    EXPECT_EQ(0, playlist->top);
    EXPECT_EQ(0, playlist->playerState) << "no state change was flagged";

    const MpdStatus own = statusWith(22, PlayStatePlay, 42);
    // SongChanged stands in the first pair, yet the song comes from the later status: 22, not 20.
    // The cursor jumps there, and the page starts at 22 - 4 = 18, which puts the playing row in
    // its middle.
    playlist->updateStatus(SongChanged, &polled, StateChanged | ElapsedChanged, &own);
    EXPECT_EQ(22, playlist->nowPlaying);
    EXPECT_EQ(22, playlist->cursor);
    EXPECT_EQ(22 - kRows / 2, playlist->top);
    EXPECT_EQ(PlayStatePlay, playlist->playerState);
    EXPECT_EQ(42, playlist->elapsed);

    playlist->redraw = false;
    // With no flags the status pointers may be null, and the call must not ask for a redraw.
    playlist->updateStatus(0, nullptr, 0, nullptr);
    EXPECT_FALSE(playlist->redraw);
}

TEST_F(PlaylistTest, RandomPlaylistSizes)
{
    // A library listing names directories between the files. They have to be skipped here, whereas
    // in a playlist reply such an entry makes the load throw.
    const std::string directory = "directory: d\n";
    fake.reply("listall \"\"", directory + "file: a.mp3\n" + directory + "file: b.mp3\nfile: c.mp3\nOK\n");
    fake.reply("listall \"\"", "OK\n");
    std::string big;
    for (int i = 0; i < 100; ++i)
        big += "file: s" + std::to_string(i) + ".mp3\n";
    fake.reply("listall \"\"", big + "OK\n");

    // The first list answers the reload below; the second repeats and answers the reload that ends
    // each makeRandomPlaylist.
    script({numberedSongs(5), numberedSongs(2)});
    reload();
    const std::set<std::string> small = {"add \"a.mp3\"", "add \"b.mp3\"", "add \"c.mp3\""};
    for (const char* library : {"3 songs", "no songs", "100 songs"}) {
        playlist->makeRandomPlaylist();
        Lines lines = sent();
        // Has to stop the test: cutting off the first and last line below needs at least two
        // lines.
        ASSERT_GE(lines.size(), 2u) << library;
        EXPECT_EQ("listall \"\"", lines.front()) << library;
        EXPECT_EQ(kPlaylistInfo, lines.back()) << library;
        const Lines adds(lines.begin() + 1, lines.end() - 1);
        const std::set<std::string> distinct(adds.begin(), adds.end());
        if (std::string(library) == "3 songs") {
            // 65 songs are added even from a library of three, so files must repeat. With 100
            // files the picks have to be distinct, which the count of different lines checks
            // further down.
            EXPECT_EQ(65u, adds.size());
            for (const std::string& add : adds)
                EXPECT_EQ(1u, small.count(add)) << add;
        } else if (std::string(library) == "no songs") {
            EXPECT_EQ(0u, adds.size());
        } else {
            EXPECT_EQ(65u, adds.size());
            EXPECT_EQ(65u, distinct.size()) << "a large library gives no repeats";
        }
    }
    // Only the last listing is kept; with the earlier ones added to it the count would be 103.
    EXPECT_EQ(100u, playlist->allFiles.size());
    EXPECT_EQ(Lines({"Artist - Song 0", "Artist - Song 1"}), rowTexts(*playlist)) << "the rows follow the reload";
}

TEST_F(PlaylistTest, SavedNameAdvancesTheCounter)
{
    config->setItem("nextPlaylistNum", "4");
    // The name has to match as text: "playlist_04" has the same number but is not the name the
    // counter would give, and "playlist_5" is ahead of it.
    for (const char* other : {"playlist_04", "mine", "playlist_5"}) {
        playlist->setSavedName(other);
        EXPECT_EQ(4, config->getItemAsNum("nextPlaylistNum")) << other;
    }
    EXPECT_FALSE(std::ifstream("tarvu.conf").good()) << "nothing saved for other names";

    // A matching name raises the counter from 4 to 5 and writes the config to disk at once, so the
    // number is not offered again after a restart.
    playlist->setSavedName("playlist_4");
    EXPECT_EQ(5, config->getItemAsNum("nextPlaylistNum"));
    std::stringstream saved;
    saved << std::ifstream("tarvu.conf").rdbuf();
    EXPECT_NE(std::string::npos, saved.str().find("nextPlaylistNum=5"));
}

// Titles and artists are shown whole, slashes and all; only a row that
// shows the file is cut to the file's name, and never left blank.
TEST_F(PlaylistTest, RowTextsInTheThreeModes)
{
    fake.reply(kPlaylistInfo, songEntries({{"rock/acdc/t.mp3", "AC/DC", "24/7"},
                                           {"x/notitle.ogg", "", ""},
                                           {"y/only.flac", "", "Side 1/2: Intro"},
                                           {"z/artistonly.mp3", "A/B", ""},
                                           {"http://host:8000/radio/", "", ""},
                                           {"http://host:8000/", "", ""},
                                           {"http://host:8000", "", ""},
                                           {"https://host/live/stream.mp3", "", "Live/Now"}}));
    const Lines artistAndTitle = {"AC/DC - 24/7", "notitle.ogg", "only.flac", "artistonly.mp3",
                                  "radio", "http://host:8000/", "http://host:8000", "stream.mp3"};
    // Mode 0 needs both tags and otherwise shows the file, so a song with a title but no artist
    // appears as "only.flac". Mode 1 shows the title, or the file without one; mode 2 shows the
    // file. The slash at the end of ".../radio/" is passed over to find "radio", while an address
    // with nothing behind the host stays whole. The last entry repeats the first because the third
    // toggle wraps round.
    const Lines byMode[] = {
        artistAndTitle,
        {"24/7", "notitle.ogg", "Side 1/2: Intro", "artistonly.mp3", "radio", "http://host:8000/",
         "http://host:8000", "Live/Now"},
        {"t.mp3", "notitle.ogg", "only.flac", "artistonly.mp3", "radio", "http://host:8000/",
         "http://host:8000", "stream.mp3"},
        artistAndTitle,
    };
    // Loaded once only: TOGGLE_VIEW has to rebuild the rows from the cached songs.
    playlist->load();
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(mode % 3, playlist->displayMode);
        EXPECT_EQ(byMode[mode], rowTexts(*playlist)) << "mode " << mode;
        send(TOGGLE_VIEW);
    }
    EXPECT_EQ(7, playlist->lastIndex);
    EXPECT_EQ("x/notitle.ogg", playlist->songTitle(1));
    EXPECT_EQ("Side 1/2: Intro", playlist->songTitle(2));
    EXPECT_EQ("http://host:8000/radio/", playlist->songTitle(4)) << "the cache keeps the whole path";
}

// The playing song and the queued block lie over the highlight picture (here
// from the default skin); a covered view draws only when forced.
// Without a connection the list is empty, and moves as an empty list does.
TEST_F(PlaylistTest, AnEmptyListWithoutAConnectionHasNoRows)
{
    Playlist alone(nullptr, screen, nullptr, nullptr, config.get(), &area, kRowHeight, kRows);
    alone.draw(true, 0, false);
    EXPECT_EQ(-1, alone.lastIndex);
    const int xy[2] = {0, 0};
    alone.processCommand(UP, 0, xy);
    EXPECT_EQ(-1, alone.cursor);
    // DOWN moves on from -1 to 0 even though the list has no row 0, so the commands have to check
    // the cursor against the list themselves.
    alone.processCommand(DOWN, 0, xy);
    EXPECT_EQ(0, alone.cursor);
}

TEST_F(PlaylistTest, DrawsHighlightAndEmptyCaption)
{
    const Rgb red{255, 0, 0};
    const Rgb blue{0, 0, 255};
    // Written before the view exists so that it can be found. Red for the picture and blue for the
    // background let a single pixel tell which of the two a row shows.
    writePicture("skins/default/bg_nowPlaying.png", 320, 40, red);
    SurfacePtr background(SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0));
    SDL_FillRect(background.get(), nullptr, SDL_MapRGB(background->format, 0, 0, 255));
    TTF_Font* font = TTF_OpenFont(kFontPath, 12);
    ASSERT_NE(nullptr, font);
    config->setItem("LANG_NO_SONGS_PL", "Playlist is empty");
    config->setItem("sk_main_itemColor", "255,255,0");
    // The first draw loads the empty list, which brings up the caption; the playlist change
    // further down loads the four songs.
    script({{}, numberedSongs(4)});
    Playlist view(conn, screen, background.get(), font, config.get(), &area, kRowHeight, kRows);

    view.draw(false, 0, false);
    EXPECT_TRUE(view.inited);
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(0, 36, 200, kRowHeight), blue)) << "the caption";
    EXPECT_EQ(blue, pixelAt(screen, 315, 36 + 100));
    EXPECT_EQ(kBlack, pixelAt(screen, 5, 5)) << "nothing outside the list";

    const MpdStatus status = statusWith(1);
    view.updateStatus(PlaylistChanged | SongChanged, &status, 0, nullptr);
    // The song change put the cursor on row 1. Moving it to 3 separates the cursor row from the
    // playing row and from the block, which is row 2 alone.
    view.cursor = 3;
    view.lastQueued = 2;
    view.draw(false, 0, false);
    // Samples close to the right edge, 3 pixels below the row's top, where these short titles do
    // not reach, so the colour is that of the picture or the background and not of a letter.
    const auto rowColour = [&](int row) { return pixelAt(screen, 315, 36 + row * kRowHeight + 3); };
    EXPECT_EQ(blue, rowColour(0));
    EXPECT_EQ(red, rowColour(1)) << "the playing song";
    EXPECT_EQ(red, rowColour(2)) << "the queued block";
    EXPECT_EQ(blue, rowColour(3)) << "the cursor row";

    clearScreen();
    // A redraw is pending, and the covered view still has to leave the screen black. The forced
    // draw that follows settles the request, so the last unforced draw, after the screen is
    // cleared, paints nothing.
    view.redraw = true;
    view.draw(false, 0, true);
    EXPECT_EQ(kBlack, rowColour(1)) << "covered";
    view.draw(true, 0, true);
    EXPECT_EQ(red, rowColour(1)) << "forced";
    clearScreen();
    view.draw(false, 0, false);
    EXPECT_EQ(kBlack, rowColour(1)) << "nothing changed";
    TTF_CloseFont(font);
}

namespace {

// The real daemon with the generated test library, shared by the tests below;
// each starts from an empty queue holding the library in manifest order.
class PlaylistDaemonTest : public UiTest {
protected:
    static void SetUpTestSuite()
    {
        UiTest::SetUpTestSuite();
        daemon = new MpdDaemon();
        library = MpdDaemon::librarySongs(daemon->musicDir());
    }

    static void TearDownTestSuite()
    {
        delete daemon;
        daemon = nullptr;
        UiTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        UiTest::SetUp();
        conn = linkOpen("127.0.0.1", daemon->port(), 5.0f);
        ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
        // The daemon outlives each test, so playback and queue of the test before have to be
        // dropped before the library is added again. Each request is finished before the next, as
        // the replies share one connection.
        reqStop(conn);
        linkFinish(conn);
        reqClear(conn);
        linkFinish(conn);
        for (const LibrarySong& song : library) {
            reqAdd(conn, song.path.c_str());
            linkFinish(conn);
            ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
        }
        area = rect(0, 36, 320, 180);
        playlist.reset(new Playlist(conn, screen, nullptr, nullptr, config.get(), &area, kRowHeight, kRows));
        playlist->load();
    }

    void TearDown() override
    {
        playlist.reset();
        linkClose(conn);
        UiTest::TearDown();
    }

    // The daemon's queue as its own reply lists it, as indexes into library.
    std::vector<int> queue()
    {
        std::vector<int> order;
        // Asks the daemon over the same connection instead of reading the view's cache, so a
        // mistake made in both the request and the cache still shows. A song that is not in
        // library would be left out and make the result shorter.
        reqPlaylistInfo(conn, -1);
        while (MpdEntity* entity = linkNextEntity(conn)) {
            for (size_t i = 0; i < library.size(); ++i)
                if (entity->kind == EntitySong && library[i].path == entity->song->file)
                    order.push_back(static_cast<int>(i));
            entityFree(entity);
        }
        return order;
    }

    // Reads the daemon's status and hands it to the view as the poll would.
    MpdStatus daemonStatus(int changed)
    {
        reqStatus(conn);
        MpdStatus* status = linkReadStatus(conn);
        linkFinish(conn);
        // ASSERT cannot be used in a function that returns a value, so the test goes on after a
        // failure and the lines below have to cope with null.
        EXPECT_NE(nullptr, status);
        MpdStatus copy = status != nullptr ? *status : MpdStatus{};
        // The copy shares this pointer with status, which is released before the return, so it is
        // cleared. With changed 0 the status is only read and the view stays as it is.
        copy.error = nullptr;
        if (status != nullptr && changed != 0)
            playlist->updateStatus(changed, status, 0, nullptr);
        statusFree(status);
        return copy;
    }

    void send(int command)
    {
        const int xy[2] = {0, 0};
        playlist->processCommand(command, 0, xy);
    }

    static MpdDaemon* daemon;
    static std::vector<LibrarySong> library;
    MpdConnection* conn = nullptr;
    SDL_Rect area;
    std::unique_ptr<Playlist> playlist;
};

MpdDaemon* PlaylistDaemonTest::daemon = nullptr;
std::vector<LibrarySong> PlaylistDaemonTest::library;

}  // namespace

TEST_F(PlaylistDaemonTest, RowTextsOfTaggedAndUntaggedSongs)
{
    ASSERT_EQ(6, playlist->songCount());
    const Lines byMode[] = {
        {"Alpha Artist - Opening", "Beta \"Quoted\" Band - Say \"Hi\"", "untagged.flac"},
        {"Opening", "Say \"Hi\"", "untagged.flac"},
        {"01 Opening.flac", "01 Say \"Hi\".flac", "untagged.flac"},
    };
    for (const Lines& expected : byMode) {
        // Rows 0, 3 and 5 stand for a plain title, one with quotes, and a file without tags, which
        // shows its name in all three modes.
        EXPECT_EQ(expected, Lines({playlist->items[0].first, playlist->items[3].first, playlist->items[5].first}))
            << "mode " << playlist->displayMode;
        send(TOGGLE_VIEW);
    }
    EXPECT_EQ("Naïve Söng", playlist->songTitle(4));
    EXPECT_EQ("Ünïcödé Ärtist", playlist->songArtist(4));
    EXPECT_EQ("untagged.flac", playlist->songTitle(5)) << "no title: the path";
    EXPECT_EQ("", playlist->songArtist(5));
    EXPECT_EQ("FLAC", playlist->fileTypeLabel(5));
}

// Play, queue (twice, before the playing song, inside the block), move,
// remove and pause, each checked in the daemon's own replies.
TEST_F(PlaylistDaemonTest, EditingAndPlayback)
{
    playlist->selectedType = 1;
    playlist->cursor = 1;
    send(PL_PLAY_PAUSE);
    MpdStatus status = daemonStatus(SongChanged | StateChanged | PlaylistChanged);
    ASSERT_EQ(PlayStatePlay, status.state);
    ASSERT_EQ(1, playlist->nowPlaying);

    playlist->cursor = 4;
    send(PL_QUEUE_NEXT);
    // Row 5 still holds song 5, because moving row 4 up to 2 shifts only rows 2 and 3. It goes in
    // behind song 4, at 3.
    playlist->cursor = 5;
    send(PL_QUEUE_NEXT);
    EXPECT_EQ(std::vector<int>({0, 1, 4, 5, 2, 3}), queue());
    EXPECT_EQ(3, playlist->lastQueued);

    // Traced: without row 0 the playing song stands at 0 and the block at 1 to 2, so the song goes
    // in at 3 and the mark stays 3 although the block grew by one.
    playlist->cursor = 0;  // before the playing song: joins the end of the block
    send(PL_QUEUE_NEXT);
    EXPECT_EQ(std::vector<int>({1, 4, 5, 0, 2, 3}), queue());
    status = daemonStatus(PlaylistChanged);
    EXPECT_EQ(0, status.song);
    EXPECT_EQ(0, playlist->nowPlaying) << "the highlight follows the playing song";
    EXPECT_EQ(3, playlist->lastQueued);

    playlist->cursor = 2;  // inside the block: leaves it for the end
    send(PL_QUEUE_NEXT);
    EXPECT_EQ(std::vector<int>({1, 4, 0, 2, 3, 5}), queue());
    EXPECT_EQ(2, playlist->lastQueued);

    daemonStatus(PlaylistChanged);
    // Row 5 now holds song 5. Marked there and moved to row 4 after UP, it changes places with
    // song 3.
    playlist->cursor = 5;
    send(PL_MOVE_IN_PL);
    send(UP);
    send(PL_MOVE_IN_PL);
    EXPECT_EQ(std::vector<int>({1, 4, 0, 2, 5, 3}), queue());

    playlist->cursor = 1;
    send(PL_REMOVE_FROM_PL);
    EXPECT_EQ(std::vector<int>({1, 0, 2, 5, 3}), queue());

    // SongChanged brings the cursor back to the playing row 0; from another row PL_PLAY_PAUSE
    // would start that song instead of pausing.
    daemonStatus(PlaylistChanged | SongChanged);
    EXPECT_EQ(0, playlist->cursor);
    send(PL_PLAY_PAUSE);
    EXPECT_EQ(PlayStatePause, daemonStatus(0).state);
    send(PL_PLAY_PAUSE);
    EXPECT_EQ(PlayStatePlay, daemonStatus(0).state);
    EXPECT_EQ(0, daemonStatus(0).song);
}

// After this view's remove and the library's play now, a song queued next
// lands right behind the songs queued before, in the daemon's own replies.
TEST_F(PlaylistDaemonTest, QueueingAfterOwnRemoveAndPlayNow)
{
    playlist->selectedType = 1;
    playlist->cursor = 1;
    send(PL_PLAY_PAUSE);
    daemonStatus(SongChanged | StateChanged | PlaylistChanged);
    for (int row : {4, 5}) {
        playlist->cursor = row;
        send(PL_QUEUE_NEXT);
    }
    ASSERT_EQ(std::vector<int>({0, 1, 4, 5, 2, 3}), queue());

    playlist->cursor = 0;
    send(PL_REMOVE_FROM_PL);
    daemonStatus(PlaylistChanged);
    EXPECT_EQ(2, playlist->queuedBlockEnd()) << "the two queued songs stay marked";
    // After the remove, row 4 holds song 3 and the block ends at row 2, so the song goes in at 3.
    // Had the mark stayed at its old value, it would land one row too far down.
    playlist->cursor = 4;
    send(PL_QUEUE_NEXT);
    EXPECT_EQ(std::vector<int>({1, 4, 5, 3, 2}), queue());

    int id = -1;
    // The new song takes row 1, behind the playing one, and pushes the block to rows 2 to 4.
    // nowPlaying follows only with the status read next.
    EXPECT_EQ(1, playlist->playNow(library[0].path, id));
    daemonStatus(PlaylistChanged | SongChanged);
    EXPECT_EQ(1, playlist->nowPlaying);
    EXPECT_EQ(4, playlist->queuedBlockEnd()) << "the song played now stands before the block";
    // Row 0 is the song that played before. Taken out, it shifts the playing song to 0 and the
    // block's end to 3, so it goes in at 4, ahead of song 2.
    playlist->cursor = 0;
    send(PL_QUEUE_NEXT);
    EXPECT_EQ(std::vector<int>({0, 4, 5, 3, 1, 2}), queue());
    EXPECT_EQ(4, playlist->queuedBlockEnd());
}

// One frame of the loop: the polled status reaches the playlist before the
// view runs, and a mode the loop does not know shows the playlist. Kept out
// of the screen fixtures: the App ends SDL when it goes.
TEST(PlaylistFrame, StatusFirstAndTheViewOfUnknownModes)
{
    FakeMpd fake;
    fake.reply("status", "volume: 50\nstate: play\nsong: 2\nplaylistlength: 3\nOK\n");
    fake.reply(kPlaylistInfo, songEntries(numberedSongs(3)));
    App app;
    // A clock that stands still and a sleep that returns at once let the frame run without real
    // waiting.
    app.clock.now = [] { return std::int64_t(0); };
    app.clock.sleep = [](std::int64_t) {};
    app.statusBlock.mutex = SDL_CreateMutex();
    app.statusBlock.conn = linkOpen("127.0.0.1", fake.port(), 2.0f);
    ASSERT_EQ(ErrNone, app.conn()->errorKind);
    // Puts a real status in the block by hand, in the place of the poll, with the flags the frame
    // has to hand on.
    reqStatus(app.conn());
    app.statusBlock.status = linkReadStatus(app.conn());
    linkFinish(app.conn());
    ASSERT_NE(nullptr, app.statusBlock.status);
    app.statusBlock.changed = PlaylistChanged | SongChanged;
    app.mainRect = rect(0, 36, 320, 180);
    app.playlist = app.make<Playlist>(app.conn(), nullptr, nullptr, nullptr, nullptr, &app.mainRect, 20, 8);
    app.mode = 7;
    // Drops the "status" request made above, so the log compared below holds the requests of the
    // frame alone.
    fake.clearRequests();

    runFrame(app, PL_NEXT);
    // The reload of the fan-out, the view's command, then the first draw's load.
    EXPECT_EQ(Lines({kPlaylistInfo, "next", kPlaylistInfo}), fake.requests());
    EXPECT_EQ(2, app.playlist->nowPlaying);
    EXPECT_EQ(2, app.playlist->cursor);
    EXPECT_EQ("Song 2", app.playlist->songTitle(-1));
    EXPECT_TRUE(app.playlist->inited);

    statusFree(app.statusBlock.status);
    // Cleared after the release, so that the App, which goes at the end of the test, is not left
    // with a pointer to freed memory.
    app.statusBlock.status = nullptr;
}

TEST_F(PlaylistTest, SaveAsPopup)
{
    config->setItem("LANG_CANCEL", "Cancel");
    config->setItem("LANG_SAVE_PL_AS", "Save playlist as");
    // The popup gets the address of this rectangle, so the view's new size and position can be
    // read back from it at the end of the test.
    SDL_Rect popupArea = rect(85, 70, 150, 100);
    Popup popup(conn, screen, config.get(), &popupArea, 16, 4, nullptr, nullptr);
    const std::vector<std::pair<std::string, int> > withoutName = {{"  playlist_3", SaveNameItem},
                                                                   {"  Cancel", PlainItem}};
    EXPECT_TRUE(playlist->showSaveAsPopup(&popup, "playlist_3"));
    EXPECT_EQ(withoutName, popup.items);

    // With a name set, the popup offers it as an extra first entry. The popup is used again, so
    // the count of three also shows that its old two entries were replaced and not added to.
    playlist->setName("Road trip");
    EXPECT_TRUE(playlist->showSaveAsPopup(&popup, "playlist_3"));
    ASSERT_EQ(3u, popup.items.size());
    EXPECT_EQ(std::make_pair(std::string("Road trip"), int(PlainItem)), popup.items[0]);
    EXPECT_EQ(SaveAsPopup, popup.type);
    EXPECT_EQ("  Save playlist as", popup.title);
    const int height = 5 * popup.rowHeight() + 15;
    EXPECT_EQ(180, popupArea.w);
    EXPECT_EQ(height, popupArea.h);
    // Centred on the 320 by 240 screen with the new size, not the 150 pixels it began with: (320 -
    // 180) / 2 gives x 70.
    EXPECT_EQ((320 - 180) / 2, popupArea.x);
    EXPECT_EQ((240 - height) / 2, popupArea.y);
}
