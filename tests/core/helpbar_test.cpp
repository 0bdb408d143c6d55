// The help-bar pane: its texts drawn inside its rectangle, in a row or a
// column by its height, and nothing for the views without help.
#include "core/Config.h"
#include "core/HelpBar.h"

#include "support/CoreTestDirs.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

Uint32 pixelAt(SDL_Surface* surface, int x, int y)
{
    return static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
}

// Rows (or columns) of the area with any pixel unlike the background's black.
std::vector<bool> inkedLines(SDL_Surface* surface, const SDL_Rect& area, bool rows)
{
    std::vector<bool> inked(rows ? area.h : area.w, false);
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if ((pixelAt(surface, x, y) & 0xFFFFFF) != 0)
                inked[rows ? y - area.y : x - area.x] = true;
    return inked;
}

int inkedCount(SDL_Surface* surface, const SDL_Rect& area)
{
    int count = 0;
    for (bool line : inkedLines(surface, area, true))
        count += line;
    return count;
}

class HelpBarDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ASSERT_EQ(TTF_Init(), 0);
        screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr);
        background = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        writeFile("single", "sk_font_help=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsk_help_itemColor=255,255,255\n");
        config = new Config("single");
    }
    void TearDown() override
    {
        delete config;
        SDL_FreeSurface(background);
        TTF_Quit();
        SDL_Quit();
    }
    void clearScreen() { SDL_FillRect(screen, nullptr, 0); }

    TempRunDir dir;
    SDL_Surface* screen = nullptr;
    SDL_Surface* background = nullptr;
    Config* config = nullptr;
};

TEST_F(HelpBarDraw, ALowPaneDrawsItsTextsInOneRow)
{
    SDL_Rect pane = {0, 220, 320, 16};
    HelpBar bar(screen, background, config, pane);
    clearScreen();
    bar.draw(BrowserMode);
    EXPECT_GT(inkedCount(screen, pane), 4);
    // Ink far to the right: the texts follow one another across the pane.
    std::vector<bool> columns = inkedLines(screen, pane, false);
    EXPECT_TRUE(std::find(columns.begin() + 200, columns.end(), true) != columns.end());
    // Nothing outside the pane.
    SDL_Rect above = {0, 0, 320, 220};
    EXPECT_EQ(inkedCount(screen, above), 0);
}

TEST_F(HelpBarDraw, ATallPaneDrawsThemOneUnderTheOther)
{
    SDL_Rect pane = {200, 40, 120, 150};
    HelpBar bar(screen, background, config, pane);
    clearScreen();
    bar.draw(PlaylistMode);
    std::vector<bool> rows = inkedLines(screen, pane, true);
    int lastInked = static_cast<int>(std::find(rows.rbegin(), rows.rend(), true) - rows.rbegin());
    EXPECT_GT(static_cast<int>(rows.size()) - lastInked, 3 * 12);  // four lines of text
    std::vector<bool> columns = inkedLines(screen, pane, false);
    EXPECT_FALSE(columns.back());
}

TEST_F(HelpBarDraw, ViewsWithoutHelpLeaveThePaneToTheBackground)
{
    SDL_Rect pane = {0, 220, 320, 16};
    HelpBar bar(screen, background, config, pane);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
    bar.draw(MenuMode);
    EXPECT_EQ(inkedCount(screen, pane), 0);  // restored from the black background
    EXPECT_TRUE(HelpBar::textsFor(PlayerSettingsMode).empty());
    EXPECT_FALSE(HelpBar::textsFor(BookmarksMode).empty());
}

} // namespace
