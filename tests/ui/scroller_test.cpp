#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UiTestFixture.h"
#include "core/CommandCode.h"
#include "ui/Scroller.h"
#include "ui/TextRender.h"

using namespace uitest;

namespace {

void fill(Scroller& list, int count)
{
    list.items.clear();
    for (int i = 0; i < count; ++i)
        list.items.push_back({"Row " + std::to_string(i), 1});
    list.lastIndex = count - 1;
}

struct Move {
    int count, numRows, cursor, top, command;
    int wantCursor, wantTop, wantResult;
};

}  // namespace

// The movement arithmetic runs without any surface.
TEST(ScrollerMovement, Table)
{
    const Move moves[] = {
        {20, 5, 2, 0, DOWN, 3, 0, 1},
        {20, 5, 4, 0, DOWN, 5, 1, 1},            // reaching top + numRows scrolls
        {20, 5, 19, 15, DOWN, 0, 0, 1},          // wrap to the start
        {20, 5, 4, 0, TOUCH_DRAG_DOWN, 5, 1, 1},
        {20, 5, 8, 5, UP, 7, 5, 1},
        {20, 5, 6, 5, UP, 5, 4, 1},              // reaching top scrolls while top > 0
        {20, 5, 1, 0, UP, 0, 0, 1},
        {20, 5, 0, 0, UP, 19, 15, 1},            // wrap to the end
        {3, 5, 0, 0, UP, 2, 0, 1},               // short list: top stays 0
        {20, 5, 0, 0, TOUCH_DRAG_UP, 19, 15, 1},
        {20, 5, 3, 1, LEFT, 0, 0, 1},            // cursor < numRows: first item
        {20, 5, 7, 3, LEFT, 2, 0, 1},            // top stops at 0
        {20, 5, 12, 10, LEFT, 7, 5, 1},
        {20, 5, 2, 0, RIGHT, 7, 5, 1},
        {20, 5, 14, 14, RIGHT, 19, 19, 1},       // exactly numRows left
        {20, 5, 16, 14, RIGHT, 19, 19, 1},       // the last item alone on its page
        {0, 5, 0, 0, RIGHT, -1, 0, 1},           // empty list: top never below 0
        {0, 5, 0, 0, UP, -1, 0, 1},
        {0, 5, -1, 0, DOWN, 0, 0, 1},
        {0, 5, 0, 0, LEFT, 0, 0, 1},
        {20, 5, 7, 5, VOL_UP, 7, 5, 0},
        {20, 5, 7, 5, TOUCH_DRAG_LEFT, 7, 5, 0},
        {20, 5, 7, 5, 0, 7, 5, 0},
    };
    for (const Move& m : moves) {
        SDL_Rect area = rect(0, 36, 320, 180);
        Scroller list(nullptr, nullptr, nullptr, nullptr, &area, nullptr, 15, m.numRows);
        fill(list, m.count);
        list.cursor = m.cursor;
        list.top = m.top;
        SCOPED_TRACE("command " + std::to_string(m.command) + " from cursor " + std::to_string(m.cursor) +
                     " top " + std::to_string(m.top) + " of " + std::to_string(m.count));
        EXPECT_EQ(m.wantResult, list.processCommand(m.command));
        EXPECT_EQ(m.wantCursor, list.cursor);
        EXPECT_EQ(m.wantTop, list.top);
    }
}

// The page shrinks to what the area holds below the first row, a draw's
// extra row included; a page that fits stays, and it never drops below 1.
TEST(ScrollerMovement, FitPageToTheListArea)
{
    const struct {
        int height, firstRowOffset, numRows, want;
    } cases[] = {
        {180, 30, 11, 9}, {180, 30, 10, 9}, {180, 30, 5, 5}, {180, 0, 11, 11}, {180, 0, 12, 11},
        {190, 30, 11, 9}, {20, 30, 5, 1},
    };
    for (const auto& c : cases) {
        SDL_Rect area = rect(0, 36, 320, c.height);
        Scroller list(nullptr, nullptr, nullptr, nullptr, &area, nullptr, 15, c.numRows);
        list.fitPage(c.firstRowOffset);
        EXPECT_EQ(c.want, list.numRows) << c.height << " " << c.firstRowOffset << " " << c.numRows;
    }
}

