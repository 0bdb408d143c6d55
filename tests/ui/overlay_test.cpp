// The touch overlay: its translation of taps and holds, and its draw.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "core/CommandCode.h"
#include "core/UiMode.h"
#include "mpdclient/MpdRecords.h"
#include "support/UiTestFixture.h"
#include "ui/Overlay.h"
#include "ui/Scroller.h"

using namespace uitest;

namespace {

// Each picture has a colour of its own, so one pixel names the picture drawn. kSkinPlay differs
// from kPlay to show which directory the play picture came from.
const Rgb kPrev{10, 0, 0}, kNext{20, 0, 0}, kRw{30, 0, 0}, kFf{40, 0, 0}, kPlay{50, 0, 0},
    kPause{60, 0, 0}, kStop{70, 0, 0}, kMenu{80, 0, 0}, kSkinPlay{90, 0, 0};

// Sets up a skin with two click areas, (0, 0, 320, 34) and (100, 200, 50, 20), which bring the
// hidden controls back. The play state reaches the overlay through the playlist, so a test changes
// playerState there and draws again.
class OverlayTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        config->setItem("sk_overlay", "custom");
        const char* const areaKeys[] = {"x", "y", "w", "h"};
        const int area1[] = {0, 0, 320, 34};
        const int area2[] = {100, 200, 50, 20};
        // One pass fills the same field of both areas: i = 2 writes sk_overlay_click_1_w as 320
        // and sk_overlay_click_2_w as 50.
        for (int i = 0; i < 4; ++i) {
            config->setItem(std::string("sk_overlay_click_1_") + areaKeys[i], std::to_string(area1[i]));
            config->setItem(std::string("sk_overlay_click_2_") + areaKeys[i], std::to_string(area2[i]));
        }
    }

    // The overlay gets pointers to the configuration and the playlist, so a test that replaces
    // config has to do so before calling this.
    Overlay makeOverlay() { return Overlay(nullptr, screen, config.get(), nullptr, &playlist); }

    // Pictures of 30 by 30, smaller than the buttons: a blit that wrote its
    // rectangle back would shrink the touch areas. No exit picture anywhere;
    // the skin's own play picture wins over the default one.
    void writePictures()
    {
        const struct {
            const char* name;
            Rgb color;
        } pictures[] = {{"prev", kPrev}, {"next", kNext}, {"rw", kRw},     {"ff", kFf},
                        {"play", kPlay}, {"pause", kPause}, {"stop", kStop}, {"menu", kMenu}};
        for (const auto& picture : pictures)
            writePicture(std::string("overlays/default/") + picture.name + ".png", 30, 30, picture.color);
        writePicture("overlays/custom/play.png", 30, 30, kSkinPlay);
    }

    // Scroller is built from null pointers, which is enough here because the tests only set its
    // playerState.
    Scroller playlist{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 12, 4};
};

}  // namespace

// translateTouch is const and takes the shown flag and the mode as arguments, so one overlay
// serves the whole table and no case affects another. A touch it has no use for comes back
// unchanged, while a tap between the shown buttons gives SHOW_CONTROLS.
TEST_F(OverlayTest, TranslatesTapsAndHoldsByPlaceShownFlagAndMode)
{
    const Overlay overlay = makeOverlay();
    // Edges count as outside for buttons and click areas alike. The previous button spans 8 to 56,
    // so 9 and 55 hit while 8 and 56 miss. With the controls hidden, (100, 210) is on the left
    // edge of the second area and (30, 34) on the bottom edge of the first, so both taps pass
    // through.
    struct Case {
        int command, x, y;
        bool shown;
        int mode, want;
    } cases[] = {
        // shown: the tap buttons
        {TOUCH_TAP, 30, 30, true, PlaylistMode, PL_PREV},
        {TOUCH_TAP, 30, 130, true, BrowserMode, LIB_PLAY_PAUSE},
        {TOUCH_TAP, 290, 130, true, PlaylistMode, LIB_STOP},
        {TOUCH_TAP, 290, 30, true, PlaylistMode, PL_NEXT},
        {TOUCH_TAP, 30, 200, true, PLBrowserMode, SHOW_MENU},
        {TOUCH_TAP, 290, 200, true, BookmarksMode, EXIT_AND_KILL},
        // shown: rewind and fast forward answer to holds; a tap hides
        {TOUCH_TAP, 30, 80, true, PlaylistMode, SHOW_CONTROLS},
        {TOUCH_TAP, 290, 80, true, PlaylistMode, SHOW_CONTROLS},
        {TOUCH_HOLD, 30, 80, true, PlaylistMode, PL_REW},
        {TOUCH_HOLD, 290, 80, true, PlaylistMode, PL_FF},
        {TOUCH_HOLD, 30, 30, true, PlaylistMode, TOUCH_HOLD},
        // shown: between the buttons
        {TOUCH_TAP, 160, 120, true, PlaylistMode, SHOW_CONTROLS},
        {TOUCH_HOLD, 160, 120, true, PlaylistMode, TOUCH_HOLD},
        // strict edges of the previous button (8, 8, 48, 48)
        {TOUCH_TAP, 8, 30, true, PlaylistMode, SHOW_CONTROLS},
        {TOUCH_TAP, 30, 8, true, PlaylistMode, SHOW_CONTROLS},
        {TOUCH_TAP, 56, 30, true, PlaylistMode, SHOW_CONTROLS},
        {TOUCH_TAP, 9, 9, true, PlaylistMode, PL_PREV},
        {TOUCH_TAP, 55, 55, true, PlaylistMode, PL_PREV},
        // hidden: only taps inside the click areas
        {TOUCH_TAP, 30, 20, false, PlaylistMode, SHOW_CONTROLS},
        {TOUCH_TAP, 120, 210, false, BrowserMode, SHOW_CONTROLS},
        {TOUCH_TAP, 100, 210, false, PlaylistMode, TOUCH_TAP},
        {TOUCH_TAP, 30, 34, false, PlaylistMode, TOUCH_TAP},
        {TOUCH_TAP, 30, 130, false, PlaylistMode, TOUCH_TAP},
        {TOUCH_HOLD, 290, 80, false, PlaylistMode, TOUCH_HOLD},
        // the full-screen player and the menu keep every command
        {TOUCH_TAP, 30, 30, true, FullPlayingMode, TOUCH_TAP},
        {TOUCH_HOLD, 290, 80, true, MenuMode, TOUCH_HOLD},
        {TOUCH_TAP, 30, 20, false, FullPlayingMode, TOUCH_TAP},
        {TOUCH_TAP, 30, 20, false, MenuMode, TOUCH_TAP},
        // other commands pass
        {UP, 30, 30, true, PlaylistMode, UP},
        {NO_COMMAND, 30, 30, true, PlaylistMode, NO_COMMAND},
        {-1, 30, 20, false, PlaylistMode, -1},
    };
    for (const Case& c : cases) {
        const int xy[2] = {c.x, c.y};
        EXPECT_EQ(c.want, overlay.translateTouch(c.command, xy, c.shown, c.mode))
            << "command " << c.command << " at " << c.x << "," << c.y << (c.shown ? " shown" : " hidden")
            << " mode " << c.mode;
    }
}

