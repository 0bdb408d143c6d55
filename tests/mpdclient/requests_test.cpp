// Exact request lines, and the requests that are refused before anything is sent.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

namespace {

// Compares what the client sends with the exact line expected, and checks that bad arguments are
// stopped before they reach the wire. SetUp opens one connection to the fake, and the requests of
// a test share it one after another. lineOf sends a request, finishes its reply and returns the
// line the fake recorded; expectRefused checks the error and then uses lineOf to show that the
// connection still works. A reply must be finished before the next request, which is why reqAddId,
// whose OK stays unread, needs an explicit linkFinish.
class RequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    }
    void TearDown() override { linkClose(conn); }

    // The line the fake received for one request (its reply read to the end).
    std::string lineOf(const std::function<void(MpdConnection*)>& request)
    {
        // Drops the lines of earlier requests, so the wait below counts only this one and back()
        // returns its line.
        fake.clearRequests();
        request(conn);
        EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
        linkFinish(conn);
        // Calling back() on an empty vector is undefined, so a request that sent nothing gives a
        // text that matches no real line.
        if (!fake.waitForRequests(1))
            return "<nothing sent>";
        return fake.requests().back();
    }

    // A refused request: ErrProtocol with that text, nothing sent, connection still usable.
    void expectRefused(const std::function<void(MpdConnection*)>& request, const char* text)
    {
        fake.clearRequests();
        request(conn);
        EXPECT_EQ(conn->errorKind, ErrProtocol);
        EXPECT_STREQ(conn->errorText, text);
        // No reply is awaited after a refusal, so the next request can go out without a
        // linkFinish.
        EXPECT_EQ(conn->replyDone, 1);
        // lineOf expects errorKind to be 0 after sending, so this also shows that the next request
        // clears the error of the refused one.
        EXPECT_EQ(lineOf(reqStop), "stop");
        EXPECT_EQ(fake.requests(), std::vector<std::string> {"stop"});
    }

    FakeMpd fake;
    MpdConnection* conn = nullptr;
};

// std::function holds both plain request functions and lambdas that supply further arguments. The
// line is given without its line end, as the fake records it.
struct LineCase {
    std::function<void(MpdConnection*)> request;
    const char* line;
};

