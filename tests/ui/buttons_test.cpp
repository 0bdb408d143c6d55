// The button base, the volume bar and the random and repeat indicators.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/VolumeScale.h"
#include "support/ButtonTestFixture.h"
#include "ui/Button.h"
#include "ui/SurfaceDraw.h"
#include "ui/RndButton.h"
#include "ui/RndRptButton.h"
#include "ui/RptButton.h"
#include "ui/VolButton.h"

using namespace uitest;

namespace {

const Rgb kBack {0, 0, 200};
const Rgb kFore {0, 200, 0};
const Rgb kThird {200, 0, 0};

using ButtonBase = ButtonTest;

// Compares member by member, as SDL_Rect has no operator==.
bool sameRect(const SDL_Rect& r, int x, int y, int w, int h)
{
    return r.x == x && r.y == y && r.w == w && r.h == h;
}

} // namespace

// The position comes from the skin's rectangle, but the size of destRect and srcRect comes from
// the back picture, else from the fore picture, else from the rectangle itself. With both pictures
// loaded the result is 30x8, although the fore one is 12x6. clipRect keeps the configured size in
// each case.
TEST_F(ButtonBase, RectanglesFollowThePicturesThatLoaded)
{
    struct Case {
        bool back, fore;
        int w, h; // of destRect and srcRect
    } cases[] = {{true, true, 30, 8}, {false, true, 12, 6}, {false, false, 50, 20}};
    for (const Case& c : cases) {
        // Pictures left from the previous case would still load and hide the fallback that this
        // one tests.
        std::filesystem::remove_all("skins");
        if (c.back)
            skinPicture("knob_back.png", 30, 8, kBack);
        if (c.fore)
            skinPicture("knob.png", 12, 6, kFore);
        skinRect("sk_knob", 5, 7, 50, 20);
        Button button("knob", "skin");
        button.init(config.get());
        EXPECT_TRUE(sameRect(button.clipRect, 5, 7, 50, 20));
        EXPECT_TRUE(sameRect(button.destRect, 5, 7, c.w, c.h)) << c.back << c.fore;
        EXPECT_TRUE(sameRect(button.srcRect, 0, 0, c.w, c.h)) << c.back << c.fore;
        EXPECT_EQ(c.back, button.hasBack);
        EXPECT_EQ(c.fore, button.hasFore);
    }
}

// The constructor's second argument picks the picture folder: an "overlay" button looks in the
// directory named by sk_overlay, while its rectangle still comes from sk_play. "seek_big" has no
// rectangle keys of its own and uses those of sk_seek.
TEST_F(ButtonBase, OverlayButtonsAndTheBigSeekBarFindTheirOwnKeysAndPictures)
{
    config->setItem("sk_overlay", "ov");
    writePicture("overlays/ov/play.png", 9, 9, kFore);
    skinRect("sk_play", 1, 2, 20, 20);
    Button play("play", "overlay");
    play.init(config.get());
    EXPECT_TRUE(play.hasFore);
    EXPECT_TRUE(sameRect(play.destRect, 1, 2, 9, 9));

    skinRect("sk_seek", 3, 4, 40, 5);
    Button big("seek_big", "skin");
    big.init(config.get());
    EXPECT_TRUE(sameRect(big.clipRect, 3, 4, 40, 5));
}

TEST_F(ButtonBase, DrawRestoresTheAreaThenBackThenTheSourcePartOfFore)
{
    skinPicture("knob_back.png", 40, 10, kBack);
    skinPicture("knob.png", 40, 10, kFore);
    skinRect("sk_knob", 10, 10, 60, 20);
    Button button("knob", "skin");
    button.init(config.get());
    // Narrows the fore picture to its left 15 pixels, so it covers x from 10 to 24 and the back
    // picture shows from 25 to 49.
    button.srcRect.w = 15;
    // White differs from the background and from both pictures, so a restored pixel can be told
    // from an untouched one. The area spans x from 10 to 69, which puts 55 inside it and 71
    // outside.
    fillArea(screen, rect(0, 0, 320, 240), SDL_Color {255, 255, 255, 0});

    button.draw(screen, bg, false);
    EXPECT_EQ(kFore, at(10, 10));
    EXPECT_EQ(kFore, at(24, 19));
    EXPECT_EQ(kBack, at(25, 10));
    EXPECT_EQ(kBackground, at(55, 25)) << "inside the area, outside the pictures";
    EXPECT_EQ(Rgb({255, 255, 255}), at(71, 10)) << "outside the area";
    EXPECT_FALSE(button.dirty);

    // The first draw cleared the dirty flag. Wiping the screen behind the button's back shows
    // whether the next draw paints at all.
    clearScreen();
    button.draw(screen, bg, false);
    EXPECT_EQ(kBlack, at(10, 10)) << "clean: nothing drawn";
    button.draw(screen, bg, true);
    EXPECT_EQ(kFore, at(10, 10)) << "forced";
}