TEST_F(OverlayTest, MissingClickAreaKeysLeaveNoAreaToShowIt)
{
    // A new configuration without the click area items from SetUp, put in place before the overlay
    // is made.
    config.reset(new Config("settings.conf"));
    const Overlay overlay = makeOverlay();
    // This point shows the controls when the areas are configured, so here it proves that they are
    // gone. The corner point would catch a small area left at the origin.
    const int top[2] = {30, 20};
    const int corner[2] = {1, 1};
    EXPECT_EQ(TOUCH_TAP, overlay.translateTouch(TOUCH_TAP, top, false, PlaylistMode));
    EXPECT_EQ(TOUCH_TAP, overlay.translateTouch(TOUCH_TAP, corner, false, PlaylistMode));
}

// The play button shows what a tap would do: the pause picture while playing, the play picture
// while paused or stopped.
TEST_F(OverlayTest, DrawsTheButtonsOnlyWhenForcedWithThePictureOfThePlayState)
{
    writePictures();
    Overlay overlay = makeOverlay();
    playlist.playerState = PlayStatePlay;

    testing::internal::CaptureStdout();
    // An unforced draw loads the pictures but neither prints nor paints.
    overlay.draw(false);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(overlay.imagesLoaded);
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, 0, 320, 240), kBlack));

    struct Case {
        int state;
        Rgb playButton;
    } cases[] = {{PlayStatePlay, kPause}, {PlayStatePause, kSkinPlay}, {PlayStateStop, kSkinPlay}};
    for (const Case& c : cases) {
        // Without clearing, a button left from the previous state could satisfy the check.
        clearScreen();
        playlist.playerState = c.state;
        testing::internal::CaptureStdout();
        overlay.draw(true);
        // The whole output is compared, so any change to the printed text, even a line break,
        // fails here.
        EXPECT_EQ("should be after \nps " + std::to_string(c.state) + "\n", testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.playButton, pixelAt(screen, 20, 120)) << "state " << c.state;
    }
    // The screen still holds the last forced draw, for the stopped state. Each probe lies within
    // the 30 by 30 picture at its button's top left corner.
    EXPECT_EQ(kPrev, pixelAt(screen, 9, 9));
    EXPECT_EQ(kRw, pixelAt(screen, 20, 70));
    EXPECT_EQ(kNext, pixelAt(screen, 270, 10));
    EXPECT_EQ(kFf, pixelAt(screen, 270, 70));
    EXPECT_EQ(kStop, pixelAt(screen, 270, 120));
    EXPECT_EQ(kMenu, pixelAt(screen, 20, 190));
    // A missing picture leaves its button's place unpainted without stopping the other buttons
    // from being drawn.
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(264, 184, 48, 48), kBlack));  // no exit picture
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(60, 0, 200, 240), kBlack));   // no background

    // The whole 48 by 48 buttons still take taps after the smaller pictures.
    const int farCorner[2] = {55, 55};
    // (55, 55) is outside the picture, which ends at 38, but inside the button, which ends at 56.
    // SDL_BlitSurface writes the clipped size into the rectangle it is given, so drawing has to
    // pass a copy.
    EXPECT_EQ(PL_PREV, overlay.translateTouch(TOUCH_TAP, farCorner, true, PlaylistMode));
    EXPECT_EQ(48, overlay.prevRect.w);
    EXPECT_EQ(48, overlay.playRect.h);
}
