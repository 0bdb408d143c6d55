// Opening, the greeting, sending and the line reader, against the scripted fake daemon.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <climits>
#include <string>
#include <thread>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

namespace {

// Each test talks to a scripted peer over loopback and then compares the connection's public
// fields, such as errorKind, errorText, replyDone and sock. The usual path is to script the fake,
// open, send with a req call, read with linkReadPair or linkFinish, and compare. Replies are
// scripted before the request that draws them, and a reply must be brought to its end before
// another request is accepted. Tests on the fixture share its fake and connection within one test;
// the others open their own connection and close it themselves, even when opening failed.
MpdConnection* openOn(const FakeMpd& fake, float timeout = 1.0f)
{
    return linkOpen("127.0.0.1", fake.port(), timeout);
}

// TearDown runs before the members are destroyed, so the connection closes while the fake is still
// there. It also runs after a failed ASSERT, which is why tests on this fixture never close conn
// themselves.
class LinkTest : public ::testing::Test {
protected:
    void TearDown() override { linkClose(conn); }
    // Opening is left to the test instead of SetUp so that a greeting can be scripted first. The
    // time-out is in seconds.
    void open(float timeout = 1.0f) { conn = openOn(fake, timeout); }
    FakeMpd fake;
    MpdConnection* conn = nullptr;
};

TEST_F(LinkTest, GreetingGivesVersionAndIdleConnection)
{
    open();
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    EXPECT_EQ(conn->version[0], 0);
    EXPECT_EQ(conn->version[1], 23);
    EXPECT_EQ(conn->version[2], 5);
    // replyDone of 1 means no reply is outstanding, so a request may go out at once.
    EXPECT_EQ(conn->replyDone, 1);
    EXPECT_GE(conn->sock, 0);
}

TEST_F(LinkTest, GreetingInTwoPacketsIsGatheredAndWhatFollowsStartsTheFirstReply)
{
    fake.setGreeting("OK MPD 0.21.3\nvolume: 5\n");
    fake.splitGreeting(5, 100);
    open();
    ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    EXPECT_EQ(conn->version[1], 21);
    EXPECT_EQ(conn->version[2], 3);
    // The ten bytes after the greeting's newline are kept and sit at the buffer's start with
    // readPos 0, so the first reader takes them as reply data.
    EXPECT_STREQ(conn->buffer, "volume: 5\n");
    EXPECT_EQ(conn->bufferLength, 10);
    EXPECT_EQ(conn->readPos, 0);
}

struct GreetingCase {
    const char* greeting;
    int kind;
    const char* text; // %d stands for the port
};

TEST(LinkGreeting, BadGreetingsFailAndCloseTheSocket)
{
    // The first two have the right prefix but no usable number, and the message quotes the rest of
    // the line. The third lacks the prefix. The last sends nothing, so the 0.3 s run out.
    const GreetingCase cases[] = {
        {"OK MPD 0.23.x\nOK\n", ErrNotMpd, "error parsing version number at \"0.23.x\""},
        {"OK MPD \n", ErrNotMpd, "error parsing version number at \"\""},
        {"HELLO 1.2.3\nOK\n", ErrNotMpd, "mpd not running on port %d on host \"127.0.0.1\""},
        {"", ErrNoGreeting, "timeout in attempting to get a response from \"127.0.0.1\" on port %d"},
    };
    for (const GreetingCase& c : cases) {
        FakeMpd fake(c.greeting);
        MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 0.3f);
        char expected[300];
        // Formats without %d get the port too; snprintf ignores surplus arguments, so one call
        // serves all the cases.
        snprintf(expected, sizeof expected, c.text, fake.port());
        EXPECT_EQ(conn->errorKind, c.kind) << c.greeting;
        EXPECT_STREQ(conn->errorText, expected);
        // A failed open leaves replyDone at 0, unlike a good greeting. The next request is
        // therefore refused as if a reply were still pending.
        EXPECT_EQ(conn->replyDone, 0);
        EXPECT_EQ(conn->sock, -1);
        EXPECT_EQ(conn->bufferLength, 0);
        // Every later call fails at once and nothing goes out, also after a
        // reader has ended the "reply" that never was.
        auto start = std::chrono::steady_clock::now();
        reqStatus(conn);
        EXPECT_STREQ(conn->errorText, "not done processing current command");
        linkReadPair(conn);
        EXPECT_EQ(conn->errorKind, ErrTimeout);
        EXPECT_EQ(conn->replyDone, 1);
        // replyDone is 1 by now, so the refusal no longer comes from a pending reply; with sock at
        // -1 the request fails with the same text.
        reqStatus(conn);
        EXPECT_STREQ(conn->errorText, "not done processing current command");
        // The bound lies below the 0.3 s time-out, so even one real wait in these calls would
        // break it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        linkClose(conn);
        // Gives the fake time to record a request that did slip out; without the pause an empty
        // list would prove little.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(fake.requests().empty()) << c.greeting;
    }
}

