#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "support/UiTestFixture.h"
#include "ui/SurfaceDraw.h"
#include "views/ArtBlock.h"
#include "views/ArtButton.h"
#include "views/FullPlaying.h"

using namespace uitest;

namespace {

using Lines = std::vector<std::string>;

// The default skin's places: two rows of three 48-pixel buttons beside the
// cover, play and pause on one spot.
const char* const kSkin =
    "sk_overlay=none\nsk_full_art_x=10\nsk_full_art_y=44\nsk_full_art_width=144\nsk_full_art_height=144\n"
    "sk_prev_x=164\nsk_prev_y=52\nsk_prev_width=48\nsk_prev_height=48\n"
    "sk_play_x=216\nsk_play_y=52\nsk_play_width=48\nsk_play_height=48\n"
    "sk_pause_x=216\nsk_pause_y=52\nsk_pause_width=48\nsk_pause_height=48\n"
    "sk_next_x=268\nsk_next_y=52\nsk_next_width=48\nsk_next_height=48\n"
    "sk_rw_x=164\nsk_rw_y=108\nsk_rw_width=48\nsk_rw_height=48\n"
    "sk_stop_x=216\nsk_stop_y=108\nsk_stop_width=48\nsk_stop_height=48\n"
    "sk_ff_x=268\nsk_ff_y=108\nsk_ff_width=48\nsk_ff_height=48\n";

class FullPlayingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::ofstream("full.conf") << kSkin << "sk_font_main=" << kFontPath << "\n";
        config.reset(new Config("full.conf"));
        conn = linkOpen("127.0.0.1", fake.port(), 2.0f);
        make(conn);
    }

    void TearDown() override
    {
        view.reset();
        linkClose(conn);
        UiTest::TearDown();
    }

    void make(MpdConnection* connection)
    {
        view.reset();
        testing::internal::CaptureStdout();  // the missing transport pictures
        view.reset(new FullPlaying(connection, screen, background.get(), nullptr, &area, config.get(), 20, 8, nullptr,
                                   &block));
        view->initButtons();
        testing::internal::GetCapturedStdout();
    }

    void status(int changed, int state, int song, int elapsed)
    {
        MpdStatus status{};
        status.state = state;
        status.song = song;
        status.elapsedTime = elapsed;
        view->updateStatus(changed, &status, 0, nullptr);
    }

    int send(int command, long long holdTime = 0, int x = 0, int y = 0)
    {
        int xy[2] = {x, y};
        return view->processCommand(command, xy, holdTime);
    }

    // The requests since the last call, without the art panel's.
    Lines sent()
    {
        Lines lines;
        for (const std::string& line : fake.requests())
            if (line != "currentsong")
                lines.push_back(line);
        fake.clearRequests();
        return lines;
    }

    FakeMpd fake;
    SurfacePtr background;  // the skin background; none unless a test sets it before make
    MpdConnection* conn = nullptr;
    SDL_Rect area = rect(0, 36, 320, 180);
    ArtBlock block{144, 144};
    std::unique_ptr<FullPlaying> view;
};

}  // namespace

// The seek step grows with the hold time; rewind near the start seeks to 0.
TEST_F(FullPlayingTest, SeekStepByHoldTime)
{
    struct Case {
        long long hold;
        int command;
        const char* want;
    };
    const Case cases[] = {
        {0, PL_FF, "seek \"3\" \"102\""},         {2000000, PL_FF, "seek \"3\" \"102\""},
        {3000000, PL_FF, "seek \"3\" \"104\""},   {10000000, PL_FF, "seek \"3\" \"108\""},
        {20000000, PL_FF, "seek \"3\" \"116\""},  {30000000, PL_FF, "seek \"3\" \"132\""},
        {60000000, PL_FF, "seek \"3\" \"164\""},  {0, PL_REW, "seek \"3\" \"98\""},
        {10000000, PL_REW, "seek \"3\" \"92\""},  {60000000, PL_REW, "seek \"3\" \"36\""},
    };
    for (const Case& c : cases) {
        status(SongChanged | ElapsedChanged, PlayStatePlay, 3, 100);
        sent();
        EXPECT_EQ(c.command, send(c.command, c.hold));
        EXPECT_EQ(Lines{c.want}, sent()) << c.hold;
    }
}

TEST_F(FullPlayingTest, SeeksAddUpAndStopAtZero)
{
    status(SongChanged | ElapsedChanged, PlayStatePlay, 2, 10);
    sent();
    send(PL_FF);
    send(PL_FF);
    EXPECT_EQ((Lines{"seek \"2\" \"12\"", "seek \"2\" \"14\""}), sent());

    status(ElapsedChanged, PlayStatePlay, 2, 1);
    send(PL_REW);
    EXPECT_EQ(Lines{"seek \"2\" \"0\""}, sent());
    EXPECT_EQ(0, view->elapsed);
    send(PL_FF);
    EXPECT_EQ(Lines{"seek \"2\" \"2\""}, sent());
}

