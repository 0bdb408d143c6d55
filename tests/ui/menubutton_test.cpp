// The menu button: its placement in a grid cell, its touch area and input,
// the caption, copies, and the set-up from skin keys.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/CommandCode.h"
#include "support/ButtonTestFixture.h"
#include "ui/MenuButton.h"

using namespace uitest;

namespace {

// Two colours apart from the background, so one pixel shows whether the icon, the highlight or
// neither was drawn there.
const Rgb kHighlight {0, 0, 200};
const Rgb kIcon {0, 200, 0};

// The cell (20, 30, 60, 80) with a 56 by 56 highlight and a 40 by 40 icon.
class MenuButtonTest : public ButtonTest {
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        config->setItem("sk_overlay", "ov");
        config->setItem("sk_seek_textColor", "255,255,255");
        skinPicture("bg_menuItem.png", 56, 56, kHighlight);
        writePicture("overlays/ov/menu_lib.png", 40, 40, kIcon);
        font = TTF_OpenFont(kFontPath, 10);
        // A fatal failure in SetUp keeps the test body from running with a null font.
        ASSERT_NE(nullptr, font);
    }

    void TearDown() override
    {
        // Buttons that use the font are locals of the test bodies, so they are gone by the time it
        // is closed.
        TTF_CloseFont(font);
        ButtonTest::TearDown();
    }

    // The command sits between the position and the size in init. The button is returned by value,
    // so its caption has to survive the object that made it if a copy is taken.
    MenuButton cellButton(const std::string& label, int command = SHOW_LIBRARY)
    {
        MenuButton button(label, "lib", font);
        button.init(config.get(), 20, 30, command, 60, 80);
        return button;
    }

    // Columns of the cell where some pixel of rows y0 .. y1 is not the background.
    static std::pair<int, int> inkColumns(int y0, int y1)
    {
        // Both stay -1 when no column has ink. Row y1 itself is not looked at, as the height is y1
        // - y0.
        int first = -1;
        int last = -1;
        for (int x = 20; x < 80; ++x)
            if (anyPixelOtherThan(screen, rect(x, y0, 1, y1 - y0), kBackground)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    TTF_Font* font = nullptr;
};

} // namespace

// Centring in a cell 60 wide at x 20: the highlight starts at 20 + (60 - 56) / 2 = 22, the icon at
// 20 + (60 - 40) / 2 = 30, and the caption's middle is 50.
TEST_F(MenuButtonTest, IconAndHighlightAreCentredInTheCellAndTheCaptionUnderTheIcon)
{
    MenuButton button = cellButton("Library");
    EXPECT_EQ(22, button.highlightRect.x);
    EXPECT_EQ(56, button.highlightRect.w);
    EXPECT_EQ(30, button.destRect.x) << "icon 10 pixels right of the cell";
    EXPECT_EQ(SHOW_LIBRARY, button.command);

    button.draw(screen, bg, true);
    EXPECT_EQ(kIcon, at(30, 30));
    // This point lies inside the highlight, which starts at x 22, but left of the icon at 30, so
    // only the highlight could colour it.
    EXPECT_EQ(kBackground, at(23, 31)) << "no highlight while not selected";
    const auto [first, last] = inkColumns(78, 95);
    EXPECT_NEAR(50, (first + last) / 2, 1) << "the caption centred under the icon";
    EXPECT_EQ(78, button.destRect.y + MenuButton::kCaptionTop);

    button.selected = true;
    button.draw(screen, bg, true);
    EXPECT_EQ(kHighlight, at(23, 31));
    EXPECT_EQ(kIcon, at(35, 35));
}

// The cell ends at 80 and 110, and its borders are left out: (79, 109) hits, x 20 and y 30 miss. A
// hit returns the button's command, a miss the TOUCH_TAP itself.
TEST_F(MenuButtonTest, TheTouchAreaIsTheWholeCell)
{
    struct Case {
        int x, y, result;
    } cases[] = {
        {21, 50, SHOW_LIBRARY}, // left of the icon, inside the cell
        {79, 109, SHOW_LIBRARY}, {20, 50, TOUCH_TAP}, // on the border
        {50, 30, TOUCH_TAP},
        {85, 50, TOUCH_TAP}, // in the next cell, where the shifted icon rectangle reaches
    };
    for (const Case& c : cases) {
        // A new button for each case, because a hit leaves selected set.
        MenuButton button = cellButton("");
        int xy[2] = {c.x, c.y};
        EXPECT_EQ(c.result, button.processCommand(TOUCH_TAP, xy)) << c.x << "," << c.y;
        EXPECT_EQ(c.result != TOUCH_TAP, button.selected) << c.x << "," << c.y;
    }
}

// A hold triggers only buttons carrying PL_FF or PL_REW. Others pass it on and stay unselected.
TEST_F(MenuButtonTest, HoldsOnlyForWindingAndSelectAfterATap)
{
    int inside[2] = {50, 50};
    MenuButton ff = cellButton("", PL_FF);
    MenuButton rew = cellButton("", PL_REW);
    MenuButton lib = cellButton("");
    EXPECT_EQ(PL_FF, ff.processCommand(TOUCH_HOLD, inside));
    EXPECT_EQ(PL_REW, rew.processCommand(TOUCH_HOLD, inside));
    EXPECT_EQ(TOUCH_HOLD, lib.processCommand(TOUCH_HOLD, inside));
    EXPECT_FALSE(lib.selected);

    // Not selected yet, so MENU_SELECT comes back as it went in. The tap that follows selects the
    // button, and from then on MENU_SELECT gives its command.
    EXPECT_EQ(MENU_SELECT, lib.processCommand(MENU_SELECT, inside));
    EXPECT_EQ(SHOW_LIBRARY, lib.processCommand(TOUCH_TAP, inside));
    EXPECT_EQ(SHOW_LIBRARY, lib.processCommand(MENU_SELECT, inside));
    EXPECT_EQ(SHOW_LIBRARY, lib.processCommand(MENU_SELECT, inside)) << "until the owner clears it";
    for (int other : {0, -1, int(UP), int(LIB_SELECT)})
        EXPECT_EQ(other, lib.processCommand(other, inside));
}

TEST_F(MenuButtonTest, NoCaptionForAnEmptyLabelOrWithoutAFont)
{
    MenuButton empty = cellButton("");
    EXPECT_FALSE(empty.hasLabel);
    empty.draw(screen, bg, true);
    // The area below the icon down to the end of the cell, 71 + 39 = 110, where a caption would
    // appear.
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(20, 71, 60, 39), kBackground));

    MenuButton fontless("Library", "lib", nullptr);
    fontless.init(config.get(), 20, 30, SHOW_LIBRARY, 60, 80);
    EXPECT_EQ(nullptr, fontless.labelImage);
    fontless.draw(screen, bg, true);
    EXPECT_EQ(kIcon, at(30, 30));
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(20, 71, 60, 39), kBackground));
}