TEST_F(ButtonBase, WithoutSkinKeysNothingShowsButDrawingWorks)
{
    Button button("none", "skin");
    // The store has no sk_none keys, and the missing numbers count as 0, which gives an empty
    // rectangle.
    button.init(config.get());
    EXPECT_TRUE(sameRect(button.destRect, 0, 0, 0, 0));
    button.draw(screen, bg, true);
    clearScreen();
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, 0, 320, 240), kBlack));
}

namespace {

class VolBar : public ButtonTest {
protected:
    // May be called more than once in a test: the scale is emptied before it is filled again, and
    // a new button starts without the fill of the last one. The pictures are as wide as the bar,
    // so fill widths can be worked out from `width`.
    void makeBar(const std::string& softwareVolume, int width = 40)
    {
        skinPicture("vol_back.png", width, 10, kBack);
        skinPicture("vol.png", width, 10, kFore);
        skinRect("sk_vol", 0, 0, width, 10);
        scale.clear();
        initVolumeScale(scale, softwareVolume);
        vol.reset(new VolButton());
        vol->init(config.get(), scale);
    }

    VolumeScale scale;
    std::unique_ptr<VolButton> vol;
};

} // namespace

// With "on" each step covers five percent, rounded up: 5 is still step 1, 6 is step 2 and 96 is
// already step 20. With "off" the steps are uneven and run ahead of that: 13 gives step 4 instead
// of 3, and 95 gives 20 instead of 19. In both only 0 percent is expected at step 0, so any sound
// shows on the bar.
TEST_F(VolBar, StepTableForBothScales)
{
    struct Case {
        const char* softwareVolume;
        std::vector<std::pair<int, int>> percentToStep;
    } cases[] = {
        {"on", {{0, 0}, {1, 1}, {5, 1}, {6, 2}, {50, 10}, {96, 20}, {100, 20}}},
        {"off", {{0, 0}, {4, 1}, {13, 4}, {21, 6}, {71, 16}, {95, 20}, {100, 20}}},
    };
    for (const Case& c : cases) {
        makeBar(c.softwareVolume);
        for (auto [percent, step] : c.percentToStep)
            EXPECT_EQ(step, vol->stepForPercent[percent]) << c.softwareVolume << " " << percent << "%";
    }
}

TEST_F(VolBar, FillIsStepTwentiethsOfTheFullBarAndFollowsOnlyVolumeChanges)
{
    // An odd width makes the rounding visible: 50 percent is step 10, and 101 * 10 / 20 is 50.5,
    // cut to 50.
    makeBar("on", 101);
    EXPECT_EQ(101, vol->srcRect.w) << "whole fore picture before the first status";
    const MpdStatus half = statusOf(50);
    vol->updateStatus(VolumeChanged, &half, 0, nullptr);
    EXPECT_EQ(50, vol->srcRect.w) << "1010 / 20 rounded toward zero";
    EXPECT_TRUE(vol->dirty);

    // Nothing has drawn the bar, so the flag is cleared by hand. A volume of 10 would give a width
    // of 10; keeping 50 proves that the status is ignored without the volume flag.
    vol->dirty = false;
    const MpdStatus quiet = statusOf(10);
    vol->updateStatus(SongChanged | ElapsedChanged, &quiet, 0, nullptr);
    EXPECT_EQ(50, vol->srcRect.w);
    EXPECT_FALSE(vol->dirty);
}