TEST(LinkGreeting, ShortVersionsCountMissingNumbersAsZero)
{
    // A missing third number is accepted, whereas "0.23.x", with a third part that is no number,
    // is refused.
    FakeMpd fake("OK MPD 0.20\n");
    MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    EXPECT_EQ(conn->version[1], 20);
    EXPECT_EQ(conn->version[2], 0);
    linkClose(conn);
}

TEST(LinkGreeting, ZeroTimeoutMakesTheGreetingWaitAPoll)
{
    FakeMpd fake;
    fake.splitGreeting(3, 200);
    MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 0.0f);
    // The kind shows that the connect itself succeeded with a zero time-out and that only the wait
    // for the rest of the greeting failed.
    EXPECT_EQ(conn->errorKind, ErrNoGreeting);
    linkClose(conn);
}

TEST(LinkOpenFailures, LookupAndConnectFailuresAreRecordedNotThrown)
{
    // The top-level name "invalid" is reserved and never resolves, so the lookup fails on any
    // network.
    MpdConnection* conn = linkOpen("no-such-host.invalid", 6600, 0.5f);
    EXPECT_EQ(conn->errorKind, ErrHostLookup);
    // rfind with position 0 is a starts-with check; the reason after the prefix is left
    // uncompared.
    EXPECT_EQ(std::string(conn->errorText).rfind("host \"no-such-host.invalid\" not found: ", 0), 0u)
        << conn->errorText;
    linkClose(conn);

    int closedPort;
    {
        // The inner scope takes a port and gives it up again, leaving a number on which the fake
        // no longer listens.
        FakeMpd gone;
        closedPort = gone.port();
    }
    conn = linkOpen("127.0.0.1", closedPort, 0.5f);
    EXPECT_NE(conn->errorKind, 0);
    linkClose(conn);
}

TEST(LinkOpenFailures, WithoutSocketEverySendAndReadFailsAtOnce)
{
    MpdConnection* conn = linkOpen("no-such-host.invalid", 6600, 5.0f);
    ASSERT_EQ(conn->sock, -1);
    // The clock starts after linkOpen, so a slow name lookup does not count. The 5 s time-out is
    // far above the 1 s bound, so a real wait would show.
    auto start = std::chrono::steady_clock::now();
    reqCommandListBegin(conn); // a list would otherwise send without a reply check
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "not done processing current command");
    // The list is never ended here, so the mode is cleared by hand to make the calls below run
    // outside a list.
    conn->commandListMode = 0;
    linkReadPair(conn);
    EXPECT_EQ(conn->errorKind, ErrTimeout);
    EXPECT_STREQ(conn->errorText, "connection timeout");
    EXPECT_EQ(conn->replyDone, 1);
    reqStatus(conn);
    EXPECT_STREQ(conn->errorText, "not done processing current command");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    linkClose(conn);
}

TEST_F(LinkTest, SecondRequestBeforeReadingTheFirstReplyIsRefused)
{
    open();
    reqStatus(conn);
    EXPECT_EQ(conn->errorKind, 0);
    reqStop(conn);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "not done processing current command");
    // The refusal of "stop" leaves the reply to "status" pending, so it can still be read to its
    // end. The fake has then seen one request, not two.
    linkFinish(conn);
    EXPECT_EQ(conn->replyDone, 1);
    ASSERT_TRUE(fake.waitForRequests(1));
    EXPECT_EQ(fake.requests(), std::vector<std::string> {"status"});
}

TEST_F(LinkTest, ReadingAfterOkIsRefused)
{
    open();
    reqStop(conn);
    linkFinish(conn);
    linkReadPair(conn);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "already done processing current command");
    EXPECT_EQ(conn->pair, nullptr);
}

