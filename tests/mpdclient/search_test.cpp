// Command lists and the search builder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

namespace {

// Gives each test its own scripted daemon. The fake listens as soon as the fixture is built,
// SetUp() connects to its port, and TearDown() closes the connection before the fake is destroyed.
// Tests build requests on conn, read the replies, and then compare the lines that reached the
// daemon through sent().
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    }
    void TearDown() override { linkClose(conn); }
    std::vector<std::string> sent(size_t count)
    {
        // The fake records lines on its own thread, so wait before copying. The copy may hold more
        // than `count` lines, which lets a whole-list comparison catch an extra request that has
        // arrived.
        EXPECT_TRUE(fake.waitForRequests(count));
        return fake.requests();
    }
    FakeMpd fake;
    MpdConnection* conn = nullptr;
};

TEST_F(SearchTest, FindWithTwoTermsIsOneLine)
{
    searchBegin(conn, 1);
    searchAddTerm(conn, TagArtist, "The \"Band\"");
    searchAddTerm(conn, TagAlbum, "Live\\1");
    searchSend(conn);
    EXPECT_EQ(conn->errorKind, 0);
    EXPECT_EQ(conn->pendingSearch, nullptr);
    linkFinish(conn);
    // The inner quotes and the backslash each gain a backslash on the wire: The "Band" travels as
    // \"Band\" inside its quotes, and Live\1 as Live\\1.
    EXPECT_EQ(sent(1), std::vector<std::string> {"find artist \"The \\\"Band\\\"\" album \"Live\\\\1\""});
}

TEST_F(SearchTest, EveryBeginWord)
{
    searchBegin(conn, 0);
    searchAddTerm(conn, TagAny, "x");
    searchSend(conn);
    linkFinish(conn);
    searchBeginPlaylist(conn, 1);
    searchAddTerm(conn, TagTitle, "t");
    searchSend(conn);
    linkFinish(conn);
    searchBeginPlaylist(conn, 0);
    searchAddTerm(conn, TagGenre, "g");
    searchSend(conn);
    linkFinish(conn);
    // The tag given here is the one to be listed and comes first, without a value; terms added
    // later narrow the list. Hence "list album" and then artist "a".
    searchBeginTagList(conn, TagAlbum);
    searchAddTerm(conn, TagArtist, "a");
    searchSend(conn);
    linkFinish(conn);
    searchOneTerm(conn, TagComposer, "c");
    linkFinish(conn);
    findOneTerm(conn, TagDate, "1999");
    linkFinish(conn);
    // The flag of both begin calls picks the word: 1 gives "find" or "playlistfind", 0 gives
    // "search" or "playlistsearch". The one-term calls begin, add and send in one step.
    std::vector<std::string> expected {"search any \"x\"", "playlistfind title \"t\"",
        "playlistsearch genre \"g\"", "list album artist \"a\"", "search composer \"c\"",
        "find date \"1999\""};
    EXPECT_EQ(sent(6), expected);
}

// The action is a plain function pointer, so the lambdas in the tables cannot capture and get the
// connection as an argument.
struct Refusal {
    void (*action)(MpdConnection*);
    const char* text;
};

TEST_F(SearchTest, RefusalsChangeNothingElse)
{
    // These run with no search begun and no list open, and pendingSearch must stay null, so a
    // refused begin leaves nothing half built.
    const Refusal refusals[] = {
        {[](MpdConnection* c) { searchAddTerm(c, TagArtist, "a"); }, "no search in progress"},
        {[](MpdConnection* c) { searchSend(c); }, "no search in progress"},
        {[](MpdConnection* c) { searchBeginTagList(c, 13); }, "invalid type specified"},
        {[](MpdConnection* c) { searchBeginTagList(c, -1); }, "invalid type specified"},
        {[](MpdConnection* c) { reqCommandListEnd(c); }, "not in command list mode"},
    };
    for (const Refusal& r : refusals) {
        r.action(conn);
        EXPECT_EQ(conn->errorKind, ErrProtocol);
        // Nothing resets the error between rows, so where neighbouring texts differ this check
        // shows that the new refusal replaced the old one.
        EXPECT_STREQ(conn->errorText, r.text);
        EXPECT_EQ(conn->pendingSearch, nullptr);
    }
    const Refusal termRefusals[] = {
        {[](MpdConnection* c) { searchAddTerm(c, 13, "a"); }, "invalid type specified"},
        {[](MpdConnection* c) { searchAddTerm(c, -1, "a"); }, "invalid type specified"},
        {[](MpdConnection* c) { searchAddTerm(c, TagArtist, nullptr); }, "no name specified"},
        {[](MpdConnection* c) { searchAddTerm(c, TagArtist, "two\nlines"); },
            "text argument holds a line break"},
        {[](MpdConnection* c) { searchAddTerm(c, TagArtist, "cr\r"); }, "text argument holds a line break"},
        {[](MpdConnection* c) { searchBegin(c, 0); }, "search already in progress"},
        {[](MpdConnection* c) { searchBeginTagList(c, TagAlbum); }, "search already in progress"},
    };
    // The second table needs an open search with one term in it; each row must then leave that
    // text exactly as it was.
    searchBegin(conn, 1);
    searchAddTerm(conn, TagArtist, "kept");
    for (const Refusal& r : termRefusals) {
        r.action(conn);
        EXPECT_EQ(conn->errorKind, ErrProtocol);
        EXPECT_STREQ(conn->errorText, r.text);
        EXPECT_STREQ(conn->pendingSearch, "find artist \"kept\"");
    }
    // No step clears the last refusal's error first, yet the search still goes out, and it is the
    // one line the daemon gets from the whole test.
    searchSend(conn);
    linkFinish(conn);
    EXPECT_EQ(sent(1), std::vector<std::string> {"find artist \"kept\""});
}