// The first pair is what was polled, the second the program's own status. The flags of both pairs
// decide whether the bar updates, but the value comes from the own status when there is one. In
// the second call only the polled flags name the volume, yet the width follows the own 75, not the
// polled 100.
TEST_F(VolBar, OwnStatusWinsAndBothPairsFlagsCount)
{
    makeBar("on", 100);
    const MpdStatus polled = statusOf(100);
    const MpdStatus own = statusOf(25);
    vol->updateStatus(VolumeChanged, &polled, VolumeChanged, &own);
    EXPECT_EQ(25, vol->srcRect.w) << "main's own setvol in this frame";

    const MpdStatus ownAfterPlay = statusOf(75);
    vol->updateStatus(VolumeChanged, &polled, StateChanged, &ownAfterPlay);
    EXPECT_EQ(75, vol->srcRect.w) << "a polled volume change is not lost; the own status is newer";
}

TEST_F(VolBar, VolumeOutsideThePercentRangeLeavesTheBar)
{
    makeBar("on", 100);
    const MpdStatus half = statusOf(50);
    vol->updateStatus(VolumeChanged, &half, 0, nullptr);
    // The volume is used to look up stepForPercent, so values outside 0 to 100 must be turned away
    // before the lookup. The fill set by the 50 above has to survive each of them.
    for (int volume : {-1, 101, 1000}) {
        const MpdStatus odd = statusOf(volume);
        vol->updateStatus(VolumeChanged, &odd, 0, nullptr);
        EXPECT_EQ(50, vol->srcRect.w) << volume;
    }
    // The point lies inside the bar, so the unchanged command shows that the volume bar does not
    // react to taps.
    int xy[2] = {5, 5};
    EXPECT_EQ(TOUCH_TAP, vol->processCommand(TOUCH_TAP, xy));
}

namespace {

class Indicators : public ButtonTest {
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        for (const char* name : {"rnd", "rpt"}) {
            skinPicture(std::string(name) + "_back.png", 14, 18, kBack);
            skinPicture(std::string(name) + ".png", 14, 18, kFore);
        }
        skinRect("sk_rnd", 100, 100, 14, 18);
        skinRect("sk_rpt", 120, 100, 14, 18);
        // Random is the fore picture, narrower than the back one (repeat), so
        // both show when they are drawn one over the other.
        skinPicture("rndrpt_back.png", 28, 18, kBack);
        skinPicture("rndrpt.png", 14, 18, kFore);
        // This colour appears in no other picture, so a single pixel of it would show that the
        // third picture was drawn.
        skinPicture("third.png", 4, 4, kThird);
        config->setItem("sk_rndrpt_foreImage2", "third.png");
        skinRect("sk_rndrpt", 200, 100, 28, 18);
    }
};

} // namespace

TEST_F(Indicators, OnShowsForeOffShowsBackAndOnlyTheirOwnFlagCounts)
{
    RndButton rnd;
    RptButton rpt;
    rnd.init(config.get());
    rpt.init(config.get());
    rnd.draw(screen, bg, false);
    rpt.draw(screen, bg, false);
    EXPECT_EQ(kFore, at(105, 105)) << "on before the first status";
    EXPECT_EQ(kFore, at(125, 105));

    const MpdStatus off = statusOf(50, 0, 0);
    rnd.updateStatus(VolumeChanged, &off, 0, nullptr);
    rpt.updateStatus(VolumeChanged, &off, 0, nullptr);
    EXPECT_FALSE(rnd.dirty) << "a volume change alone";
    EXPECT_FALSE(rpt.dirty);

    // Both values in this status are 0, but only random is flagged. Repeat must therefore stay on
    // until its own flag comes, here through the second pair with no first status at all.
    rnd.updateStatus(RandomChanged, &off, 0, nullptr);
    rpt.updateStatus(RandomChanged, &off, 0, nullptr);
    EXPECT_FALSE(rnd.on);
    EXPECT_TRUE(rpt.on) << "random's flag leaves repeat";
    rpt.updateStatus(0, nullptr, RepeatChanged, &off);
    EXPECT_FALSE(rpt.on) << "main's own toggle";
    rnd.draw(screen, bg, false);
    rpt.draw(screen, bg, false);
    EXPECT_EQ(kBack, at(105, 105));
    EXPECT_EQ(kBack, at(125, 105));
}

