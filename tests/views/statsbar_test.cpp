/*
 * Feeds a StatsBar with hand-made MpdStatus records and change bits, then checks the text of its
 * items or the pixels it draws. The fixture writes a small configuration file, builds the volume
 * scale and constructs the bar from them, and a test calls make again when it needs other
 * settings. An update can carry a polled status, a local one or both, and the change bits decide
 * which items are rebuilt. The playlist is shared with the bar, so a test picks the current song
 * by setting nowPlaying before it sends the update.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "core/VolumeScale.h"
#include "mpdclient/MpdRecords.h"
#include "support/UiTestFixture.h"
#include "ui/SurfaceDraw.h"
#include "views/Playlist.h"
#include "views/StatsBar.h"

using namespace uitest;

namespace {

// The background is filled with this one colour, so any pixel that differs from it counts as drawn
// text.
const Rgb kBackground{10, 20, 30};

// A zeroed record would mean volume 0, which is a real step shown as "Vol: 0", so the volume is
// set to -1 for "no mixer".
MpdStatus emptyStatus()
{
    MpdStatus status{};
    status.volume = -1;
    return status;
}

class StatsBarTest : public UiTest {
protected:
    // The base SetUp runs first, and make runs last because the bar takes the background and the
    // playlist as arguments.
    void SetUp() override
    {
        UiTest::SetUp();
        background.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0));
        SDL_FillRect(background.get(), nullptr, SDL_MapRGB(background->format, kBackground.r, kBackground.g,
                                                            kBackground.b));
        // The collaborators are null because these tests use just the song list and nowPlaying, an
        // index into it. The three file extensions supply the type labels.
        playlist.reset(new Playlist(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 20, 8));
        playlist->songs = {{"One", "A", "a/one.mp3"}, {"Two", "A", "a/two.ogg"}, {"Three", "A", "a/three.flac"}};
        playlist->nowPlaying = 0;
        make("on", 4, kFontPath);
    }

    // Rebuilds the configuration, the scale and the bar, so all item text from earlier updates is
    // lost and a test has to send its status again.
    void make(const std::string& softwareVolume, int numCols, const std::string& font)
    {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // Config reads it.
        std::ofstream("stats.conf") << "sk_stats_numCols=" << numCols << "\nsk_font_stats=" << font
                                    << "\nsk_font_stats_size=10\nsk_stats_itemWidth=72\n"
                                       "sk_stats_itemSpacing=2\nsk_stats_itemColor=255,255,255\n";
        config.reset(new Config("stats.conf"));
        scale.clear();
        initVolumeScale(scale, softwareVolume);
        bar.reset();
        bar.reset(new StatsBar(screen, background.get(), config.get(), &pane, playlist.get(), scale));
    }

    // Sends the status as the polled half and leaves the local half empty, with no bits and a null
    // pointer.
    void polled(int changed, const MpdStatus& status) { bar->updateStatus(changed, &status, 0, nullptr); }

    SDL_Rect pane = rect(0, 200, 320, 40);
    SurfacePtr background;
    std::unique_ptr<Playlist> playlist;
    VolumeScale scale;
    // Declared last and so destroyed first, before the scale, playlist and background it was built
    // from.
    std::unique_ptr<StatsBar> bar;
};

}  // namespace

// The volume step, its padding and the file type; a volume outside the
// table (-1 without a mixer) shows "--" padded like a two-digit step.
TEST_F(StatsBarTest, VolumeItem)
{
    struct Case {
        const char* scale;
        int volume;
        int song;
        const char* want;
    };
    // With "on", a step spans five volume units: 25 gives 5 and 100 gives 20. With "off" the scale
    // differs, and 13 gives 4. The label always fills the last four characters, so "MP3" has a
    // blank in front and "FLAC" has none. Song 9 is outside the list of three and leaves four
    // blanks. Steps 0 and 1 have wider padding before the label than 4 or 5.
    const Case cases[] = {
        {"on", 25, 0, "Vol: 5  MP3"},   {"on", 5, 2, "Vol: 1    FLAC"}, {"off", 13, 1, "Vol: 4  OGG"},
        {"on", 100, 0, "Vol: 20  MP3"}, {"on", 0, 0, "Vol: 0     MP3"}, {"on", -1, 0, "Vol: --  MP3"},
        {"on", 101, 0, "Vol: --  MP3"}, {"on", 50, 9, "Vol: 10     "},
    };
    for (const Case& c : cases) {
        make(c.scale, 4, kFontPath);
        playlist->nowPlaying = c.song;
        MpdStatus status = emptyStatus();
        status.volume = c.volume;
        polled(VolumeChanged, status);
        EXPECT_EQ(c.want, bar->item(0)) << c.scale << " " << c.volume;
    }
}

// The item follows every volume change of the merged pair: a polled one
// (another client's "setvol") as well as main's own, also when both come in
// one frame (the own status is the newer).
TEST_F(StatsBarTest, VolumeFromAnyClientShows)
{
    MpdStatus status = emptyStatus();
    status.volume = 50;
    polled(VolumeChanged, status);
    EXPECT_EQ("Vol: 10  MP3", bar->item(0));

    status.volume = 25;
    polled(VolumeChanged, status);
    EXPECT_EQ("Vol: 5  MP3", bar->item(0)) << "another client's volume";

    status.volume = 75;
    // Only the local half is filled here, so the bar must not read the null polled status.
    bar->updateStatus(0, nullptr, VolumeChanged, &status);
    EXPECT_EQ("Vol: 15  MP3", bar->item(0));

    MpdStatus own = status;
    own.volume = 100;
    status.volume = 30;
    // The polled volume 30 would be step 6; the expected 20 comes from the local 100.
    bar->updateStatus(VolumeChanged | ElapsedChanged, &status, VolumeChanged, &own);
    EXPECT_EQ("Vol: 20  MP3", bar->item(0));
    // This status still holds volume 30, so the text stays only because the volume bit is absent.
    bar->updateStatus(ElapsedChanged, &status, 0, nullptr);
    EXPECT_EQ("Vol: 20  MP3", bar->item(0)) << "no volume bit, no change";
}

// A song change puts the new song's label into the volume item's last four
// characters, after the volume item of the same status was built.
TEST_F(StatsBarTest, SongChangeReplacesTheLabel)
{
    MpdStatus status = emptyStatus();
    status.volume = 50;
    polled(VolumeChanged, status);
    playlist->nowPlaying = 2;
    testing::internal::CaptureStdout();
    polled(SongChanged, status);
    // The printed line is the old item text, a blank and the new label. In the item itself "FLAC"
    // overwrites " MP3", so the length stays the same.
    EXPECT_EQ("Vol: 10  MP3 FLAC\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("Vol: 10 FLAC", bar->item(0));
}

TEST_F(StatsBarTest, TimesBitrateRepeatAndRandom)
{
    MpdStatus status = emptyStatus();
    status.totalTime = 6000;
    status.elapsedTime = 65;
    status.bitRate = 320;
    polled(SongChanged | ElapsedChanged | BitRateChanged, status);
    // Minutes are not turned into hours: 6000 seconds read 100:00, and 65 read 01:05.
    // elapsedTimeString has its own form, with three digits for the minutes and an underscore.
    EXPECT_EQ("01:05/100:00", bar->item(1));
    EXPECT_EQ("320 kbps", bar->item(2));
    EXPECT_EQ(65, bar->elapsedSeconds());
    EXPECT_EQ("001_05", bar->elapsedTimeString());
    EXPECT_EQ("00:00", StatsBar::timeText(0));
    EXPECT_EQ("59:59", StatsBar::timeText(3599));

    // With both modes off the item is a single blank, not an empty string.
    const struct {
        int repeat, random;
        const char* want;
    } modes[] = {{1, 1, "Rpt/Rnd"}, {0, 1, "Rnd"}, {1, 0, "Rpt"}, {0, 0, " "}};
    for (const auto& m : modes) {
        status.repeat = m.repeat;
        status.random = m.random;
        // The random flag changes in this loop too, yet RepeatChanged alone is enough to rebuild
        // the item from both flags.
        polled(RepeatChanged, status);
        EXPECT_EQ(m.want, bar->item(3));
    }
}

// Two columns put the bitrate and the modes on a second row; four keep one row.
TEST_F(StatsBarTest, ColumnsMakeRows)
{
    MpdStatus status = emptyStatus();
    status.volume = 50;
    status.elapsedTime = 5;
    status.bitRate = 128;
    status.repeat = 1;
    const SDL_Rect secondRow = rect(0, 216, 320, 20);
    for (int cols : {2, 4}) {
        make("on", cols, kFontPath);
        polled(VolumeChanged | ElapsedChanged | BitRateChanged | RepeatChanged, status);
        // Without this, the second row drawn in the two-column pass would still be there in the
        // four-column pass.
        clearScreen();
        EXPECT_TRUE(bar->draw(false, 15));
        // Checks both directions: two columns must put pixels in the second row, and four must
        // leave it untouched.
        EXPECT_EQ(cols == 2, anyPixelOtherThan(screen, secondRow, kBackground)) << cols;
        EXPECT_TRUE(anyPixelOtherThan(screen, rect(0, 202, 320, 12), kBackground));
    }
}

// A font that does not open leaves the pane drawn without text.
TEST_F(StatsBarTest, MissingFontDrawsNoText)
{
    make("on", 4, "no-such-font.ttf");
    MpdStatus status = emptyStatus();
    status.volume = 50;
    status.bitRate = 128;
    polled(VolumeChanged | BitRateChanged, status);
    // Capturing starts after make and the update, so the single line counted below comes from the
    // two draws. The font error is thus reported once and not on every draw.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(bar->draw(false, 15));
    EXPECT_TRUE(bar->draw(false, 15));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, std::count(printed.begin(), printed.end(), '\n')) << printed;
    EXPECT_FALSE(anyPixelOtherThan(screen, pane, kBackground));
}