TEST_F(SearchTest, FindOneTermJoinsASearchBeingBuilt)
{
    searchBegin(conn, 0);
    searchAddTerm(conn, TagArtist, "a");
    // Adds its term to the open search and sends it. The word chosen by searchBegin(conn, 0)
    // stays, so the line starts with "search" and not with "find".
    findOneTerm(conn, TagAlbum, "b");
    EXPECT_EQ(conn->pendingSearch, nullptr);
    linkFinish(conn);
    EXPECT_EQ(sent(1), std::vector<std::string> {"search artist \"a\" album \"b\""});
}

TEST_F(SearchTest, OneTermSearchWithARefusedTermSendsNothing)
{
    findOneTerm(conn, TagArtist, "bad\nvalue");
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "text argument holds a line break");
    EXPECT_EQ(conn->pendingSearch, nullptr);
    // No reply is outstanding after the refusal, so the next request can follow at once.
    EXPECT_EQ(conn->replyDone, 1);
    // A harmless request as a marker: had any part of the refused search been sent, "stop" would
    // not be the first line recorded.
    reqStop(conn);
    linkFinish(conn);
    EXPECT_EQ(sent(1), std::vector<std::string> {"stop"});
}

TEST_F(SearchTest, OkListGivesOneSectionPerCommand)
{
    // The whole list's reply hangs on "command_list_end", because the fake stays silent on
    // unscripted lines inside a list. It holds one section for addid and one for status, each
    // closed by "list_OK", and then the final "OK".
    fake.reply("command_list_end", "Id: 5\nlist_OK\nvolume: 1\nstate: play\nlist_OK\nOK\n");
    reqCommandListOkBegin(conn);
    EXPECT_EQ(conn->commandListMode, 2);
    // The second begin is refused without sending anything, so the expected lines below hold
    // "command_list_ok_begin" just once.
    reqCommandListOkBegin(conn);
    EXPECT_STREQ(conn->errorText, "already in command list mode");
    reqAddId(conn, "a.flac"); // inside a list it reads nothing yet
    reqStatus(conn);
    reqCommandListEnd(conn);
    EXPECT_EQ(conn->errorKind, 0);
    // One "list_OK" is due for each of the two commands between begin and end; the begin and end
    // lines themselves do not count.
    EXPECT_EQ(conn->listOksExpected, 2);
    EXPECT_EQ(conn->commandListMode, 0);

    char* id = linkNextValue(conn, "Id");
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id, "5");
    free(id);
    EXPECT_EQ(linkNextValue(conn, "Id"), nullptr); // the section ends at "list_OK"
    // 0 means that another section can be read, -1 that there is none. The step is needed between
    // sections, as reading values stops at the section's end.
    EXPECT_EQ(linkNextListSection(conn), 0);
    MpdStatus* status = linkReadStatus(conn);
    ASSERT_NE(status, nullptr) << conn->errorText;
    EXPECT_EQ(status->state, PlayStatePlay);
    statusFree(status);
    EXPECT_EQ(linkNextListSection(conn), -1);
    EXPECT_EQ(conn->replyDone, 1);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    std::vector<std::string> expected {
        "command_list_ok_begin", "addid \"a.flac\"", "status", "command_list_end"};
    EXPECT_EQ(sent(4), expected);
}

TEST_F(SearchTest, SkippingSectionsAndMissingListOks)
{
    // Three commands are sent but just one "list_OK" comes back. The first step skips "a: 1" and
    // stops there; the second passes "b: 2" and meets the final "OK" too early.
    fake.reply("command_list_end", "a: 1\nlist_OK\nb: 2\nOK\n");
    reqCommandListOkBegin(conn);
    reqStop(conn);
    reqStop(conn);
    reqStop(conn);
    reqCommandListEnd(conn);
    EXPECT_EQ(linkNextListSection(conn), 0); // skips the first section unread
    EXPECT_EQ(linkNextListSection(conn), -1); // "OK" while one more was expected
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "expected more list_OK's");
    EXPECT_EQ(conn->replyDone, 1);
}

TEST_F(SearchTest, AckInsideAListGivesTheCommandIndex)
{
    // The number after the @ counts the list's commands from 0, so 1 names the play request and 0
    // would be the clear.
    fake.reply("command_list_end", "ACK [50@1] {play} No such song\n");
    reqCommandListBegin(conn);
    reqClear(conn);
    reqPlay(conn, 99);
    reqCommandListEnd(conn);
    // A list begun without the "ok" form gets one reply for all its commands, so no "list_OK" is
    // expected.
    EXPECT_EQ(conn->listOksExpected, 0);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, ErrAck);
    EXPECT_EQ(conn->ackCommandIndex, 1);
}

TEST_F(SearchTest, UnexpectedListOk)
{
    fake.reply("stop", "list_OK\nOK\n");
    reqStop(conn);
    // A single read meets the "list_OK". With no list sent none is expected, so it counts as a
    // protocol error and not as the end of a section.
    linkReadPair(conn);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "got an unexpected list_OK");
    linkFinish(conn);
}

} // namespace