TEST(ScrollerMovement, KeepSelectionVisible)
{
    struct Case {
        int cursor, top, wantTop;
    } cases[] = {
        {3, 10, 0},    // above the page, near the start: not below 0
        {12, 20, 8},   // above the page
        {30, 10, 26},  // below the page (numRows 8: rows 10..18 shown)
        {18, 10, 10},  // the last row of the page stays
        {10, 10, 10},
    };
    for (const Case& c : cases) {
        SDL_Rect area = rect(0, 36, 320, 180);
        Scroller list(nullptr, nullptr, nullptr, nullptr, &area, nullptr, 15, 8);
        fill(list, 40);
        list.cursor = c.cursor;
        list.top = c.top;
        list.keepSelectionVisible();
        EXPECT_EQ(c.wantTop, list.top) << "cursor " << c.cursor << " top " << c.top;
    }
}

TEST(ScrollerMovement, RowLookupSkipsTheTitleAndGivesTheFirstRowOneMorePixel)
{
    SDL_Rect area = rect(0, 36, 320, 180);
    Scroller list(nullptr, nullptr, nullptr, nullptr, &area, nullptr, 15, 11);
    list.makeRowLookup();
    ASSERT_EQ(216u, list.rowLookup.size());
    const int firstRowY = 36 + 30;
    struct Case {
        int y, row;
    } cases[] = {{0, 0}, {firstRowY - 1, 0}, {firstRowY, 0}, {firstRowY + 15, 0},
                 {firstRowY + 16, 1}, {firstRowY + 30, 1}, {firstRowY + 31, 2}, {215, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(c.row, list.rowLookup[c.y]) << "y " << c.y;

    SDL_Rect flat = rect(0, 0, 100, 50);
    Scroller noHeight(nullptr, nullptr, nullptr, nullptr, &flat, nullptr, 0, 0);
    noHeight.makeRowLookup();  // a row height of 0 must not divide by zero
    EXPECT_EQ(50u, noHeight.rowLookup.size());
}

TEST(ScrollerMovement, FreshListHasNothingSelected)
{
    SDL_Rect area = rect(0, 36, 320, 180);
    Scroller list(nullptr, nullptr, nullptr, nullptr, &area, nullptr, 15, 11);
    EXPECT_EQ("", list.selectedText);
    EXPECT_EQ(0, list.selectedType);
    EXPECT_TRUE(list.redraw);
    EXPECT_FALSE(list.imagesLoaded);
    EXPECT_EQ(15, list.rowHeight());
}

namespace {

const Rgb kCursorBand{200, 0, 0};
const Rgb kHighlight{200, 200, 0};
const Rgb kUpArrow{0, 200, 0};
const Rgb kDownArrow{0, 0, 200};
const Rgb kPause{200, 0, 200};
const Rgb kFolder{0, 200, 200};
const int kSkip = 15;

class ScrollerDraw : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        writePicture("skins/test/bg_curItem.png", 320, 20, kCursorBand);
        writePicture("skins/test/up.png", 25, 25, kUpArrow);
        writePicture("skins/test/down.png", 25, 25, kDownArrow);
        writePicture("skins/test/pause.png", 40, 40, kPause);
        font = TTF_OpenFont(kFontPath, 12);
        ASSERT_NE(nullptr, font);
    }

    void TearDown() override
    {
        SDL_FreeSurface(solid);
        TTF_CloseFont(font);
        UiTest::TearDown();
    }

    std::unique_ptr<Scroller> makeList(int numRows, int count)
    {
        std::unique_ptr<Scroller> list(
            new Scroller(nullptr, screen, nullptr, font, &area, config.get(), kSkip, numRows));
        fill(*list, count);
        return list;
    }

    SDL_Surface* solidSurface(Rgb c, int w = 320, int h = 20)
    {
        SDL_FreeSurface(solid);
        solid = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(solid, nullptr, SDL_MapRGB(solid->format, c.r, c.g, c.b));
        return solid;
    }

    // A probe in the row's band, right of any text and left of the arrows.
    Rgb bandAt(int row) { return pixelAt(screen, 250, area.y + row * kSkip + 3); }
    bool textInRow(int row) { return anyPixelOtherThan(screen, rect(0, area.y + row * kSkip, 120, kSkip), kBlack); }
    std::vector<Rgb> rowPixels(int row)
    {
        std::vector<Rgb> pixels;
        for (int x = 0; x < area.w; ++x)
            for (int y = 0; y < kSkip; ++y)
                pixels.push_back(pixelAt(screen, x, area.y + row * kSkip + y));
        return pixels;
    }
    Rgb upArrow() { return pixelAt(screen, 310, area.y + 5); }
    Rgb downArrow() { return pixelAt(screen, 310, area.y + area.h - 5); }

    SDL_Rect area = rect(0, 36, 320, 180);
    TTF_Font* font = nullptr;
    SDL_Surface* solid = nullptr;
};

}  // namespace