TEST_F(RequestTest, EveryRequestSendsItsLine)
{
    // Numbers are sent as quoted decimals, and setvol -5 shows that range checks are left to the
    // daemon there. Quotes and backslashes in a text each get a backslash in front, while UTF-8
    // bytes pass unchanged. A null third argument of reqList leaves out the artist filter.
    // Playlist versions are 64 bits wide: 5000000000 does not fit in 32 bits, and the smallest
    // value is written as a subtraction because 9223372036854775808 is not a valid long long
    // literal.
    const LineCase cases[] = {
        {reqKill, "kill"},
        {reqPrevious, "previous"},
        {reqNext, "next"},
        {reqStop, "stop"},
        {reqClear, "clear"},
        {reqCurrentSong, "currentsong"},
        {reqStatus, "status"},
        {[](MpdConnection* c) { reqSetVol(c, 100); }, "setvol \"100\""},
        {[](MpdConnection* c) { reqSetVol(c, -5); }, "setvol \"-5\""},
        {[](MpdConnection* c) { reqRandom(c, 1); }, "random \"1\""},
        {[](MpdConnection* c) { reqRepeat(c, 0); }, "repeat \"0\""},
        {[](MpdConnection* c) { reqUpdate(c, ""); }, "update \"\""},
        {[](MpdConnection* c) { reqSeek(c, 3, 61); }, "seek \"3\" \"61\""},
        {[](MpdConnection* c) { reqMoveId(c, 17, 2); }, "moveid \"17\" \"2\""},
        {[](MpdConnection* c) { reqMove(c, 4, 0); }, "move \"4\" \"0\""},
        {[](MpdConnection* c) { reqPause(c, 1); }, "pause \"1\""},
        {[](MpdConnection* c) { reqPlay(c, 0); }, "play \"0\""},
        {[](MpdConnection* c) { reqRm(c, "old list"); }, "rm \"old list\""},
        {[](MpdConnection* c) { reqLoad(c, "mix"); }, "load \"mix\""},
        {[](MpdConnection* c) { reqSave(c, "mix 2"); }, "save \"mix 2\""},
        {[](MpdConnection* c) { reqDelete(c, 0); }, "delete \"0\""},
        {[](MpdConnection* c) { reqAdd(c, "/"); }, "add \"/\""},
        {[](MpdConnection* c) { reqAdd(c, "a \"quoted\" \\ path"); }, "add \"a \\\"quoted\\\" \\\\ path\""},
        {[](MpdConnection* c) { reqAdd(c, "Björk/Jóga.flac"); }, "add \"Björk/Jóga.flac\""},
        {[](MpdConnection* c) { reqList(c, ListTableAlbum, nullptr); }, "list album"},
        {[](MpdConnection* c) { reqList(c, ListTableArtist, nullptr); }, "list artist"},
        {[](MpdConnection* c) { reqList(c, ListTableAlbum, "X"); }, "list album artist \"X\""},
        {[](MpdConnection* c) { reqList(c, ListTableAlbum, "(The) \"B\""); },
            "list album artist \"(The) \\\"B\\\"\""},
        {[](MpdConnection* c) { reqLsInfo(c, "dir/sub"); }, "lsinfo \"dir/sub\""},
        {[](MpdConnection* c) { reqListAllInfo(c, ""); }, "listallinfo \"\""},
        {[](MpdConnection* c) { reqListAll(c, ""); }, "listall \"\""},
        {[](MpdConnection* c) { reqPlaylistInfo(c, -1); }, "playlistinfo \"-1\""},
        {reqTagTypes, "tagtypes"},
        {reqUrlHandlers, "urlhandlers"},
        {reqCommands, "commands"},
        {reqNotCommands, "notcommands"},
        {reqOutputs, "outputs"},
        {reqShuffle, "shuffle"},
        {reqStats, "stats"},
        {[](MpdConnection* c) { reqDisableOutput(c, 1); }, "disableoutput \"1\""},
        {[](MpdConnection* c) { reqEnableOutput(c, 0); }, "enableoutput \"0\""},
        {[](MpdConnection* c) { reqCrossfade(c, 5); }, "crossfade \"5\""},
        {[](MpdConnection* c) { reqVolume(c, -10); }, "volume \"-10\""},
        {[](MpdConnection* c) { reqPlayId(c, 9); }, "playid \"9\""},
        {[](MpdConnection* c) { reqDeleteId(c, 9); }, "deleteid \"9\""},
        {[](MpdConnection* c) { reqPlaylistId(c, 9); }, "playlistid \"9\""},
        {[](MpdConnection* c) { reqSeekId(c, 9, 30); }, "seekid \"9\" \"30\""},
        {[](MpdConnection* c) { reqSwapId(c, 1, 2); }, "swapid \"1\" \"2\""},
        {[](MpdConnection* c) { reqSwap(c, 3, 4); }, "swap \"3\" \"4\""},
        {[](MpdConnection* c) { reqPlChanges(c, 5000000000LL); }, "plchanges \"5000000000\""},
        {[](MpdConnection* c) { reqPlChangesPosId(c, -9223372036854775807LL - 1); },
            "plchangesposid \"-9223372036854775808\""},
        {[](MpdConnection* c) { reqPlaylistClear(c, "p"); }, "playlistclear \"p\""},
        {[](MpdConnection* c) { reqListPlaylist(c, "p"); }, "listplaylist \"p\""},
        {[](MpdConnection* c) { reqListPlaylistInfo(c, "p"); }, "listplaylistinfo \"p\""},
        {[](MpdConnection* c) { reqPassword(c, "se\"cret"); }, "password \"se\\\"cret\""},
        {[](MpdConnection* c) { reqPlaylistDelete(c, "p", 2); }, "playlistdelete \"p\" \"2\""},
        {[](MpdConnection* c) { reqPlaylistMove(c, "p", 2, 0); }, "playlistmove \"p\" \"2\" \"0\""},
        {[](MpdConnection* c) { reqPlaylistAdd(c, "p", "a/b.flac"); }, "playlistadd \"p\" \"a/b.flac\""},
        {[](MpdConnection* c) { reqRename(c, "from", "to"); }, "rename \"from\" \"to\""},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(lineOf(c.request), c.line);
}

TEST_F(RequestTest, UnsafeRequestsAreRefusedAndNothingIsSent)
{
    // The protocol ends a command at the line end, so a text with a break in it would reach the
    // daemon as two commands.
    expectRefused([](MpdConnection* c) { reqAdd(c, "two\nlines"); }, "text argument holds a line break");
    expectRefused([](MpdConnection* c) { reqSave(c, "cr\rname"); }, "text argument holds a line break");
    // Each text argument is checked, not just the first.
    expectRefused([](MpdConnection* c) { reqRename(c, "ok", "bad\n"); }, "text argument holds a line break");
    // Unlike the volume, a delete position below 0 is refused by the client itself.
    expectRefused([](MpdConnection* c) { reqDelete(c, -1); }, "negative playlist position");
    expectRefused([](MpdConnection* c) { reqList(c, 2, nullptr); }, "unknown table for list");
    // 4,096 quotes escape to 8,192 bytes: with the command and quotes the line is too long.
    std::string quotes(4096, '"');
    // The 8,192 escaped bytes and the 7 of the command, space, quotes and line end make 8,199,
    // over the limit of 8,192. The length check therefore has to count escaped bytes, since the
    // raw path is only half as long. Capturing by reference is fine, as the request runs before
    // expectRefused returns.
    expectRefused([&](MpdConnection* c) { reqAdd(c, quotes.c_str()); }, "request line too long");
}

TEST_F(RequestTest, LongestAcceptedLineIsSent)
{
    // "add \"" + path + "\"\n" = 8,192 bytes
    std::string path(kMpdMaxRequestBytes - 7, 'p');
    // The path has 8,185 bytes, which with the 7 others reaches the limit exactly; one more byte
    // would be refused.
    EXPECT_EQ(lineOf([&](MpdConnection* c) { reqAdd(c, path.c_str()); }), "add \"" + path + "\"");
}

TEST_F(RequestTest, RefusedLineBreakLeavesCommandListCountUnchanged)
{
    reqCommandListOkBegin(conn);
    reqAdd(conn, "a.flac");
    reqAdd(conn, "b\n.flac");
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    // Only the accepted add is counted. Counting the refused one would make the client wait for a
    // list_OK that the daemon never sends.
    EXPECT_EQ(conn->listOksExpected, 1);
    // The list was begun on the daemon's side, so it still has to be closed after the refusal.
    reqCommandListEnd(conn);
    linkFinish(conn);
}

TEST_F(RequestTest, AddIdReturnsTheNewIdAndLeavesTheOkUnread)
{
    fake.reply("addid \"a.flac\"", "Id: 42\nOK\n");
    // Unlike the other requests here, this one reads part of its own reply, up to the Id line, to
    // return the number.
    EXPECT_EQ(reqAddId(conn, "a.flac"), 42);
    EXPECT_EQ(conn->replyDone, 0);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, 0);
}

