// Replies that do not end: a peer that sends well-formed lines without end,
// one that goes silent part-way and one that sends garbage part-way, against
// the readers of one record (bounded in all) and the listing readers
// (bounded per wait and in size).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kTimeout = 0.3f;
// A bound of one time-out, kept with a 5x margin: CI shares a loaded machine.
constexpr auto kOneTimeoutBound = std::chrono::milliseconds(1500);

long long millisSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Bytes that are no reply: binary junk in short lines, and one line far
// longer than the receive buffer.
std::string garbage()
{
    return junkBytes(4096, 12345) + std::string(kMpdBufferSize + 10000, 'x');
}

struct Peer {
    const char* name;
    std::string repeated; // sent without end after the reply's good start; "" goes silent
};

const std::vector<Peer>& peers()
{
    static const std::vector<Peer> all = {
        {"flood", "Title: more of the same\n"},
        {"silent", ""},
        {"garbage", garbage()},
    };
    return all;
}

// Answers the request line with a good start, then the peer's endless rest.
void scriptPeer(FakeMpd& fake, const std::string& request, const std::string& start, const Peer& peer)
{
    if (peer.repeated.empty())
        fake.reply(request, start);
    else
        fake.floodReply(request, start, peer.repeated);
}

void readAllEntities(MpdConnection* conn, int* entities)
{
    while (MpdEntity* entity = linkNextEntity(conn)) {
        ++*entities;
        entityFree(entity);
    }
}

struct RecordRead {
    const char* name;
    const char* request; // the line the fake answers
    std::function<void(MpdConnection*)> run; // sends the request, reads its record and finishes
};

const std::vector<RecordRead>& recordReads()
{
    static const std::vector<RecordRead> all = {
        {"status", "status", [](MpdConnection* c) { statusFree(requestStatus(c)); }},
        {"current song", "currentsong",
            [](MpdConnection* c) {
                reqCurrentSong(c);
                entityFree(linkNextEntity(c));
                linkFinish(c);
            }},
        {"stats", "stats",
            [](MpdConnection* c) {
                reqStats(c);
                statsFree(linkReadStats(c));
                linkFinish(c);
            }},
        {"one queue entry", "playlistinfo \"0\"",
            [](MpdConnection* c) {
                reqPlaylistInfo(c, 0);
                entityFree(linkNextEntity(c));
                linkFinish(c);
            }},
        {"count", "count artist \"A\"",
            [](MpdConnection* c) {
                searchBeginCount(c);
                searchAddTerm(c, TagArtist, "A");
                searchSend(c);
                countFree(linkReadCount(c));
                linkFinish(c);
            }},
        {"added id", "addid \"a.flac\"",
            [](MpdConnection* c) {
                reqAddId(c, "a.flac");
                linkFinish(c);
            }},
    };
    return all;
}

TEST(EndlessReply, RecordReadersEndWithinOneTimeoutAndLaterRequestsFailAtOnce)
{
    for (const Peer& peer : peers()) {
        for (const RecordRead& read : recordReads()) {
            SCOPED_TRACE(std::string(peer.name) + " peer, " + read.name);
            FakeMpd fake;
            scriptPeer(fake, read.request, "file: a.flac\nstate: play\nsongs: 3\nId: 7\n", peer);
            MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), kTimeout);
            ASSERT_EQ(conn->errorKind, 0) << conn->errorText;

            auto start = Clock::now();
            read.run(conn);
            EXPECT_LT(millisSince(start), kOneTimeoutBound.count());
            EXPECT_TRUE(conn->errorKind == ErrTimeout || conn->errorKind == ErrOverrun) << conn->errorText;
            EXPECT_EQ(conn->replyDone, 1);

            // The reply is still coming: requests fail at once, none goes out.
            start = Clock::now();
            for (int i = 0; i < 5; ++i) {
                MpdStatus* status = requestStatus(conn);
                EXPECT_EQ(status, nullptr);
                statusFree(status);
                EXPECT_EQ(conn->errorKind, ErrTimeout);
            }
            EXPECT_LT(millisSince(start), 5 * 300); // a time-out each, with the margin: far less in fact
            EXPECT_EQ(fake.requests(), std::vector<std::string> {read.request});
            linkClose(conn);
        }
    }
}