TEST_F(ScrollerDraw, DrawsNumRowsPlusOneWithTheCursorBandAndTheDownArrow)
{
    auto list = makeList(7, 20);
    list->cursor = 1;
    list->redraw = false;
    list->draw(0, false, -1, -1);

    for (int row = 0; row < 8; ++row)
        EXPECT_TRUE(textInRow(row)) << "row " << row;
    EXPECT_FALSE(textInRow(8)) << "a page of 7 shows eight rows";
    EXPECT_EQ(kCursorBand, bandAt(1));
    EXPECT_EQ(kBlack, bandAt(0));
    EXPECT_EQ(kBlack, bandAt(2));
    EXPECT_EQ(kBlack, upArrow()) << "top is 0";
    EXPECT_EQ(kDownArrow, downArrow());
    EXPECT_EQ("Row 1", list->selectedText);
    EXPECT_EQ(1, list->selectedType);
    EXPECT_TRUE(list->redraw);
}

// However long the page, no row reaches past the list area: rows that start
// lower (under a title) are fewer, and a text taller than its row is cut at
// the area's bottom. The cursor sits on the last row that fits.
TEST_F(ScrollerDraw, RowsStayInsideTheListArea)
{
    const struct {
        int skip, firstRowOffset, numRows, wantRows;
    } cases[] = {
        {15, 0, 11, 12},   // twelve rows fill the 180 pixels exactly
        {15, 0, 20, 12},
        {15, 30, 11, 10},  // under a two-row title: 150 pixels
        {15, 35, 11, 9},   // under a popup's title
        {10, 0, 30, 18},   // texts taller than the rows
    };
    const SDL_Rect below = rect(0, area.y + area.h, 320, 240 - area.y - area.h);
    for (const auto& c : cases) {
        SCOPED_TRACE("skip " + std::to_string(c.skip) + " offset " + std::to_string(c.firstRowOffset) +
                     " page " + std::to_string(c.numRows));
        clearScreen();
        Scroller list(nullptr, screen, nullptr, font, &area, config.get(), c.skip, c.numRows);
        fill(list, 40);
        list.cursor = c.wantRows - 1;
        list.textPos.y = static_cast<Sint16>(list.textPos.y + c.firstRowOffset);
        list.rowRect.y = static_cast<Sint16>(list.rowRect.y + c.firstRowOffset);
        list.draw(0, false, -1, -1);
        EXPECT_EQ("Row " + std::to_string(c.wantRows - 1), list.selectedText);
        const int lastRowY = area.y + c.firstRowOffset + (c.wantRows - 1) * c.skip;
        EXPECT_TRUE(anyPixelOtherThan(screen, rect(0, lastRowY, 120, c.skip), kBlack));
        EXPECT_FALSE(anyPixelOtherThan(screen, below, kBlack));
        EXPECT_EQ(kDownArrow, downArrow());
    }
}

TEST_F(ScrollerDraw, ArrowsShowOnlyWhenRowsAreHiddenOnThatSide)
{
    auto list = makeList(7, 20);
    list->top = 12;  // rows 12..19 drawn: the last one is the last item
    list->cursor = 19;
    list->draw(0, false, -1, -1);
    EXPECT_EQ(kUpArrow, upArrow());
    EXPECT_EQ(kBlack, downArrow());

    clearScreen();
    list->top = 5;
    list->draw(0, false, -1, -1);
    EXPECT_EQ(kUpArrow, upArrow());
    EXPECT_EQ(kDownArrow, downArrow());

    clearScreen();
    auto shortList = makeList(7, 8);  // everything fits
    shortList->cursor = 4;
    shortList->draw(0, false, -1, -1);
    EXPECT_EQ(kBlack, upArrow());
    EXPECT_EQ(kBlack, downArrow());
}

TEST_F(ScrollerDraw, EmptyListDrawsNothing)
{
    auto list = makeList(7, 0);
    list->draw(0, true, -1, -1);
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, 0, 320, 240), kBlack));
    EXPECT_TRUE(list->redraw);
}

TEST_F(ScrollerDraw, HighlightsOneRowOrARangeButNeverTheCursorRow)
{
    auto list = makeList(11, 12);
    list->highlightImage = solidSurface(kHighlight);
    list->cursor = 7;
    list->draw(0, false, 5, -1);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(row == 5 ? kHighlight : row == 7 ? kCursorBand : kBlack, bandAt(row)) << "row " << row;

    clearScreen();
    list->draw(0, false, 5, 9);
    for (int row = 0; row < 12; ++row) {
        const Rgb want = row == 7 ? kCursorBand : (row >= 5 && row <= 9) ? kHighlight : kBlack;
        EXPECT_EQ(want, bandAt(row)) << "row " << row;
    }
}

