// The seek bar: its times, fill, draw pacing and tap-to-seek, against the
// scripted daemon for the exact request and the real one for the seek itself.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "mpdclient/MpdClient.h"
#include "support/ButtonTestFixture.h"
#include "support/FakeMpd.h"
#include "support/MpdDaemon.h"
#include "ui/SeekButton.h"

using namespace uitest;

namespace {

// Drives the seek bar widget through its public calls and checks its fields, its pixels and the
// requests it sends. A test makes a bar from skin settings, feeds it a status, draws it, then
// looks at the result or taps it. That order matters: the text width read from the settings and
// the total decides where the bar starts, and a tap is measured from that start. Three fixtures
// build on each other: one with no connection, one with a scripted daemon for each test, and one
// with a real daemon shared by its whole suite.
const Rgb kBack {0, 0, 200};
const Rgb kFore {0, 200, 0};
const Rgb kText {255, 255, 255};
const int kBarY = 203; // sk_seek_y 200 + yOffset 3

using Lines = std::vector<std::string>;

// Measures text apart from the widget, so the expected widths don't come from the code under test.
// The size 10 has to match sk_seek_font_size in the fixture, or each layout position worked out
// from it is off.
int textWidthOf(const char* text)
{
    TTF_Font* font = TTF_OpenFont(kFontPath, 10);
    int w = 0;
    int h = 0;
    TTF_SizeText(font, text, &w, &h);
    TTF_CloseFont(font);
    return w;
}

// A 200 by 8 bar in an area (0, 200, 320, 20), moved 3 pixels down.
class SeekBar : public ButtonTest {
protected:
    // The base set-up runs first because the lines after it write into config. Back and fill get
    // different plain colours, so one pixel tells whether a column of the bar is filled.
    void SetUp() override
    {
        ButtonTest::SetUp();
        skinPicture("seek_back.png", 200, 8, kBack);
        skinPicture("seek.png", 200, 8, kFore);
        skinRect("sk_seek", 0, 200, 320, 20);
        config->setItem("sk_seek_yOffset", "3");
        config->setItem("sk_seek_font", kFontPath);
        config->setItem("sk_seek_font_size", "10");
        config->setItem("sk_seek_textColor", "255,255,255");
    }

    // The layout has to be in config before init, which reads it. Each call overwrites the
    // setting, so one test can make bars of several layouts in turn.
    std::unique_ptr<SeekButton> makeBar(int timeType)
    {
        config->setItem("sk_seek_timeType", std::to_string(timeType));
        std::unique_ptr<SeekButton> bar(new SeekButton("seek"));
        bar->init(config.get());
        return bar;
    }

    // The song at position song, elapsed of total seconds, as a new song's status.
    static void playSong(SeekButton& bar, int song, int elapsed, int total)
    {
        // This status is gone when the function returns, so the bar can't hold on to the pointer
        // it is given.
        const MpdStatus status = statusOf(50, 0, 0, elapsed, total, song);
        bar.updateStatus(SongChanged | ElapsedChanged, &status, 0, nullptr);
    }
};

} // namespace

TEST_F(SeekBar, TimeTexts)
{
    // Minutes aren't capped or turned into hours: 6000 seconds is 100:00. Negative input follows
    // C++ division, which rounds toward zero: -30 / 60 is 0 and -30 % 60 is -30, hence "0:-30".
    struct Case {
        int seconds;
        const char* time;
        const char* remaining;
    } cases[] = {{0, "0:00", "-0:00"}, {65, "1:05", "-1:05"}, {599, "9:59", "-9:59"},
        {6000, "100:00", "-100:00"}, {-30, "0:-30", "-0:-30"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.time, SeekButton::formatTime(c.seconds));
        EXPECT_EQ(c.remaining, SeekButton::formatRemaining(c.seconds));
    }
}