TEST_F(LinkTest, PairsAndLinesWithoutColon)
{
    fake.reply("status", "volume: 50\nno colon here\nOK\n");
    open();
    reqStatus(conn);
    linkReadPair(conn);
    ASSERT_NE(conn->pair, nullptr);
    EXPECT_STREQ(conn->pair->name, "volume");
    EXPECT_STREQ(conn->pair->value, "50");
    linkReadPair(conn);
    // A null pair alone does not mean the end of the reply: here there is no error and replyDone
    // is still 0. Loops have to look at those fields too.
    EXPECT_EQ(conn->pair, nullptr);
    EXPECT_EQ(conn->errorKind, 0);
    EXPECT_EQ(conn->replyDone, 0);
    linkReadPair(conn);
    EXPECT_EQ(conn->replyDone, 1);
    EXPECT_EQ(conn->errorKind, 0);
}

TEST_F(LinkTest, ColonWithoutBlankIsAParseError)
{
    fake.reply("status", "volume:50\nOK\n");
    open();
    reqStatus(conn);
    linkReadPair(conn);
    EXPECT_EQ(conn->pair, nullptr);
    EXPECT_EQ(conn->errorKind, ErrProtocol);
    EXPECT_STREQ(conn->errorText, "error parsing: volume:50");
    // A parse error does not spare the caller from finishing the reply; after this call the
    // connection is idle again.
    linkFinish(conn);
    EXPECT_EQ(conn->replyDone, 1);
}

struct AckCase {
    const char* line;
    int code;
    int index;
};

TEST_F(LinkTest, AckLinesGiveCodeAndIndexOnlyWhenWellFormed)
{
    // Code and index are read in turn. "[50] " has no "@", so both stay -1, while "[50@1 " has the
    // "@" but no closing bracket, so the code 50 is kept and only the index stays -1.
    const AckCase cases[] = {
        {"ACK [50@0] {play} No such song", 50, 0},
        {"ACK [2@3] {list} bad", 2, 3},
        {"ACK no brackets at all", -1, -1},
        {"ACK [50] {play} code without at", -1, -1},
        {"ACK [50@1 {play} index without bracket", 50, -1},
    };
    // All replies are queued for the same request line and used up in order, so the loop below
    // must walk the cases in the same sequence.
    for (const AckCase& c : cases)
        fake.reply("play \"7\"", std::string(c.line) + "\n");
    open();
    for (const AckCase& c : cases) {
        reqPlay(conn, 7);
        linkFinish(conn);
        EXPECT_EQ(conn->errorKind, ErrAck) << c.line;
        EXPECT_STREQ(conn->errorText, c.line);
        EXPECT_EQ(conn->ackCode, c.code) << c.line;
        EXPECT_EQ(conn->ackCommandIndex, c.index) << c.line;
        EXPECT_EQ(conn->replyDone, 1);
    }
}

TEST_F(LinkTest, AckTextIsCutTo999Characters)
{
    std::string line = "ACK [5@0] {x} " + std::string(2000, 'e');
    fake.reply("stop", line + "\n");
    open();
    reqStop(conn);
    linkFinish(conn);
    EXPECT_EQ(std::string(conn->errorText), line.substr(0, 999));
}