TEST_F(ScrollerDraw, PauseMarkerSitsInTheMiddleOfTheScreen)
{
    area = rect(0, 0, 100, 100);
    auto list = makeList(3, 2);
    list->draw(0, false, -1, -1);
    EXPECT_EQ(kBlack, pixelAt(screen, 160, 120));

    list->playerState = 3;
    list->draw(0, false, -1, -1);
    EXPECT_EQ(kPause, pixelAt(screen, 160, 120));
    EXPECT_EQ(kPause, pixelAt(screen, 141, 101));
    EXPECT_EQ(kBlack, pixelAt(screen, 139, 99));
}

TEST_F(ScrollerDraw, IconsByRowTypeAndEmptyTextsKeepTheirRow)
{
    auto list = makeList(7, 6);
    list->folderIcon = solidSurface(kFolder, 12, 12);
    list->items[0] = {"Folder", 0};
    list->items[1] = {"", 2};  // renders no text, still a full row
    list->items[2] = {"Other", 9};  // unmapped type: no icon
    list->cursor = 1;
    list->draw(0, true, -1, -1);
    EXPECT_EQ(kFolder, pixelAt(screen, 5, area.y + 5));
    EXPECT_EQ(kFolder, pixelAt(screen, 5, area.y + kSkip + 5));
    EXPECT_EQ(kCursorBand, bandAt(1));
    EXPECT_EQ(kCursorBand, pixelAt(screen, 250, area.y + 2 * kSkip - 1)) << "band is skip high";
    EXPECT_NE(kFolder, pixelAt(screen, 5, area.y + 2 * kSkip + 5));
    EXPECT_EQ("", list->selectedText);
    EXPECT_EQ(2, list->selectedType);
}

// SDL writes clipped rectangles back into its arguments; the list's own
// geometry must come out of a draw as it went in.
TEST_F(ScrollerDraw, GeometrySurvivesClippedDraws)
{
    area = rect(-10, 200, 350, 100);  // partly off the screen on three sides
    auto list = makeList(7, 20);
    list->top = 3;
    list->textPos.y = static_cast<Sint16>(list->textPos.y + 2 * kSkip);  // a view's title shift
    list->rowRect.y = static_cast<Sint16>(list->rowRect.y + 2 * kSkip);
    const SDL_Rect up = list->upArrowRect, down = list->downArrowRect;
    list->draw(0, true, -1, -1);
    list->draw(0, true, -1, -1);
    EXPECT_EQ(-10, list->textPos.x);
    EXPECT_EQ(200, list->textPos.y);
    EXPECT_EQ(200, list->rowRect.y);
    EXPECT_EQ(-10, list->rowRect.x);
    EXPECT_EQ(12, list->iconRect.w);
    EXPECT_EQ(200, list->iconRect.y);
    EXPECT_EQ(up.x, list->upArrowRect.x);
    EXPECT_EQ(up.w, list->upArrowRect.w);
    EXPECT_EQ(down.y, list->downArrowRect.y);
    EXPECT_EQ(down.h, list->downArrowRect.h);
}

TEST_F(ScrollerDraw, MissingPicturesAreSkipped)
{
    std::filesystem::remove("skins/test/up.png");
    std::filesystem::remove("skins/test/bg_curItem.png");
    auto list = makeList(7, 20);
    list->top = 5;
    list->cursor = 6;
    testing::internal::CaptureStdout();
    list->draw(0, false, -1, -1);
    list->draw(0, false, -1, -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t reports = 0;
    for (size_t at = printed.find("Unable to load image: "); at != std::string::npos;
         at = printed.find("Unable to load image: ", at + 1))
        ++reports;
    EXPECT_EQ(2u, reports) << printed;  // once each, at the first draw
    EXPECT_EQ(kBlack, upArrow());
    EXPECT_EQ(kDownArrow, downArrow());
    EXPECT_EQ(kBlack, bandAt(1));
    EXPECT_TRUE(textInRow(1));
}

TEST_F(ScrollerDraw, WithoutAFontRowsGoWithoutText)
{
    std::unique_ptr<Scroller> list(new Scroller(nullptr, screen, nullptr, nullptr, &area, config.get(), kSkip, 7));
    fill(*list, 3);
    list->cursor = 2;
    list->draw(0, false, -1, -1);
    EXPECT_FALSE(textInRow(0));
    EXPECT_EQ(kCursorBand, bandAt(2));
}

TEST_F(ScrollerDraw, TwoLineRowsForValuedItems)
{
    auto list = makeList(11, 6);
    list->cursor = 0;
    list->drawWithValues({"first value", "second value"});
    // Item 0 takes lines 0 and 1, item 1 lines 2 and 3, items 2 to 4 (the three
    // after the values) two lines each, item 5 one line.
    EXPECT_EQ(kCursorBand, bandAt(0));
    EXPECT_EQ(kCursorBand, bandAt(1));
    EXPECT_EQ(kBlack, bandAt(2));
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, area.y + kSkip, 50, kSkip - 2), kCursorBand))
        << "the value line starts 50 pixels in";
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(50, area.y + 3 * kSkip, 100, kSkip), kBlack))
        << "second value";
    EXPECT_TRUE(textInRow(2));
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, area.y + 3 * kSkip, 45, kSkip), kBlack))
        << "value lines leave the label column free";
    EXPECT_TRUE(textInRow(4));
    EXPECT_TRUE(textInRow(10));   // item 5
    EXPECT_FALSE(textInRow(11));
    EXPECT_EQ(area.y, list->textPos.y);
    EXPECT_EQ("Row 0", list->selectedText);
}