TEST_F(SeekBar, TextWidthComesFromTheTemplateOfTheLayoutAndTotal)
{
    // The template grows with the digits of the total's minutes: 599 seconds is 9:59 and needs
    // one, 600 is 10:00 and needs two, 6000 needs three. Layouts 0 and 1 put both times in one
    // text, so their template is doubled. A fixed template keeps the bar from shifting as the
    // elapsed time runs.
    struct Case {
        int timeType, total;
        const char* pattern;
    } cases[] = {{2, 599, "0:00"}, {2, 600, "00:00"}, {3, 6000, "000:00"}, {0, 599, "0:00/0:00"},
        {1, 600, "00:00/00:00"}, {0, 6000, "000:00/000:00"}};
    for (const Case& c : cases) {
        auto bar = makeBar(c.timeType);
        bar->total = c.total;
        bar->updateTextWidth();
        EXPECT_EQ(textWidthOf(c.pattern) + 1, bar->textWidth) << c.pattern;
    }

    config->setItem("sk_seek_font", "missing.ttf");
    auto bar = makeBar(2);
    EXPECT_EQ(nullptr, bar->font);
    // With no font the text measures 0 and only the 1 pixel gap is left. The bar then starts at x
    // = 1, so the pixel checked below at x = 2 is its second column, well inside a fill of 200 *
    // 30 / 120 = 50.
    EXPECT_EQ(1, bar->textWidth);
    playSong(*bar, 0, 30, 120);
    bar->drawWithTime(screen, bg, true, 66666, false);
    EXPECT_EQ(kFore, at(2, kBarY + 2)) << "the bar still draws, without its times";
}

TEST_F(SeekBar, InitReadsTheSkinAndAnAbsentLayoutIsZero)
{
    auto bar = makeBar(3);
    EXPECT_EQ(200, bar->barWidth);
    EXPECT_EQ(kBarY, bar->destRect.y);
    EXPECT_EQ(0, bar->srcRect.w) << "no fill before the first elapsed time";
    EXPECT_EQ(3, bar->timeType);
    // A fresh Config drops the items set so far, among them sk_seek_timeType. The constructor's
    // layout then shows before init, and init replaces it with 0 since the key is absent.
    config.reset(new Config("settings.conf"));
    skinRect("sk_seek", 0, 200, 320, 20);
    SeekButton plain("seek");
    EXPECT_EQ(SeekButton::ElapsedAndTotal, plain.timeType);
    plain.init(config.get());
    EXPECT_EQ(SeekButton::BothLeft, plain.timeType);
}

TEST_F(SeekBar, FillFollowsTheElapsedFraction)
{
    auto bar = makeBar(3);
    playSong(*bar, 4, 30, 120);
    // 200 * 30 / 120 = 50 pixels; the 90 seconds left read as -1:30.
    EXPECT_EQ(50, bar->srcRect.w);
    EXPECT_EQ(4, bar->songPos);
    EXPECT_EQ("-1:30", bar->remainingText);

    // A stream: no total, the fill keeps its width, the remaining time is negative.
    const MpdStatus stream = statusOf(50, 0, 0, 150, 0, 0);
    bar->updateStatus(SongChanged, &stream, 0, nullptr);
    bar->updateStatus(ElapsedChanged, &stream, 0, nullptr);
    EXPECT_EQ(50, bar->srcRect.w);
    // The time left is 0 - 150 = -150: -150 / 60 is -2 and -150 % 60 is -30, giving "-2:-30"
    // behind the fixed minus sign.
    EXPECT_EQ("--2:-30", bar->remainingText) << "minutes and seconds of -150, after the minus sign";

    // A song whose first status has only the elapsed time takes its total from it.
    const MpdStatus late = statusOf(50, 0, 0, 60, 240, 0);
    bar->updateStatus(ElapsedChanged, &late, 0, nullptr);
    EXPECT_EQ(240, bar->total);
    EXPECT_EQ(50, bar->srcRect.w);

    bar->dirty = false;
    bar->updateStatus(VolumeChanged, &late, 0, nullptr);
    EXPECT_TRUE(bar->dirty) << "any flags mark the bar";
    bar->dirty = false;
    bar->updateStatus(0, &late, 0, nullptr);
    EXPECT_FALSE(bar->dirty);
}