// Play while stopped plays the last status's song (0 before any status);
// playing pauses, paused resumes; TOGGLE_PAUSE does nothing while stopped.
TEST_F(FullPlayingTest, PlayAndPause)
{
    send(PL_PLAY_PAUSE);
    EXPECT_EQ(Lines{"play \"0\""}, sent());

    status(SongChanged | StateChanged, PlayStateStop, 4, 0);
    send(TOGGLE_PAUSE);
    EXPECT_EQ(Lines{}, sent());
    send(PL_PLAY_PAUSE);
    EXPECT_EQ(Lines{"play \"4\""}, sent());
    EXPECT_EQ(PlayStatePlay, view->playerState);
    send(PL_PLAY_PAUSE);
    send(TOGGLE_PAUSE);
    EXPECT_EQ((Lines{"pause \"1\"", "pause \"0\""}), sent());
}

// Another client's delete or move before the playing song changes its
// position and the queue's version, not the song: play and seek follow the
// song to its new place, playing and stopped alike.
TEST_F(FullPlayingTest, PlayAndSeekFollowTheSongWhenItsPositionShifts)
{
    status(SongChanged | ElapsedChanged | StateChanged, PlayStatePlay, 3, 100);
    status(PlaylistChanged, PlayStatePlay, 2, 100);
    sent();
    send(PL_FF);
    EXPECT_EQ(Lines{"seek \"2\" \"102\""}, sent());

    status(StateChanged, PlayStateStop, 2, 0);
    status(PlaylistChanged, PlayStateStop, 1, 0);
    send(PL_PLAY_PAUSE);
    EXPECT_EQ(Lines{"play \"1\""}, sent());
}

// A seek the daemon refuses (a stream) is printed once a press and once a
// hold, however often the hold repeats it; a hold's time only grows, so a
// shorter one is the next hold.
TEST_F(FullPlayingTest, ARefusedSeekIsPrintedOnceAPressOrHold)
{
    status(SongChanged | ElapsedChanged | StateChanged, PlayStatePlay, 0, 30);
    const std::string refusal = "unable to seek: ACK [2@0] {seek} Not seekable";
    const struct {
        int command;
        std::vector<long long> holdTimes;  // one command each; 0 is a press
        size_t printed;
    } cases[] = {
        {PL_FF, {0}, 1},
        {PL_REW, {0, 0}, 2},
        {PL_FF, {600000, 1200000, 3000000}, 1},
        {PL_REW, {600000, 900000, 600000, 900000}, 2},
        {PL_FF, {0, 600000, 1200000, 0}, 3},
        // Presses fired on the way down carry their timer's first microseconds.
        {PL_FF, {20, 35, 50}, 3},
    };
    fake.setDefaultReply("ACK [2@0] {seek} Not seekable\n");
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        for (long long holdTime : c.holdTimes)
            send(c.command, holdTime);
        EXPECT_EQ(Lines(c.printed, refusal), linesStarting(testing::internal::GetCapturedStdout(), "unable to "))
            << c.holdTimes.size() << " commands from " << c.holdTimes[0];
    }
    fake.setDefaultReply("OK\n");
    testing::internal::CaptureStdout();
    send(PL_FF);
    EXPECT_EQ(Lines{}, linesStarting(testing::internal::GetCapturedStdout(), "unable to "));
}

// Taps on the transport buttons become their commands; play and pause share
// one spot and give 1 whichever is shown; holds count on ff and rewind only,
// and on the art panel, which asks for the context popup.
TEST_F(FullPlayingTest, TapsOnTheButtons)
{
    status(SongChanged | ElapsedChanged | StateChanged, PlayStatePlay, 1, 50);
    sent();
    const struct {
        int command;
        int x, y;
        int want;
        const char* request;
    } cases[] = {
        {TOUCH_TAP, 240, 76, PL_PLAY_PAUSE, "pause \"1\""}, {TOUCH_TAP, 240, 76, PL_PLAY_PAUSE, "pause \"0\""},
        {TOUCH_TAP, 240, 130, PL_STOP, "stop"},             {TOUCH_TAP, 188, 76, PL_PREV, "previous"},
        {TOUCH_TAP, 290, 76, PL_NEXT, "next"},              {TOUCH_TAP, 290, 130, PL_FF, "seek \"1\" \"52\""},
        {TOUCH_HOLD, 188, 130, PL_REW, "seek \"1\" \"50\""}, {TOUCH_HOLD, 290, 76, TOUCH_HOLD, nullptr},
        {TOUCH_HOLD, 80, 110, SHOW_CONTEXT_POPUP, nullptr},  {TOUCH_TAP, 80, 110, NP_FLIP_ART, nullptr},
        {TOUCH_TAP, 216, 76, TOUCH_TAP, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.want, send(c.command, 0, c.x, c.y)) << c.x << "," << c.y;
        EXPECT_EQ(c.request ? Lines{c.request} : Lines{}, sent()) << c.x << "," << c.y;
    }
    EXPECT_TRUE(view->art->flipped);
}