// A row far wider than SDL can render (a title of thousands of wide
// characters) still shows its start; a row a little too wide for the list
// shows the very pixels of its whole text, clipped.
TEST_F(ScrollerDraw, RowsWiderThanTheListShowTheirStart)
{
    std::string wide;
    for (int i = 0; i < 3000; ++i)
        wide += "\xEF\xBC\xB7";  // a full-width W
    int wideWidth = 0;
    int height = 0;
    ASSERT_EQ(0, TTF_SizeUTF8(font, wide.c_str(), &wideWidth, &height));
    ASSERT_GT(wideWidth, 16383);
    const std::string longRow = "Long row " + std::string(90, 'W');

    auto list = makeList(7, 2);
    list->items = {{wide, 1}, {longRow, 1}};
    list->cursor = 5;  // no cursor band
    list->draw(0, false, -1, -1);
    EXPECT_TRUE(textInRow(0));
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(300, area.y, 20, kSkip), kBlack)) << "up to the edge";

    const std::vector<Rgb> drawn = rowPixels(1);
    clearScreen();
    SurfacePtr whole = renderUtf8(font, longRow, list->itemColor);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->w, area.w);
    SDL_Rect row = rect(0, area.y + kSkip, area.w, kSkip);
    SDL_SetClipRect(screen, &row);
    SDL_BlitSurface(whole.get(), nullptr, screen, &row);
    EXPECT_TRUE(drawn == rowPixels(1));
}

// A byte that starts no whole character, such as a Latin-1 name's, is drawn
// as one U+FFFD and the text after it stays; so in a row that must be cut.
TEST_F(ScrollerDraw, AStrayByteIsDrawnAsOneReplacementCharacter)
{
    const std::string replacement = "\xEF\xBF\xBD";
    std::string longLatin1;
    std::string longReplaced;
    for (int i = 0; i < 40; ++i) {
        longLatin1 += "caf\xE9 ";
        longReplaced += "caf" + replacement + " ";
    }
    auto list = makeList(7, 2);
    list->cursor = 5;  // no cursor band
    list->items = {{"fil\xE9.flac", 1}, {longLatin1, 1}};
    list->draw(0, false, -1, -1);
    const std::vector<Rgb> shortRow = rowPixels(0);
    const std::vector<Rgb> longRow = rowPixels(1);

    clearScreen();
    list->items = {{"fil" + replacement + ".flac", 1}, {longReplaced, 1}};
    list->draw(0, false, -1, -1);
    EXPECT_TRUE(shortRow == rowPixels(0));
    EXPECT_TRUE(longRow == rowPixels(1));
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(300, area.y + kSkip, 20, kSkip), kBlack)) << "up to the edge";
}

// Well-formed characters pass whole; every byte that begins none becomes one
// U+FFFD, the bytes after it kept.
TEST(TextRender, DrawableUtf8ReplacesEachStrayByte)
{
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string text, want;
    } cases[] = {
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"fil\xE9.flac", "fil" + r + ".flac"},
        {"\xE9\xE8", r + r},
        {"a\x80" "b", "a" + r + "b"},
        {"cut \xE2\x82", "cut " + r + r},
        {"\xC0\xAF overlong", r + r + " overlong"},
        {"\xED\xA0\x80 surrogate", r + r + r + " surrogate"},
        {"\xF4\x90\x80\x80", r + r + r + r},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, drawableUtf8(c.text)) << c.text;
}