// A stopped daemon empties the bar: the end of the queue (no song, no
// times) as well as a stop in the middle of a song; playing fills it again.
TEST_F(SeekBar, StoppedEmptiesTheBar)
{
    auto bar = makeBar(0);
    MpdStatus status = statusOf(50, 0, 0, 118, 120, 6);
    status.state = PlayStatePlay;
    bar->updateStatus(SongChanged | ElapsedChanged | StateChanged, &status, 0, nullptr);
    bar->drawWithTime(screen, nullptr, true, 0, false);
    // The fill is 200 * 118 / 120, or 196 whole pixels. The bar starts one pixel after the text,
    // so this looks at its column 189, near the end of the fill.
    ASSERT_EQ(kFore, pixelAt(screen, textWidthOf("0:00/0:00") + 190, kBarY + 4));

    MpdStatus queueEnded = statusOf(50);
    queueEnded.state = PlayStateStop;
    bar->updateStatus(SongChanged | ElapsedChanged | StateChanged | BitRateChanged, &queueEnded, 0, nullptr);
    EXPECT_EQ(0, bar->srcRect.w);
    bar->drawWithTime(screen, nullptr, true, 0, false);
    EXPECT_EQ("0:00", bar->elapsedText);
    EXPECT_EQ("0:00", bar->totalText);
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(textWidthOf("0:00/0:00") + 1, kBarY, 200, 8), kBack))
        << "no fill is left on the bar";

    status.elapsedTime = 60;
    bar->updateStatus(SongChanged | ElapsedChanged | StateChanged, &status, 0, nullptr);
    EXPECT_EQ(100, bar->srcRect.w);
    // A stop from main's own request counts as the polled one does.
    MpdStatus stopped = status;
    stopped.state = PlayStateStop;
    // The second pair of flags and status carries the stop, while the first still says playing at
    // 60 of 120. The stop has to win, or the fill would stay at 100.
    bar->updateStatus(ElapsedChanged, &status, StateChanged, &stopped);
    EXPECT_EQ(0, bar->srcRect.w);
}

TEST_F(SeekBar, LayoutsPutTheTimesBesideTheBar)
{
    // Layout 0 has its text on the left, 1 on the right, 2 and 3 on both sides. 7 is no known
    // layout and has to draw like the two-sided ones.
    struct Case {
        int timeType;
        bool leftText, rightText;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {3, true, true}, {7, true, true}};
    for (const Case& c : cases) {
        clearScreen();
        auto bar = makeBar(c.timeType);
        playSong(*bar, 0, 60, 120);
        bar->drawWithTime(screen, bg, true, 66666, false);
        const int barLeft = c.leftText ? bar->textWidth : 0;
        EXPECT_EQ(barLeft, bar->textOffset) << c.timeType;
        EXPECT_EQ(kFore, at(barLeft + 1, kBarY + 1)) << c.timeType;
        // Half of the song fills columns 0 to 99, so 99 is the last filled one and 101 is plain
        // back.
        EXPECT_EQ(kFore, at(barLeft + 99, kBarY + 1)) << c.timeType;
        EXPECT_EQ(kBack, at(barLeft + 101, kBarY + 1)) << c.timeType;
        EXPECT_EQ(c.leftText, anyPixelOtherThan(screen, rect(0, 200, barLeft, 20), kBackground))
            << c.timeType;
        EXPECT_EQ(c.rightText,
            anyPixelOtherThan(screen, rect(barLeft + 201, 200, 320 - barLeft - 201, 20), kBackground))
            << c.timeType;
        // Drawing shifts the bar by textOffset. Were x left shifted, each further draw would move
        // the bar again and taps would be measured from the wrong place.
        EXPECT_EQ(0, bar->destRect.x) << "the bar's x comes back";
        EXPECT_FALSE(bar->dirty);
    }
}

TEST_F(SeekBar, DrawPacing)
{
    auto bar = makeBar(2);
    playSong(*bar, 0, 60, 120);

    bar->drawWithTime(screen, bg, false, 1, false);
    // The limit falls as the fourth argument grows: 1 gives 66666 and INT_MAX gives 0. An unforced
    // draw waits until enough frames have been skipped.
    EXPECT_EQ(66666, bar->drawLimit);
    EXPECT_TRUE(bar->dirty) << "held back by the count";
    EXPECT_EQ(1, bar->skippedFrames);
    bar->drawWithTime(screen, bg, true, 1, false);
    EXPECT_FALSE(bar->dirty) << "a forced draw is never held back";
    EXPECT_EQ(kFore, at(bar->textOffset + 1, kBarY + 1));

    bar->drawWithTime(screen, bg, false, INT_MAX, false);
    EXPECT_EQ(0, bar->drawLimit) << "a long stall, computed without overflow";

    // A count of 5 is enough for these calls, as the second draw shows, so only the last argument
    // holds back the first. A covered bar must stay dirty, or it would not be drawn once
    // uncovered.
    bar->skippedFrames = 5;
    bar->dirty = true;
    bar->drawWithTime(screen, bg, false, 66666, true);
    EXPECT_TRUE(bar->dirty) << "covered";
    bar->drawWithTime(screen, bg, false, 66666, false);
    EXPECT_FALSE(bar->dirty);
    EXPECT_EQ(6, bar->skippedFrames) << "the count is never set back";
}

