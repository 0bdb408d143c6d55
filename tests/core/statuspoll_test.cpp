// The status polling thread: which values flag which bits, the pacing of
// the polls and the start and end of the thread, against the fake daemon.
#include "core/StatusBlock.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// Several tests derive other replies from this text by replacing "12:200" or "state: play" or by
// cutting the last three characters, so both pieces and the closing OK line have to stay in it.
const char* const kPlaying =
    "volume: 80\nrepeat: 0\nrandom: 0\nplaylist: 3\nplaylistlength: 4\nstate: play\nsong: 1\nsongid: 7\n"
    "time: 12:200\nbitrate: 192\nOK\n";

MpdStatus playingStatus()
{
    // Value initialisation leaves repeat, random and updatingDb at 0, which counts as a known
    // value, unlike -1.
    MpdStatus status{};
    status.volume = 80;
    status.playlist = 3;
    status.state = PlayStatePlay;
    status.songId = 7;
    status.elapsedTime = 12;
    status.bitRate = 192;
    return status;
}

TEST(StatusChanges, FirstPollFlagsEveryValueThatIsNotMinusOne)
{
    MpdStatus status = playingStatus();
    // 0x1FF is nine set bits, one per polled value. The fields that are 0 are flagged as well, so
    // an empty PolledValues must differ from 0 in them.
    EXPECT_EQ(statusChanges(PolledValues(), polledValuesOf(status)), 0x1FF);
    status.volume = -1;  // no mixer
    EXPECT_EQ(statusChanges(PolledValues(), polledValuesOf(status)), 0x1FF & ~VolumeChanged);
}

TEST(StatusChanges, OneBitPerValue)
{
    const MpdStatus base = playingStatus();
    // Each lambda captures nothing, so it converts to the plain function pointer. The playlist
    // case adds 2^40 to 3: the low 32 bits stay equal, and a comparison cut to 32 bits would miss
    // the change.
    struct Case {
        void (*change)(MpdStatus&);
        ChangeFlags flag;
    } cases[] = {
        {[](MpdStatus& s) { s.songId = 8; }, SongChanged},
        {[](MpdStatus& s) { s.playlist = (1LL << 40) + 3; }, PlaylistChanged},  // compared whole
        {[](MpdStatus& s) { s.repeat = 1; }, RepeatChanged},
        {[](MpdStatus& s) { s.random = 1; }, RandomChanged},
        {[](MpdStatus& s) { s.bitRate = 128; }, BitRateChanged},
        {[](MpdStatus& s) { s.elapsedTime = 13; }, ElapsedChanged},
        {[](MpdStatus& s) { s.volume = 81; }, VolumeChanged},
        {[](MpdStatus& s) { s.state = PlayStatePause; }, StateChanged},
        {[](MpdStatus& s) { s.updatingDb = 2; }, UpdatingDbChanged},
    };
    for (const Case& item : cases) {
        MpdStatus changed = base;
        item.change(changed);
        EXPECT_EQ(statusChanges(polledValuesOf(base), polledValuesOf(changed)), item.flag);
    }
    EXPECT_EQ(statusChanges(polledValuesOf(base), polledValuesOf(base)), 0);
}

TEST(StatusPairMerge, UnionOfFlagsWithTheNewestStatus)
{
    MpdStatus polled = playingStatus();
    MpdStatus own = playingStatus();
    // Both statuses are there, so the second one, read later, wins, while the flags of both are
    // kept.
    StatusPair both = mergeStatusPair(SongChanged, &polled, VolumeChanged, &own);
    EXPECT_EQ(both.changed, SongChanged | VolumeChanged);
    EXPECT_EQ(both.status, &own);

    // Without a second status the polled one stands in, and the second set of flags still goes
    // into the union.
    StatusPair ownFailed = mergeStatusPair(SongChanged, &polled, VolumeChanged, nullptr);
    EXPECT_EQ(ownFailed.changed, SongChanged | VolumeChanged);
    EXPECT_EQ(ownFailed.status, &polled);

    StatusPair pollOnly = mergeStatusPair(ElapsedChanged, &polled, 0, nullptr);
    EXPECT_EQ(pollOnly.changed, ElapsedChanged);
    EXPECT_EQ(pollOnly.status, &polled);

    // With no status at all the flags are dropped too, so a reader never sees a change bit without
    // a status to read it from.
    StatusPair none = mergeStatusPair(SongChanged, nullptr, VolumeChanged, nullptr);
    EXPECT_EQ(none.changed, 0);
    EXPECT_EQ(none.status, nullptr);
}