TEST_F(LinkTest, LongestLineFitsAndALongerOneIsCutOnAWholeCharacter)
{
    std::string longest = "k: " + std::string(kMpdBufferSize - 1 - 3, 'v'); // 49999 bytes
    std::string title;
    // With the "x", 49999 bytes hold "Title: " and 49992 bytes of title: "x" and 49991 bytes of
    // two-byte characters. That is odd, so the last half character goes and 49991 bytes remain.
    // Without the "x" the cut would fall between characters by itself.
    while (title.size() < 60000)
        title += "\xC3\xA9"; // two bytes a character: the cut must not split one
    title.insert(0, "x"); // so that the buffer's end falls inside a character
    // The short first line and the longest one exceed the buffer together, so the longest fits
    // only once the bytes before it are given up.
    fake.reply("currentsong", "a: b\n" + longest + "\nOK\n");
    fake.reply("playlistinfo \"-1\"", "file: long.flac\nTitle: " + title + "\nTime: 7\nOK\n");
    open();
    reqCurrentSong(conn);
    linkReadPair(conn);
    linkReadPair(conn);
    ASSERT_NE(conn->pair, nullptr) << conn->errorText;
    EXPECT_EQ(strlen(conn->pair->value), longest.size() - 3);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, 0);

    // The client reports the cut on standard output; the capture lets the last check look for that
    // notice.
    testing::internal::CaptureStdout();
    reqPlaylistInfo(conn, -1);
    MpdEntity* song = linkNextEntity(conn);
    ASSERT_NE(song, nullptr) << conn->errorText;
    std::string kept = song->song->title;
    EXPECT_EQ(kept.size(), size_t(kMpdBufferSize - 1 - strlen("Title: ") - 1));
    EXPECT_EQ(title.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(kept.back(), '\xA9'); // ends on the last byte of a character
    EXPECT_EQ(song->song->time, 7); // the reply goes on after the cut line
    entityFree(song);
    EXPECT_EQ(linkNextEntity(conn), nullptr);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    EXPECT_EQ(conn->replyDone, 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cut to"), std::string::npos);
}

TEST_F(LinkTest, LineWhoseEndNeverComesOverrunsAndTheNextRequestWorks)
{
    // These 50003 bytes have no newline, so the line can neither be completed nor cut and skipped
    // within the time-out.
    fake.reply("status", "k: " + std::string(kMpdBufferSize, 'v'));
    open(0.2f);
    reqStatus(conn);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, ErrOverrun);
    EXPECT_STREQ(conn->errorText, "buffer overrun");
    EXPECT_EQ(conn->replyDone, 1);
    fake.sendRaw("vvvv\nOK\n"); // the line and its reply end at last
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The rest of the old reply, up to its "OK", has to be dropped before "stop" goes out, or that
    // "OK" would be taken for the answer to "stop".
    reqStop(conn);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    std::vector<std::string> expected {"status", "stop"};
    EXPECT_EQ(fake.requests(), expected);
}

TEST_F(LinkTest, DaemonClosingDuringAReplyGivesClosed)
{
    // The second line breaks off without a newline before the close, so the reply has neither a
    // whole last line nor an "OK".
    fake.replyAndClose("listall \"\"", "file: a.flac\nfile: b.fl");
    open();
    reqListAll(conn, "");
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, ErrClosed);
    EXPECT_STREQ(conn->errorText, "connection closed");
    linkReadPair(conn); // refused: the reply ended with the failure
    EXPECT_EQ(conn->errorKind, ErrProtocol);
}

TEST_F(LinkTest, SendAfterTheDaemonClosedFailsWithoutASignal)
{
    fake.replyAndClose("kill", "");
    open();
    reqKill(conn);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, ErrClosed);
    // The first send may still be accepted by the kernel; a later one must fail with ErrSend.
    int kind = 0;
    // The close may take a moment to show, hence up to 20 tries 10 ms apart. An accepted send must
    // be finished, or the next would be refused as pending instead of reaching the socket. Writing
    // to a closed socket can raise SIGPIPE, which by default would end the test program.
    for (int i = 0; i < 20 && kind != ErrSend; ++i) {
        reqStop(conn);
        kind = conn->errorKind;
        if (kind == 0)
            linkFinish(conn);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(kind, ErrSend);
    EXPECT_STREQ(conn->errorText, "problems giving command \"stop\n\"");
}

TEST_F(LinkTest, LateReplyAfterATimeoutIsDroppedBeforeTheNextRequest)
{
    fake.reply("status", "volume: 10\nstate: play\nOK\n", 400);
    fake.reply("currentsong", "file: right.flac\nOK\n");
    open(0.15f);
    reqStatus(conn);
    EXPECT_EQ(linkReadStatus(conn), nullptr);
    EXPECT_EQ(conn->errorKind, ErrTimeout);
    EXPECT_STREQ(conn->errorText, "connection timeout");
    EXPECT_EQ(conn->replyDone, 1);
    // The wait of 150 ms and this pause come to 500 ms, past the reply's delay of 400 ms, so the
    // stale lines are there when the next request is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(350)); // the late reply arrives

    reqCurrentSong(conn);
    ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    MpdEntity* entity = linkNextEntity(conn);
    ASSERT_NE(entity, nullptr) << conn->errorText;
    EXPECT_STREQ(entity->song->file, "right.flac");
    entityFree(entity);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, 0);
}