namespace {

class SeekBarTaps : public SeekBar {
protected:
    void SetUp() override
    {
        SeekBar::SetUp();
        conn = linkOpen("127.0.0.1", fake.port(), 2.0f);
        ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
    }

    void TearDown() override
    {
        // The link closes while the scripted daemon still runs, since the member fake is destroyed
        // only after TearDown.
        linkClose(conn);
        SeekBar::TearDown();
    }

    // The command comes back unchanged whether or not a seek was sent, so tests have to look at
    // the daemon's requests or the printed output.
    int tap(SeekButton& bar, int x, int y)
    {
        int xy[2] = {x, y};
        return bar.processCommand(TOUCH_TAP, xy, conn);
    }

    FakeMpd fake;
    MpdConnection* conn = nullptr;
};

} // namespace

TEST_F(SeekBarTaps, TapOnTheBarSeeksTheSongThereEvenBeforeAnyFill)
{
    auto bar = makeBar(0);
    playSong(*bar, 3, 0, 100);
    // The empty fill is the last blit of this layout: it draws nothing, and
    // SDL writes a height of 0 back.
    bar->drawWithTime(screen, bg, true, 66666, false);
    const int barLeft = bar->destRect.x + bar->textOffset;
    // Column 100 of 200 in a 100 second song is second 50, and column 150 is second 75. The hit
    // test can't rely on the height in destRect, which the empty blit has set to 0.
    EXPECT_EQ(TOUCH_TAP, tap(*bar, barLeft + 100, kBarY + 4));
    EXPECT_EQ(TOUCH_TAP, tap(*bar, barLeft + 150, kBarY + 1));
    ASSERT_TRUE(fake.waitForRequests(2));
    EXPECT_EQ(Lines({"seek \"3\" \"50\"", "seek \"3\" \"75\""}), fake.requests());
}

// A seek the daemon refuses is printed at each tap, once; a taken one is not.
TEST_F(SeekBarTaps, ARefusedSeekIsPrintedOnceATap)
{
    auto bar = makeBar(0);
    playSong(*bar, 3, 0, 100);
    bar->drawWithTime(screen, bg, true, 66666, false);
    const int barLeft = bar->destRect.x + bar->textOffset;
    fake.reply("seek \"3\" \"50\"", "ACK [2@0] {seek} Not seekable\n");
    testing::internal::CaptureStdout();
    tap(*bar, barLeft + 100, kBarY + 4);
    tap(*bar, barLeft + 100, kBarY + 4);
    tap(*bar, barLeft + 150, kBarY + 4);
    // Two lines for three taps: the taps at second 50 are refused, the one at 75 is taken. An
    // error left on the connection after a refusal would show up as a third line.
    EXPECT_EQ(Lines(2, "unable to seek: ACK [2@0] {seek} Not seekable"),
              linesStarting(testing::internal::GetCapturedStdout(), "unable to "));
}