// A status block on a connection to the fake daemon, and the thread on it.
class PollingThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.reply("status", kPlaying);
        block.conn = linkOpen("127.0.0.1", fake.port(), 1.0f);
        ASSERT_EQ(block.conn->errorKind, 0);
        block.mutex = SDL_CreateMutex();
        // Empties the request list, so that the counts in the tests start with the thread's own
        // polls.
        fake.clearRequests();
    }
    void TearDown() override
    {
        // The thread uses the mutex and the connection, so it has to be joined before either is
        // released.
        stop();
        SDL_DestroyMutex(block.mutex);
        linkClose(block.conn);
    }
    void start() { thread = SDL_CreateThread(statusPollingThread, &block); }
    void stop()
    {
        // A second call does nothing; TearDown relies on this after a test that has already
        // stopped the thread.
        if (!thread)
            return;
        // Set before ready: a thread still waiting for the first frame must find quit already set
        // when it wakes, or it could send a poll.
        block.quit = true;
        block.ready = true;
        SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
    ChangeFlags lockedFlags()
    {
        SDL_mutexP(block.mutex);
        ChangeFlags flags = block.changed;
        SDL_mutexV(block.mutex);
        return flags;
    }
    void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Runs the thread, clearing its flags as frames would so that it goes on
    // polling, until `done` and a few polls more; returns what it printed.
    std::string linesSaidUntil(const std::function<bool()>& done)
    {
        // The capture begins before the thread starts and ends after it is joined, so its closing
        // line is always part of the result.
        testing::internal::CaptureStdout();
        block.ready = true;
        start();
        // At most 200 looks of 50 ms, about 10 seconds: if the condition never comes true, the
        // caller's comparison fails instead of the test hanging.
        for (int look = 0; look < 200 && !done(); ++look) {
            sleepMs(50);
            SDL_mutexP(block.mutex);
            block.changed = 0;
            SDL_mutexV(block.mutex);
        }
        // Leaves time for further polls, in which a line wrongly repeated would show up in the
        // output.
        sleepMs(4 * kPollSpacingMs);
        stop();
        return testing::internal::GetCapturedStdout();
    }

    FakeMpd fake;
    StatusBlock block;
    // Null whenever no thread is waiting to be joined.
    SDL_Thread* thread = nullptr;
};

TEST_F(PollingThread, WaitsForTheFirstFrameThenFlagsEverything)
{
    start();
    sleepMs(300);
    EXPECT_EQ(fake.requests().size(), 0u);
    block.ready = true;
    ASSERT_TRUE(fake.waitForRequests(1));
    sleepMs(50);
    EXPECT_EQ(lockedFlags(), 0x1FF);
    SDL_mutexP(block.mutex);
    ASSERT_NE(block.status, nullptr);
    EXPECT_EQ(block.status->songId, 7);
    SDL_mutexV(block.mutex);
}