TEST_F(LinkTest, WhileAnAbandonedReplyHasNotComeEveryRequestFailsAtOnce)
{
    fake.reply("status", "volume: 10\n"); // then silence: no "OK" for now
    open(0.3f);
    auto start = std::chrono::steady_clock::now();
    reqStatus(conn);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, ErrTimeout);
    auto firstWait = std::chrono::steady_clock::now() - start;
    // Shows that the first request really waited; the 50 ms below the time-out allow for timer
    // slack.
    EXPECT_GE(firstWait, std::chrono::milliseconds(250));

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        reqStop(conn);
        EXPECT_EQ(conn->errorKind, ErrTimeout);
        EXPECT_STREQ(conn->errorText, "connection timeout");
        EXPECT_EQ(conn->replyDone, 1);
        linkFinish(conn);
    }
    // Ten waits of 0.3 s would take 3 s, so none of the requests or their linkFinish calls may
    // wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    fake.sendRaw("state: play\nOK\n"); // the old reply ends at last
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reqStop(conn);
    EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, 0);
    // Eleven "stop" requests were made but only the last one reached the fake.
    std::vector<std::string> expected {"status", "stop"};
    EXPECT_EQ(fake.requests(), expected);
}

TEST_F(LinkTest, FinishingAFloodTakesOneTimeoutInAll)
{
    fake.reply("status", "");
    open(0.3f);
    std::atomic<bool> flooding {true};
    std::thread flood([&] {
        std::string lines;
        for (int i = 0; i < 200; ++i)
            lines += "junk line " + std::to_string(i) + "\n";
        // Data comes every few milliseconds, so a time-out restarted on each arrival would never
        // expire. Only a limit on the whole of linkFinish ends it.
        while (flooding) {
            fake.sendRaw(lines);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto start = std::chrono::steady_clock::now();
    reqStatus(conn);
    linkFinish(conn);
    auto finished = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(conn->errorKind, ErrTimeout);
    EXPECT_EQ(conn->replyDone, 1);
    EXPECT_LT(finished, std::chrono::milliseconds(800));
    start = std::chrono::steady_clock::now();
    reqStatus(conn); // the flood is no end of that reply: refused at once
    EXPECT_EQ(conn->errorKind, ErrTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    flooding = false;
    // The thread uses the fake and the flag by reference and must be joined before either goes
    // away; destroying a joinable thread would end the program.
    flood.join();
    EXPECT_EQ(fake.requests(), std::vector<std::string> {"status"});
}

TEST_F(LinkTest, ZeroTimeoutReadFailsUnlessTheDataIsThere)
{
    fake.reply("status", "state: stop\nOK\n", 200);
    open();
    ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    // Set only after opening, because the greeting needs a real wait.
    linkSetTimeout(conn, 0.0f);
    reqStatus(conn);
    linkReadPair(conn);
    EXPECT_EQ(conn->errorKind, ErrTimeout);
}

TEST(LinkTimeout, SecondsAreSplitIntoWholeSecondsAndRoundedMicroseconds)
{
    // No peer is needed: a failed open still returns an object whose time-out fields can be set
    // and read.
    MpdConnection* conn = linkOpen("no-such-host.invalid", 1, 0.0f);
    linkSetTimeout(conn, 2.5f);
    EXPECT_EQ(conn->timeoutSec, 2);
    EXPECT_EQ(conn->timeoutUsec, 500000);
    linkSetTimeout(conn, 0.15f);
    EXPECT_EQ(conn->timeoutSec, 0);
    EXPECT_EQ(conn->timeoutUsec, 150000);
    // Rounding gives 1000000 microseconds, which must be carried into a whole second.
    linkSetTimeout(conn, 0.9999999f);
    EXPECT_EQ(conn->timeoutSec, 1);
    EXPECT_EQ(conn->timeoutUsec, 0);
    linkSetTimeout(conn, -3.0f);
    EXPECT_EQ(conn->timeoutSec, 0);
    EXPECT_EQ(conn->timeoutUsec, 0);
    linkSetTimeout(conn, 1e20f); // a wild setting must not overflow
    // One below INT_MAX, so that even a carried second would still fit an int.
    EXPECT_EQ(conn->timeoutSec, INT_MAX - 1);
    linkClose(conn);
}

TEST_F(LinkTest, ErrorsStayUntilTheNextRequestClearsThem)
{
    fake.reply("play \"1\"", "ACK [2@0] {play} Bad song index\n");
    open();
    reqPlay(conn, 1);
    linkFinish(conn);
    EXPECT_EQ(conn->errorKind, ErrAck);
    // Sending clears the old failure, so a caller has to look at errorKind before the next
    // request.
    reqStop(conn);
    EXPECT_EQ(conn->errorKind, 0);
    EXPECT_STREQ(conn->errorText, "");
    linkFinish(conn);
}

} // namespace