// The left probe at x = 205 lies under both pictures, the right one at 222 only under the 28 pixel
// back picture, as the fore one ends at 213. With both modes on, fore therefore covers back on the
// left and back shows on the right.
TEST_F(Indicators, CombinedButtonDrawsByMode)
{
    struct Case {
        int random, repeat;
        Rgb left, right;
    } cases[] = {{0, 0, kBackground, kBackground}, {0, 1, kBack, kBack}, {1, 1, kFore, kBack},
        {1, 0, kFore, kBackground}};
    RndRptButton both;
    both.init(config.get());
    EXPECT_TRUE(both.enabled);
    for (const Case& c : cases) {
        const MpdStatus status = statusOf(0, c.random, c.repeat);
        // Only random is flagged, yet the second case changes repeat alone and must show: the
        // button reads both values from the status. The draw is not forced, so the update itself
        // has to mark the button dirty.
        both.updateStatus(RandomChanged, &status, 0, nullptr);
        both.draw(screen, bg, false);
        EXPECT_EQ(c.left, at(205, 105)) << c.random << c.repeat;
        EXPECT_EQ(c.right, at(222, 105)) << c.random << c.repeat;
        EXPECT_NE(kThird, at(201, 101)) << "the third picture is never drawn";
    }
}

// The third picture is never drawn but still has to load: without it the button is disabled
// although its other two pictures are there. A forced draw then only puts the background back over
// its area.
TEST_F(Indicators, CombinedButtonWithoutItsThirdPictureShowsOnlyTheBackground)
{
    config->setItem("sk_rndrpt_foreImage2", "missing.png");
    RndRptButton both;
    both.init(config.get());
    EXPECT_TRUE(both.hasBack && both.hasFore);
    EXPECT_FALSE(both.enabled);
    const MpdStatus status = statusOf(0, 1, 1);
    both.updateStatus(RepeatChanged, &status, 0, nullptr);
    both.draw(screen, bg, true);
    EXPECT_FALSE(anyPixelOtherThan(screen, both.clipRect, kBackground));
}

// Each button replaces only a tap within its own rectangle and hands on everything else unchanged,
// so the buttons can be asked one after another. The edge itself does not count: random starts at
// x = 100 and y = 100, and a tap on either line passes through, while 105, 105 hits.
TEST_F(Indicators, TapsStrictlyInsideBecomeTheToggleCommands)
{
    RndButton rnd;
    RptButton rpt;
    RndRptButton both;
    rnd.init(config.get());
    rpt.init(config.get());
    both.init(config.get());
    struct Case {
        int command, x, y, rnd, rpt, both;
    } cases[] = {
        {TOUCH_TAP, 105, 105, PL_RND, TOUCH_TAP, TOUCH_TAP},
        {TOUCH_TAP, 125, 105, TOUCH_TAP, PL_RPT, TOUCH_TAP},
        {TOUCH_TAP, 210, 110, TOUCH_TAP, TOUCH_TAP, PL_TOGGLE_RND_RPT},
        {TOUCH_TAP, 100, 105, TOUCH_TAP, TOUCH_TAP, TOUCH_TAP}, // left edge
        {TOUCH_TAP, 105, 100, TOUCH_TAP, TOUCH_TAP, TOUCH_TAP}, // top edge
        {TOUCH_HOLD, 105, 105, TOUCH_HOLD, TOUCH_HOLD, TOUCH_HOLD},
        {NO_COMMAND, 105, 105, NO_COMMAND, NO_COMMAND, NO_COMMAND},
        {UP, 210, 110, UP, UP, UP},
    };
    for (const Case& c : cases) {
        int xy[2] = {c.x, c.y};
        EXPECT_EQ(c.rnd, rnd.processCommand(c.command, xy)) << c.command << " at " << c.x << "," << c.y;
        EXPECT_EQ(c.rpt, rpt.processCommand(c.command, xy)) << c.command << " at " << c.x << "," << c.y;
        EXPECT_EQ(c.both, both.processCommand(c.command, xy)) << c.command << " at " << c.x << "," << c.y;
    }
}