TEST_F(MenuButtonTest, WithoutAHighlightPictureTheIconGivesTheSize)
{
    // Removed before the button is made, because SetUp has already written this picture and init
    // looks for it.
    std::filesystem::remove("skins/test/bg_menuItem.png");
    MenuButton button = cellButton("");
    EXPECT_FALSE(button.hasBack);
    EXPECT_EQ(30, button.destRect.x);
    EXPECT_EQ(40, button.destRect.w);
    EXPECT_EQ(40, button.destRect.h);
}

// A copy holds the same labelImage pointer, so the picture may be freed only with its last user.
// The growing vector destroys copies on the way, and the end of the block destroys the rest.
TEST_F(MenuButtonTest, CopiesShareTheCaptionAndOutliveEachOther)
{
    MenuButton original = cellButton("Library");
    {
        std::vector<MenuButton> page;
        for (int i = 0; i < 5; ++i)
            page.push_back(original); // the vector grows and copies again
        EXPECT_EQ(original.labelImage, page.back().labelImage);
        page.back().draw(screen, bg, true);
    }
    // Removes the caption drawn by the copy, so the pixels found next come from the original.
    clearScreen();
    original.draw(screen, bg, true);
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(20, 78, 60, 15), kBackground)) << "the caption is still there";
}

// Here the place comes from the sk_ff rectangle and nothing is centred: the icon covers 100 to 131
// and the back picture 100 to 147. So (101, 101) shows the icon and (140, 140) the back picture.
TEST_F(MenuButtonTest, FromSkinKeysASelectedButtonShowsItsBackPictureWhereItStands)
{
    writePicture("overlays/ov/ff_back.png", 48, 48, kHighlight);
    writePicture("overlays/ov/ff.png", 32, 32, kIcon);
    skinRect("sk_ff", 100, 100, 48, 48);
    MenuButton ff("", "ff", font);
    ff.initFromSkin(config.get(), PL_FF);
    EXPECT_EQ(PL_FF, ff.command);
    EXPECT_EQ(255, ff.textColor.r);
    int xy[2] = {101, 101};
    // The tap also selects the button, which is what makes the next draw show the back picture.
    EXPECT_EQ(PL_FF, ff.processCommand(TOUCH_TAP, xy));
    ff.draw(screen, bg, true);
    EXPECT_EQ(kIcon, at(101, 101));
    EXPECT_EQ(kHighlight, at(140, 140));
}
