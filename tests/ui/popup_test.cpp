/*
 * Checks a Popup from its row height and geometry through input to the pixels it draws. A popup is
 * made from the configuration, then filled with commands and items, then placed with setRect,
 * which works out the visible rows and the table that turns a tap's height into a row. Taps and
 * movement change the cursor, and the selected type, text and action are read from the row it
 * points to. Expected positions are computed from the font's line skip, not fixed, because the row
 * height depends on the installed SDL_ttf and the font.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/UiTestFixture.h"
#include "core/CommandCode.h"
#include "ui/Popup.h"

using namespace uitest;

namespace {

// The first two repeat the back and border colours set in SetUp and have to change with them.
const Rgb kBack{24, 24, 32};
const Rgb kBorder{200, 200, 200};
const Rgb kCursorBand{200, 0, 0};

// Measures the font independently of the popup, so the expected row height does not come from the
// code being tested.
int lineSkipAt(int points)
{
    TTF_Font* font = TTF_OpenFont(kFontPath, points);
    const int skip = TTF_FontLineSkip(font);
    TTF_CloseFont(font);
    return skip;
}

class PopupTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        writePicture("skins/test/bg_curItem.png", 320, 20, kCursorBand);
        config->setItem("sk_font_popup", kFontPath);
        config->setItem("sk_font_popup_size", "10");
        config->setItem("sk_font_popup_extra_spacing", "1.0");
        config->setItem("sk_popup_backColor", "24,24,32");
        config->setItem("sk_popup_borderColor", "200,200,200");
        config->setItem("sk_popup_itemColor", "220,220,220");
        config->setItem("sk_popup_curItemColor", "255,255,0");
    }

    std::unique_ptr<Popup> makePopup()
    {
        // The popup keeps the address of mainRect and setRect writes through it, so the rectangle
        // has to outlive the popup. The 15 is the row height used when the popup's own font can't
        // be opened.
        std::unique_ptr<Popup> popup(new Popup(nullptr, screen, config.get(), &mainRect, 15, 4, nullptr, nullptr));
        return popup;
    }

    // Three rows in a popup of 140 by 100 at (90, 70).
    std::unique_ptr<Popup> filledPopup()
    {
        auto popup = makePopup();
        // Entry i belongs to row i: only row 1 is a CommandItem, and its action is 26.
        popup->commands = {{0, 0}, {26, 0}, {0, 0}};
        popup->setItems({{"   Back", PlainItem}, {"   Main menu", CommandItem}, {" ", PlainItem}}, MenuPopup);
        popup->setRect(rect(90, 70, 140, 100));
        popup->setTitle("   Actions");
        return popup;
    }

    SDL_Rect mainRect = rect(85, 70, 150, 100);  // what main passes: its own rectangle
};

}  // namespace

TEST_F(PopupTest, RowHeightComesFromItsFontAndSpacing)
{
    const int lineSkip = lineSkipAt(10);
    struct Case {
        const char* spacing;
        int want;
    } cases[] = {{"1.0", lineSkip}, {"1.5", int(float(lineSkip) * 1.5f)}, {"", lineSkip}, {"0", lineSkip},
                 {"-2", lineSkip}};
    for (const Case& c : cases) {
        if (*c.spacing)
            config->setItem("sk_font_popup_extra_spacing", c.spacing);
        else
            config.reset(new Config("settings.conf"));  // spacing absent
        // The new configuration drops the font items along with the spacing, so they are put back
        // below.
        if (!*c.spacing) {
            config->setItem("sk_font_popup", kFontPath);
            config->setItem("sk_font_popup_size", "10");
        }
        auto popup = makePopup();
        EXPECT_EQ(c.want, popup->rowHeight()) << "spacing '" << c.spacing << "'";
        popup->setRect(rect(90, 70, 140, 100));  // must not divide by zero
        EXPECT_GT(popup->numRows, 0);
    }
}

TEST_F(PopupTest, WithoutItsFontThePopupKeepsTheMainRowHeightAndDrawsNoText)
{
    config->setItem("sk_font_popup", "fonts/missing.ttf");
    testing::internal::CaptureStdout();
    auto popup = filledPopup();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("fonts/missing.ttf")) << printed;
    // The row height handed to the constructor stays in force, so setRect still has a usable
    // divisor.
    EXPECT_EQ(15, popup->rowHeight());
    popup->draw();
    EXPECT_EQ(kBack, pixelAt(screen, 100, 76));  // only the back colour where the title would be
}

// For (90, 70, 140, 100) the text starts 5 below the top, at 75, and the border lies one pixel
// outside on each side, which adds 2 to the width and height.
TEST_F(PopupTest, SetRectPlacesEverything)
{
    auto popup = filledPopup();
    const int skip = popup->rowHeight();
    EXPECT_EQ(90, mainRect.x);  // the caller's rectangle is overwritten
    EXPECT_EQ(140, mainRect.w);
    EXPECT_EQ(90, popup->textPos.x);
    EXPECT_EQ(75, popup->textPos.y);
    EXPECT_EQ(75, popup->rowRect.y);
    EXPECT_EQ(75, popup->topY);
    EXPECT_EQ(89, popup->borderRect.x);
    EXPECT_EQ(69, popup->borderRect.y);
    EXPECT_EQ(142, popup->borderRect.w);
    EXPECT_EQ(102, popup->borderRect.h);
    // Two rows of height go to the title. A skip of 12 leaves 76 pixels, which hold 6 whole rows.
    EXPECT_EQ((100 - 2 * skip) / skip, popup->numRows);
    // The table is indexed by the screen's y, not by an offset in the popup: 70 + 100 - 5 = 165
    // entries.
    ASSERT_EQ(165u, popup->rowLookup.size());  // ends 5 pixels above the bottom
    const int firstRowY = 75 + 2 * skip;
    // The boundary pixel belongs to the upper row. With a skip of 12 the first row starts at 99,
    // so 111 still gives row 0 and 112 gives row 1.
    EXPECT_EQ(0, popup->rowLookup[firstRowY + skip]);
    EXPECT_EQ(1, popup->rowLookup[firstRowY + skip + 1]);

    popup->setRect(rect(10, 10, 100, 60));  // a second filling rebuilds the table
    EXPECT_EQ(65u, popup->rowLookup.size());
}

// The area is open to the left but ends 40 pixels before the right edge, at 90 + 140 - 40 = 190.
// Vertically it lies strictly between 70 and 165. A tap below the last item is clamped to it, and
// one outside the area returns 0. The third case needs 75 + 7 * skip to stay below 165, so a
// larger font would move it out of the area.
TEST_F(PopupTest, TapsChooseRowsInsideTheRowArea)
{
    auto popup = filledPopup();
    const int skip = popup->rowHeight();
    const int firstRowY = 75 + 2 * skip;
    struct Case {
        int x, y, wantResult, wantCursor;
    } cases[] = {
        {100, firstRowY + 2, MENU_SELECT, 0},
        {100, firstRowY + skip + 3, MENU_SELECT, 1},
        {100, firstRowY + 5 * skip, MENU_SELECT, 2},  // an empty row below the list: the last item
        {100, 72, MENU_SELECT, 0},                     // the title area: the first visible row
        {10, firstRowY + skip + 3, MENU_SELECT, 1},    // left of the popup, at a row's height
        {190, firstRowY + 2, 0, -1},                   // the 40-pixel strip at the right edge
        {300, firstRowY + 2, 0, -1},                   // right of the popup
        {100, 165, 0, -1},                             // the bottom 5 pixels
        {100, 70, 0, -1},                              // the top edge itself
        {100, 230, 0, -1},                             // below
    };
    for (const Case& c : cases) {
        // Starting from 1 makes an unchanged cursor visible. In the table, -1 stands for that.
        popup->cursor = 1;
        int xy[2] = {c.x, c.y};
        EXPECT_EQ(c.wantResult, popup->processCommand(TOUCH_TAP, xy)) << c.x << "," << c.y;
        EXPECT_EQ(c.wantCursor == -1 ? 1 : c.wantCursor, popup->cursor) << c.x << "," << c.y;
    }
}

// Movement wraps over the three rows, 0 to 2 and back to 0, and is used up. Other commands return
// unchanged, MENU_SELECT among them, so the owner does the selecting.
TEST_F(PopupTest, KeysMoveTheCursorAndPassTheRestOn)
{
    auto popup = filledPopup();
    int xy[2] = {0, 0};
    EXPECT_EQ(0, popup->processCommand(UP, xy));
    EXPECT_EQ(2, popup->cursor);
    EXPECT_EQ(0, popup->processCommand(DOWN, xy));
    EXPECT_EQ(0, popup->cursor);
    EXPECT_EQ(0, popup->processCommand(DOWN, xy));
    EXPECT_EQ(1, popup->cursor);
    for (int command : {int(LEFT), int(RIGHT), int(MENU_CANCEL), int(TOUCH_DRAG_UP), int(MENU_SELECT), int(VOL_UP), -1})
        EXPECT_EQ(command, popup->processCommand(command, xy));
    EXPECT_EQ(1, popup->cursor);
}

TEST_F(PopupTest, SelectedActionByRowType)
{
    auto popup = makePopup();
    // Four commands for five rows: the last row has none, and its action has to be 0 instead of a
    // read past the end.
    popup->commands = {{0, 0}, {0, 0}, {0, 0}, {17, 0}};
    popup->setItems({{"plain", PlainItem}, {"name", SaveNameItem}, {"toggle", ToggleBindingsItem},
                     {"remove", CommandItem}, {"unbound", CommandItem}},
                    MenuPopup);
    popup->setRect(rect(90, 70, 140, 100));
    struct Case {
        int cursor, wantType, wantAction;
    } cases[] = {{0, PlainItem, 0}, {1, SaveNameItem, 0}, {2, ToggleBindingsItem, MENU_HELP},
                 {3, CommandItem, 17}, {4, CommandItem, 0} /* past the commands */, {5, -1, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        popup->cursor = c.cursor;
        EXPECT_EQ(c.wantType, popup->selectedItemType()) << "cursor " << c.cursor;
        // Asking for the action has a side effect on a toggle row: each call flips
        // showGlobalBindings. The table asks once for that row, so a second call here would turn
        // the flag back.
        EXPECT_EQ(c.wantAction, popup->selectedAction()) << "cursor " << c.cursor;
    }
    EXPECT_TRUE(popup->showGlobalBindings);  // flipped once by the toggle row
    popup->cursor = 3;
    EXPECT_EQ("remove", popup->selectedText());

    // With a kind that is not a popup the contents count as absent: no type, no text, and a tap
    // inside the area comes back as TOUCH_TAP instead of being used.
    popup->setItems({{"plain", PlainItem}}, 1);  // not a popup kind
    EXPECT_EQ(-1, popup->selectedItemType());
    EXPECT_EQ("", popup->selectedText());
    int xy[2] = {100, 110};
    EXPECT_EQ(TOUCH_TAP, popup->processCommand(TOUCH_TAP, xy));
}