// Without a daemon the view sends nothing and still answers.
TEST_F(FullPlayingTest, NoConnectionSendsNothing)
{
    make(nullptr);
    status(SongChanged | ElapsedChanged | StateChanged, PlayStatePlay, 1, 50);
    for (int command : {PL_PLAY_PAUSE, PL_STOP, PL_NEXT, PL_PREV, PL_FF, PL_REW, TOGGLE_PAUSE})
        EXPECT_EQ(command, send(command));
    EXPECT_TRUE(block.load);
    unsigned number = 0;
    EXPECT_EQ("", block.takeRequest(number));
    EXPECT_TRUE(fake.requests().empty());
}

// Covered by the keyboard or the overlay, the view draws only when forced;
// it keeps drawing while the requested picture is awaited.
TEST_F(FullPlayingTest, DrawsWhenForcedOrChanged)
{
    fake.reply("currentsong", "file: a/b.mp3\nOK\n");
    status(SongChanged | StateChanged, PlayStatePlay, 0, 0);
    EXPECT_FALSE(view->draw(false, 66666, true));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(view->draw(false, 66666, false));
    EXPECT_TRUE(view->redraw);
    unsigned number = 0;
    block.takeRequest(number);
    block.finish(number);
    EXPECT_TRUE(view->draw(false, 66666, false));
    EXPECT_FALSE(view->redraw);
    EXPECT_FALSE(view->draw(false, 66666, false));
    EXPECT_TRUE(view->draw(true, 66666, true));
    testing::internal::GetCapturedStdout();
}

// Of the transport buttons only the last tapped one is lit, and it is the
// one MENU_SELECT repeats; the highlight moves at once. Play and pause are
// one control on one spot: whichever is shown carries the highlight.
TEST_F(FullPlayingTest, OnlyTheLastTappedButtonIsLit)
{
    const Rgb lit{250, 120, 0};
    for (const char* name : {"play", "pause", "stop", "rw", "ff", "prev", "next"}) {
        writePicture(std::string("overlays/none/") + name + ".png", 16, 16, Rgb{0, 0, 200});
        writePicture(std::string("overlays/none/") + name + "_back.png", 48, 48, lit);
    }
    background.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0));
    make(conn);
    status(SongChanged | ElapsedChanged | StateChanged, PlayStatePlay, 1, 50);
    view->draw(true, 0, false);
    // The back picture shows in a button's corner beside its small icon.
    auto isLit = [&](int x, int y) { return pixelAt(screen, x + 40, y + 40) == lit; };
    const struct {
        const char* name;
        int x, y;
    } buttons[] = {{"prev", 164, 52}, {"play/pause", 216, 52}, {"next", 268, 52},
                   {"rw", 164, 108},  {"stop", 216, 108},      {"ff", 268, 108}};
    auto litButtons = [&]() {
        std::vector<std::string> names;
        for (const auto& b : buttons)
            if (isLit(b.x, b.y))
                names.push_back(b.name);
        return names;
    };
    EXPECT_TRUE(litButtons().empty());

    const struct {
        int x, y;
        std::vector<std::string> wantLit;
        int wantSelect;
    } taps[] = {
        {240, 130, {"stop"}, PL_STOP},
        {290, 76, {"next"}, PL_NEXT},
        {290, 130, {"ff"}, PL_FF},
        {240, 76, {"play/pause"}, PL_PLAY_PAUSE},  // pauses: play is drawn now
        {240, 76, {"play/pause"}, PL_PLAY_PAUSE},
        {188, 76, {"prev"}, PL_PREV},
    };
    for (const auto& tap : taps) {
        send(TOUCH_TAP, 0, tap.x, tap.y);
        EXPECT_TRUE(view->draw(false, 0, false)) << "the highlight moves at once";
        EXPECT_EQ(tap.wantLit, litButtons()) << tap.x << "," << tap.y;
        EXPECT_EQ(tap.wantSelect, send(MENU_SELECT)) << tap.x << "," << tap.y;
    }

    // Stopped, the tap plays: the pause button is drawn, and lit.
    status(StateChanged, PlayStateStop, 1, 50);
    send(TOUCH_TAP, 0, 240, 76);
    EXPECT_EQ(PlayStatePlay, view->playerState);
    view->draw(false, 0, false);
    EXPECT_EQ(std::vector<std::string>{"play/pause"}, litButtons());
    sent();
}