TEST_F(SeekBarTaps, TapsOffTheBarOrWithoutATotalSendNothing)
{
    auto bar = makeBar(2);
    playSong(*bar, 3, 10, 100);
    bar->drawWithTime(screen, bg, true, 66666, false);
    const int barLeft = bar->textOffset;
    // The edges count as outside: column 200 is one past the last, row kBarY is the bar's top row,
    // and kBarY + 8 is one below its bottom.
    const struct {
        int x, y;
    } offBar[] = {{barLeft / 2, kBarY + 4}, // over the left text: before the bar's start
        {barLeft + 200, kBarY + 4}, {barLeft + 100, kBarY}, {barLeft + 100, kBarY + 8}, {0, kBarY + 4}};
    for (auto p : offBar)
        EXPECT_EQ(TOUCH_TAP, tap(*bar, p.x, p.y)) << p.x << "," << p.y;
    int xy[2] = {barLeft + 100, kBarY + 4};
    EXPECT_EQ(TOUCH_HOLD, bar->processCommand(TOUCH_HOLD, xy, conn));

    const MpdStatus stream = statusOf(50, 0, 0, 10, 0, 0);
    bar->updateStatus(SongChanged, &stream, 0, nullptr);
    EXPECT_EQ(TOUCH_TAP, tap(*bar, barLeft + 100, kBarY + 4)) << "no total";

    // Without the pictures and with an area of width 0, the bar itself has no width.
    std::filesystem::remove_all("skins");
    skinRect("sk_seek", 0, 200, 0, 20);
    auto bare = makeBar(2);
    playSong(*bare, 3, 10, 100);
    bare->drawWithTime(screen, bg, true, 66666, false);
    EXPECT_EQ(0, bare->barWidth);
    EXPECT_EQ(TOUCH_TAP, tap(*bare, bare->textOffset / 2, kBarY + 4)) << "a bar of no width";

    reqStatus(conn); // a marker: everything before it has arrived
    linkFinish(conn);
    ASSERT_TRUE(fake.waitForRequests(1));
    // Requests arrive in the order sent, so a seek from one of the taps above would stand before
    // the marker.
    EXPECT_EQ(Lines({"status"}), fake.requests());
}

namespace {

class SeekBarDaemon : public SeekBar {
protected:
    // The daemon is started once for the suite, so its queue and play state outlast a single test.
    static void SetUpTestSuite()
    {
        SeekBar::SetUpTestSuite();
        daemon = new MpdDaemon();
    }

    static void TearDownTestSuite()
    {
        delete daemon;
        daemon = nullptr;
        SeekBar::TearDownTestSuite();
    }

    static MpdDaemon* daemon;
};

MpdDaemon* SeekBarDaemon::daemon = nullptr;

// The reply has to be finished before the next request can use the link. The caller owns the
// returned status and frees it with statusFree.
MpdStatus* readStatus(MpdConnection* conn)
{
    reqStatus(conn);
    MpdStatus* status = linkReadStatus(conn);
    linkFinish(conn);
    return status;
}

} // namespace

TEST_F(SeekBarDaemon, TapInTheMiddleSeeksThePlayingSongToAboutHalf)
{
    MpdConnection* conn = linkOpen("127.0.0.1", daemon->port(), 5.0f);
    ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
    reqClear(conn);
    linkFinish(conn);
    const std::vector<LibrarySong> library = MpdDaemon::librarySongs(daemon->musicDir());
    for (const LibrarySong& song : library) {
        reqAdd(conn, song.path.c_str());
        linkFinish(conn);
    }
    // Positions count from 0, so this plays the sixth song and the library must hold at least six.
    reqPlay(conn, 5);
    linkFinish(conn);

    auto bar = makeBar(2);
    MpdStatus* playing = readStatus(conn);
    ASSERT_NE(nullptr, playing);
    ASSERT_EQ(5, playing->song);
    ASSERT_GT(playing->totalTime, 0);
    bar->updateStatus(SongChanged | ElapsedChanged, playing, 0, nullptr);
    // The total is copied because the status is freed on the next line, yet the final check needs
    // it.
    const int total = playing->totalTime;
    statusFree(playing);
    bar->drawWithTime(screen, bg, true, 66666, false);

    int xy[2] = {bar->destRect.x + bar->textOffset + bar->barWidth / 2, kBarY + 4};
    EXPECT_EQ(TOUCH_TAP, bar->processCommand(TOUCH_TAP, xy, conn));
    EXPECT_EQ(ErrNone, conn->errorKind) << conn->errorText;
    MpdStatus* after = readStatus(conn);
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(5, after->song);
    // The song plays on between the seek and this status, and whole seconds round, so two seconds
    // either way are allowed.
    EXPECT_NEAR(total / 2, after->elapsedTime, 2);
    statusFree(after);

    reqStop(conn);
    linkFinish(conn);
    linkClose(conn);
}