TEST_F(PollingThread, NoSecondPollUntilTheFlagsAreConsumed)
{
    block.ready = true;
    start();
    ASSERT_TRUE(fake.waitForRequests(1));
    // More than three poll spacings, so a thread that ignored the pending flags would have sent
    // another request by now.
    sleepMs(500);
    EXPECT_EQ(fake.requests().size(), 1u);
    auto cleared = std::chrono::steady_clock::now();
    SDL_mutexP(block.mutex);
    block.changed = 0;
    SDL_mutexV(block.mutex);
    ASSERT_TRUE(fake.waitForRequests(2, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - cleared, std::chrono::milliseconds(400));
    sleepMs(50);
    EXPECT_EQ(lockedFlags(), 0);  // the same status again
}

TEST_F(PollingThread, PollsAreAtLeast150MsApart)
{
    block.ready = true;
    start();
    ASSERT_TRUE(fake.waitForRequests(1));
    SDL_mutexP(block.mutex);
    block.changed = 0;
    SDL_mutexV(block.mutex);
    fake.clearRequests();
    sleepMs(1000);
    size_t polls = fake.requests().size();
    // With a spacing of 150 ms this allows 1000 / 150 + 1 = 7 polls. The lower bound holds without
    // more clearing because an unchanged status leaves the flags at 0.
    EXPECT_LE(polls, 1000u / kPollSpacingMs + 1);
    EXPECT_GE(polls, 3u);
}

TEST_F(PollingThread, AFailedPollFlagsNothingAndTheNextComparesWithTheLastGood)
{
    std::string elapsedMoved = kPlaying;
    elapsedMoved.replace(elapsedMoved.find("12:200"), 6, "13:200");
    // SetUp scripted the first, good reply.
    fake.reply("status", "ACK [5@0] {status} refused\n");
    fake.reply("status", elapsedMoved);
    block.ready = true;
    start();
    for (size_t poll = 1; poll <= 3; ++poll) {
        ASSERT_TRUE(fake.waitForRequests(poll, 1000));
        // Long enough for the reply to be taken in, yet shorter than the spacing, so the next poll
        // has not started when the flags are read.
        sleepMs(60);
        SDL_mutexP(block.mutex);
        ChangeFlags flags = block.changed;
        bool hasStatus = block.status != nullptr;
        block.changed = 0;
        SDL_mutexV(block.mutex);
        if (poll == 2) {
            EXPECT_EQ(flags, 0);
            EXPECT_FALSE(hasStatus);
        }
        if (poll == 3) {
            // Only the elapsed time differs from the first reply. Had the refused poll wiped the
            // remembered values, all nine bits would be set here.
            EXPECT_EQ(flags, ElapsedChanged);
        }
    }
}

// The lines said of a daemon lost after a good poll: one when it is lost,
// one if it answers again, none at the polls between; each is one line.
TEST_F(PollingThread, ADaemonLateBeyondTheTimeOutIsSaidLostThenAnsweringAgain)
{
    fake.reply("status", kPlaying, 1500);  // the connection's time-out is 1 s
    fake.reply("status", kPlaying);
    const std::string said = linesSaidUntil([this] { return fake.requests().size() >= 5; });
    EXPECT_EQ(said, "lost the daemon: connection timeout\nthe daemon answers again\nEnd status polling thread\n");
}

TEST_F(PollingThread, ADaemonThatClosedIsSaidLostOnce)
{
    fake.replyAndClose("status", "");
    // The first request gets the good reply and the second meets the closed connection; the polls
    // after it must add no line.
    const std::string said = linesSaidUntil([this] { return fake.requests().size() >= 2; });
    EXPECT_EQ(said, "lost the daemon: connection closed\nEnd status polling thread\n");
}

// The status repeats the daemon's error at every poll: it is printed once
// when it appears, again only when it changes or comes back after it was
// cleared.
TEST_F(PollingThread, TheDaemonsErrorIsPrintedOnceWhenItAppearsOrChanges)
{
    std::string stopped = kPlaying;
    stopped.replace(stopped.find("state: play"), 11, "state: stop");
    auto failed = [&stopped](const std::string& file) {
        // Cuts off the final "OK\n", three characters, and puts it back after the error line,
        // since OK ends the reply.
        return stopped.substr(0, stopped.size() - 3) + "error: Failed to decode " + file + "\nOK\n";
    };
    // SetUp scripted the first, good reply.
    for (const std::string& reply : {failed("a.ogg"), failed("a.ogg"), failed("a.ogg"), stopped, failed("a.ogg"),
                                     failed("b.ogg"), failed("b.ogg")})
        fake.reply("status", reply);
    // SetUp's reply and these seven make eight, so a ninth request shows that the eighth has been
    // dealt with.
    const std::string said = linesSaidUntil([this] { return fake.requests().size() >= 9; });
    // The first three a.ogg replies give one line, the reply without an error clears it, the next
    // a.ogg gives the second line, and the two b.ogg replies give the third.
    EXPECT_EQ(said,
              "unable to play: Failed to decode a.ogg\nunable to play: Failed to decode a.ogg\n"
              "unable to play: Failed to decode b.ogg\nEnd status polling thread\n");
}

TEST_F(PollingThread, QuitBeforeTheFirstFrameEndsWithoutPolling)
{
    testing::internal::CaptureStdout();
    start();
    block.quit = true;
    block.ready = true;
    SDL_WaitThread(thread, nullptr);
    // Already joined above, so TearDown must not wait for it again.
    thread = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "End status polling thread\n");
    EXPECT_EQ(fake.requests().size(), 0u);
}

} // namespace