// A refill puts the cursor back to 0 but leaves top where scrolling had moved it.
TEST_F(PopupTest, RefillingKeepsTopAndResetsTheCursor)
{
    auto popup = makePopup();
    std::vector<std::pair<std::string, int> > rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back({"row " + std::to_string(i), PlainItem});
    popup->setItems(rows, MenuPopup);
    popup->setRect(rect(90, 70, 140, 100));
    int xy[2] = {0, 0};
    // From row 0 this goes to row 19, which is beyond the visible rows, so top has to move.
    popup->processCommand(UP, xy);  // wraps to the end and scrolls
    const int scrolledTop = popup->top;
    EXPECT_GT(scrolledTop, 0);
    popup->setItems(rows, MenuPopup);
    EXPECT_EQ(0, popup->cursor);
    EXPECT_EQ(scrolledTop, popup->top);
    EXPECT_EQ(19, popup->lastIndex);
}

TEST_F(PopupTest, DrawsBorderBackTitleAndCursorRow)
{
    auto popup = filledPopup();
    const int skip = popup->rowHeight();
    popup->draw();
    EXPECT_EQ(kBorder, pixelAt(screen, 89, 69));
    // The last border pixel: 89 + 142 - 1 = 230 and 69 + 102 - 1 = 170. The back colour ends one
    // pixel earlier, at (229, 169).
    EXPECT_EQ(kBorder, pixelAt(screen, 230, 170));
    EXPECT_EQ(kBack, pixelAt(screen, 90, 70));
    EXPECT_EQ(kBack, pixelAt(screen, 229, 169));
    EXPECT_EQ(kBlack, pixelAt(screen, 88, 68));
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(100, 75, 60, skip), kBack)) << "the title";
    const int firstRowY = 75 + 2 * skip;
    // x 200 is to the right of the short row texts, so the pixel shows the band or the back colour
    // and not a letter.
    EXPECT_EQ(kCursorBand, pixelAt(screen, 200, firstRowY + 2));
    EXPECT_EQ(kBack, pixelAt(screen, 200, firstRowY + skip + 2));
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(90, firstRowY + skip, 80, skip), kBack)) << "second row";
    // Drawing moves textPos down the rows. If it were not put back, the next frame's title would
    // start too low.
    EXPECT_EQ(75, popup->textPos.y);  // back at the title for the next frame

    clearScreen();
    popup->setItems({{"x", PlainItem}}, 1);
    popup->draw();
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, 0, 320, 240), kBlack)) << "type 1 draws nothing";
}
