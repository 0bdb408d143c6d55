// The panes, the album-art thread and the full-screen player inside the
// started program, against the scripted fake daemon.
#include "support/AppTestRun.h"
#include "support/UiTestFixture.h"

#include "core/Config.h"
#include "views/ArtBlock.h"
#include "views/FullPlaying.h"
#include "views/StatsBar.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kStatusWithVolume =
    "volume: 50\nrepeat: 1\nrandom: 0\nplaylist: 2\nplaylistlength: 1\nsong: 0\nsongid: 1\nstate: play\n"
    "time: 5:60\nbitrate: 128\nOK\n";

bool sent(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const uitest::Rgb kMarker{255, 0, 255};

// Paints the area with the marker, runs a frame and tells whether the frame
// drew over it.
bool frameDrawsOver(App& app, SDL_Rect area)
{
    SDL_SetClipRect(app.screen, nullptr);
    SDL_FillRect(app.screen, &area, SDL_MapRGB(app.screen->format, kMarker.r, kMarker.g, kMarker.b));
    runFrame(app);
    return uitest::anyPixelOtherThan(app.screen, area, kMarker);
}

}  // namespace

// The "classic" skin feeds and draws the stats bar; the default skin
// leaves it alone, while its elapsed seconds stay for the bookmarks.
TEST_F(AppRun, TheClassicSkinShowsTheStatsBar)
{
    for (const char* skin : {"classic", "plain"}) {
        SCOPED_TRACE(skin);
        App run;
        fake.reply("status", kStatusWithVolume);
        layOut(0, "mode=1\nvol=10\nplaying=0\n");
        setSetting("skin", skin);
        testing::internal::CaptureStdout();
        ASSERT_EQ(0, startUp(run));
        runFrame(run);
        for (int frame = 0; frame < 50 && !hasPolledStatus(run); ++frame)
            SDL_Delay(20);
        runFrame(run);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, run.statsBar);
        const bool classic = std::string(skin) == "classic";
        EXPECT_EQ(classic, run.classicStatsBar);
        // The default skin's buttons stand in that band: only the classic one is checked.
        if (classic) {
            EXPECT_TRUE(frameDrawsOver(run, run.statsRect));
        }
        EXPECT_EQ(classic ? "Vol: 10     " : "", run.statsBar->item(0));
    }
}

// Mode 2 runs the full-screen player: its commands reach the daemon, and the
// art thread asks for the song's picture and ends with the program.
TEST_F(AppRun, TheFullScreenPlayerTakesItsCommands)
{
    fake.reply("status", kStatusWithVolume);
    fake.reply("currentsong", "file: a/b.flac\nOK\n");
    layOut(0, "mode=2\nvol=10\nplaying=0\n");
    startApp();
    settle();
    ASSERT_NE(nullptr, app.fullPlaying);
    EXPECT_TRUE(sent(fake.requests(), "currentsong"));
    EXPECT_EQ(5, app.fullPlaying->elapsed);

    runFrame(app, PL_NEXT);
    EXPECT_TRUE(sent(fake.requests(), "next"));
    fake.clearRequests();
    runFrame(app, PL_FF);
    EXPECT_TRUE(sent(fake.requests(), "seek \"0\" \"7\""));

    runFrame(app, DETACH_CLIENT);
    EXPECT_TRUE(app.artBlock->quit);
    EXPECT_NE(std::string::npos, finish().find("End art-loading thread"));
}

namespace {

// True when some pixel of the area differs from the skin's background there.
bool drawnOverBackground(App& app, SDL_Rect area)
{
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (uitest::pixelAt(app.screen, x, y) != uitest::pixelAt(app.background, x, y))
                return true;
    return false;
}

}  // namespace

// A confirmed filter closes the keyboard through the library's answer, after
// the panes drew: the screen is wiped, and the panes stand again in that frame.
TEST_F(AppRun, ThePanesStandAfterTheViewClosesTheKeyboard)
{
    fake.reply("status", kStatusWithVolume);
    layOut(0, "mode=0\nvol=10\nplaying=0\n");
    setSetting("skin", "classic");
    startApp();
    settle();
    runFrame(app, LIB_SELECT);
    runFrame(app, LIB_SELECT);  // the filter row
    ASSERT_TRUE(app.keyboardShown);
    runFrame(app);
    runFrame(app, FILTER_TEXT_DONE);
    EXPECT_FALSE(app.keyboardShown);
    EXPECT_TRUE(drawnOverBackground(app, app.statsRect));
    runFrame(app, DETACH_CLIENT);
    finish();
}