TEST(EndlessReply, ListingsEndPastTheLongestReplyOrAfterOneSilentWait)
{
    for (const Peer& peer : peers()) {
        SCOPED_TRACE(peer.name);
        FakeMpd fake;
        Peer listing = peer;
        if (std::string(peer.name) == "flood")
            listing.repeated = "directory: " + std::string(100, 'd') + "\n"; // entity after entity
        scriptPeer(fake, "lsinfo \"\"", "directory: first\n", listing);
        MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), kTimeout);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;

        reqLsInfo(conn, "");
        int entities = 0;
        readAllEntities(conn, &entities);
        linkFinish(conn);
        EXPECT_EQ(conn->replyDone, 1);
        if (listing.repeated.compare(0, 10, "directory:") == 0) {
            EXPECT_EQ(conn->errorKind, ErrOverrun);
            EXPECT_STREQ(conn->errorText, "reply longer than 64 MiB");
            EXPECT_GT(entities, 590000); // 64 MiB of 112-byte entries
        } else {
            EXPECT_NE(conn->errorKind, 0);
        }
        statusFree(requestStatus(conn));
        EXPECT_EQ(conn->errorKind, ErrTimeout);
        linkClose(conn);
    }
}

// A listing that comes slowly but steadily is read whole; a record reply at
// the same pace is abandoned after one time-out in all.
TEST(EndlessReply, SlowRepliesKeepThePerWaitTimeoutOnlyForListings)
{
    struct Case {
        const char* request;
        bool listing;
    };
    for (const Case& c : {Case {"listall \"\"", true}, Case {"status", false}}) {
        SCOPED_TRACE(c.request);
        FakeMpd fake;
        fake.reply(c.request, "file: first.flac\n");
        MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), kTimeout);
        ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
        std::atomic<bool> abandoned {false};
        std::thread drip([&] {
            // Ten lines, one every third of a time-out: three time-outs in all.
            for (int i = 0; i < 10 && !abandoned; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                fake.sendRaw("file: song" + std::to_string(i) + ".flac\n");
            }
            fake.sendRaw("OK\n");
        });

        int entities = 0;
        MpdStatus* status = nullptr;
        if (c.listing) {
            reqListAll(conn, "");
            readAllEntities(conn, &entities);
        } else {
            status = requestStatus(conn);
        }
        abandoned = true;
        drip.join();
        if (c.listing) {
            EXPECT_EQ(conn->errorKind, 0) << conn->errorText;
            EXPECT_EQ(entities, 11);
        } else {
            EXPECT_EQ(status, nullptr);
            EXPECT_EQ(conn->errorKind, ErrTimeout);
        }
        statusFree(status);
        linkClose(conn);
    }
}

TEST(EndlessReply, AGreetingSentAByteAtATimeEndsWithinOneTimeout)
{
    FakeMpd fake(""); // no greeting of its own: the drip is all
    std::atomic<bool> opened {false};
    std::thread drip([&] {
        for (int i = 0; i < 40 && !opened; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            fake.sendRaw("O");
        }
    });
    auto start = Clock::now();
    MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), kTimeout);
    long long waited = millisSince(start);
    opened = true;
    drip.join();
    EXPECT_LT(waited, kOneTimeoutBound.count());
    EXPECT_EQ(conn->errorKind, ErrNoGreeting);
    linkClose(conn);
}

TEST(EndlessReply, InterruptEndsAWaitFromAnotherThreadAtOnce)
{
    FakeMpd fake;
    fake.reply("listallinfo \"\"", "file: a.flac\n"); // then silence
    MpdConnection* conn = linkOpen("127.0.0.1", fake.port(), 30.0f);
    ASSERT_EQ(conn->errorKind, 0) << conn->errorText;
    reqListAllInfo(conn, "");
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        linkInterrupt(conn);
    });
    auto start = Clock::now();
    int entities = 0;
    readAllEntities(conn, &entities);
    long long waited = millisSince(start);
    stopper.join();
    EXPECT_LT(waited, 1000); // 0.2 s, far from the 30 s time-out
    EXPECT_EQ(conn->errorKind, ErrClosed);
    reqStatus(conn);
    EXPECT_NE(conn->errorKind, 0); // nothing more goes out
    linkClose(conn);
}

} // namespace