TEST_F(RequestTest, AddIdGivesMinusOneWhenRefusedOrNotSent)
{
    fake.reply("addid \"missing.flac\"", "ACK [50@0] {addid} No such directory\n");
    // -1 covers both a refusal by the daemon and a text that was never sent; errorKind tells them
    // apart, ErrAck here and ErrProtocol below.
    EXPECT_EQ(reqAddId(conn, "missing.flac"), -1);
    EXPECT_EQ(conn->errorKind, ErrAck);
    linkFinish(conn);

    fake.clearRequests();
    EXPECT_EQ(reqAddId(conn, "bad\nname"), -1);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "text argument holds a line break");
    // Nothing was sent, so there is no reply to finish and stop can follow directly.
    EXPECT_EQ(conn->replyDone, 1);
    EXPECT_EQ(lineOf(reqStop), "stop");
}

TEST(QuoteArg, EscapesOnlyBackslashAndDoubleQuote)
{
    EXPECT_EQ(quoteArg("plain"), "plain");
    // The seven characters become nine, as the double quote and the backslash each gain one and
    // the single quote stays as it is.
    EXPECT_EQ(quoteArg("a\"b\\c'd"), "a\\\"b\\\\c'd");
    EXPECT_EQ(quoteArg(""), "");
    // Null counts as an empty text. The result never includes the surrounding quotes, which the
    // request adds.
    EXPECT_EQ(quoteArg(nullptr), "");
}

} // namespace
