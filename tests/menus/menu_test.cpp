/*
 * Drives the menu with commands and taps and checks the command that comes back, the highlighted
 * button, the page on show and the pixels drawn. The fixture writes plain coloured pictures and
 * sets the configuration before it builds the menu. The first draw fills the pages, so a test has
 * to draw before its commands take effect. Choosing a button returns that button's command and may
 * switch the page; the helpers then read the outcome from the menu's own fields. The dirty flag
 * joins the two halves: a command sets it, and a draw that is not covered acts on it.
 */
#include "core/CommandCode.h"
#include "menus/Menu.h"
#include "support/UiTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Three distinct plain colours, so that one pixel tells whether icon, highlight or background is
// on top there.
const Rgb kIcon{0, 120, 255};
const Rgb kHighlight{255, 0, 0};
const Rgb kBackground{10, 40, 10};

// The icons of all three pages together; "main" and "exit" are each written once though two pages
// or roles use them.
const char* const kIconNames[] = {"np", "cur_pl", "lib", "pls", "bkmrks", "settings",
                                  "exit", "main", "update", "options", "detach"};

// The grid of the default skin in a 320 by 180 view at y 36: cells of 80 by
// 80; the main page's rows at y 46 and 126 (the second one from x 40), the
// sub pages' single row at y 86 from x 40.
class MenuTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        for (const char* name : kIconNames)
            writePicture(std::string("overlays/test/menu_") + name + ".png", 48, 48, kIcon);
        writePicture("skins/test/bg_menuItem.png", 64, 64, kHighlight);
        // Four columns of 80 fill the width of 320. Of the captions, the one for "np" is given a
        // text here, which is why the drawing tests look for a caption under the first button.
        const char* const keys[][2] = {
            {"sk_menu_numPerRow", "4"}, {"sk_menu_colWidth", "80"}, {"sk_menu_rowHeight", "80"},
            {"sk_main_width", "320"},   {"sk_main_height", "180"},  {"sk_font_menu", kFontPath},
            {"sk_font_menu_size", "10"}, {"sk_overlay", "test"},    {"LANG_MENU_NP", "Now playing"},
        };
        for (const auto& key : keys)
            config->setItem(key[0], key[1]);
        background = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(background, nullptr, SDL_MapRGB(background->format, kBackground.r, kBackground.g, kBackground.b));
        menu.reset(new Menu(nullptr, screen, background, nullptr, &area, config.get(), 15, 10, nullptr, nullptr,
                            nullptr));
    }

    void TearDown() override
    {
        // The menu was built with a pointer to the background, so it goes before the surface is
        // freed.
        menu.reset();
        SDL_FreeSurface(background);
        UiTest::TearDown();
    }

    int command(int code)
    {
        int xy[2] = {0, 0};
        return menu->processCommand(code, xy);
    }

    // Takes screen coordinates, not positions inside the view: the first row starts at y 46, which
    // is the view's 36 plus 10.
    int tap(int x, int y)
    {
        int xy[2] = {x, y};
        return menu->processCommand(TOUCH_TAP, xy);
    }

    // The index of the one selected button of the page on show, -1 when
    // none or several are.
    int highlighted() const
    {
        int found = -1;
        for (std::size_t i = 0; i < menu->currentPage.size(); ++i) {
            if (!menu->currentPage[i].selected)
                continue;
            if (found != -1)
                return -1;
            found = static_cast<int>(i);
        }
        return found;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (const MenuButton& button : menu->currentPage)
            list.push_back(button.iconName);
        return list;
    }

    // Puts the highlight on a button without going through a command. The menu keeps it twice, as
    // an index and as a flag on the button, and both must move together or two buttons would count
    // as selected. The page must have been drawn and the index must lie on it; neither is checked.
    void select(int index)
    {
        int& at = menu->onSubPage ? menu->subPageSelection : menu->mainSelection;
        menu->currentPage[at].selected = false;
        at = index;
        menu->currentPage[at].selected = true;
    }

    SDL_Rect area = rect(0, 36, 320, 180);
    SDL_Surface* background = nullptr;
    std::unique_ptr<Menu> menu;
};

}  // namespace

TEST_F(MenuTest, CommandsBeforeTheFirstDrawComeBackUnchanged)
{
    // Even the commands that show a page change nothing yet: the button list stays empty and no
    // sub page is entered. The first draw then starts on the main page with button 0.
    for (int code : {UP, RIGHT, MENU_SELECT, TOUCH_TAP, SHOW_MENU, SHOW_SETTINGS_PAGE, SHOW_EXIT_PAGE})
        EXPECT_EQ(command(code), code);
    EXPECT_TRUE(menu->currentPage.empty());
    EXPECT_EQ(menu->onSubPage, 0);
    EXPECT_TRUE(menu->draw(true, 0, false));
    EXPECT_EQ(names(), (std::vector<std::string>{"np", "cur_pl", "lib", "pls", "bkmrks", "settings", "exit"}));
    EXPECT_EQ(highlighted(), 0);
}

TEST_F(MenuTest, MovementOnEachPage)
{
    menu->draw(true, 0, false);
    // The main page has buttons 0 to 3 above 4 to 6. DOWN from the upper row goes to 4 and UP from
    // the lower to 0, whatever the column; a move towards a missing row stays put. RIGHT and LEFT
    // run on across the rows, 3 to 4 and back, and stop at both ends. The sub pages have one row,
    // so UP and DOWN leave the highlight alone.
    struct Case {
        int page;
        int from;
        int command;
        int to;
    } cases[] = {
        {SHOW_MENU, 0, DOWN, 4},  {SHOW_MENU, 3, DOWN, 4},     {SHOW_MENU, 4, UP, 0},
        {SHOW_MENU, 6, UP, 0},    {SHOW_MENU, 5, DOWN, 5},     {SHOW_MENU, 2, UP, 2},
        {SHOW_MENU, 3, RIGHT, 4}, {SHOW_MENU, 4, LEFT, 3},     {SHOW_MENU, 6, RIGHT, 6},
        {SHOW_MENU, 0, LEFT, 0},  {SHOW_EXIT_PAGE, 1, UP, 1},  {SHOW_EXIT_PAGE, 1, DOWN, 1},
        {SHOW_EXIT_PAGE, 1, RIGHT, 2}, {SHOW_SETTINGS_PAGE, 2, RIGHT, 2}, {SHOW_SETTINGS_PAGE, 1, LEFT, 0},
    };
    for (const Case& c : cases) {
        command(c.page);
        select(c.from);
        // Cleared so that the check below proves the command asked for a redraw, which it does
        // even where the highlight stays, as with LEFT on button 0.
        menu->dirty = false;
        EXPECT_EQ(command(c.command), c.command) << c.page << " " << c.from << " " << c.command;
        EXPECT_EQ(highlighted(), c.to) << c.page << " " << c.from << " " << c.command;
        EXPECT_TRUE(menu->dirty);
    }
    // The last case left "main" highlighted on the settings page. MENU_SELECT would return
    // SHOW_MENU there, while this command comes back as it went in.
    EXPECT_EQ(command(MENU_ITEM_SELECT), MENU_ITEM_SELECT);
}

TEST_F(MenuTest, ChoosingAButtonGivesItsCommandAndSwitchesPages)
{
    menu->draw(true, 0, false);
    // Button 5 is "settings". Its sub page opens at index 0, and two steps right lead past
    // "update" to "options" at 2.
    select(5);
    EXPECT_EQ(command(MENU_SELECT), SHOW_SETTINGS_PAGE);
    EXPECT_EQ(names(), (std::vector<std::string>{"main", "update", "options"}));
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(command(RIGHT), RIGHT);
    EXPECT_EQ(command(MENU_SELECT), UPDATE_DB);
    command(RIGHT);
    EXPECT_EQ(command(MENU_SELECT), SHOW_OPTIONS);

    // One highlight index for both sub pages; the main page keeps its own.
    EXPECT_EQ(command(SHOW_EXIT_PAGE), SHOW_EXIT_PAGE);
    EXPECT_EQ(names(), (std::vector<std::string>{"main", "detach", "exit"}));
    // The index 2 left by "options" now falls on "exit", so choosing at once ends the program and
    // the daemon's run rather than going back.
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(command(MENU_SELECT), EXIT_AND_KILL);
    command(LEFT);
    EXPECT_EQ(command(MENU_SELECT), DETACH_CLIENT);
    command(LEFT);
    EXPECT_EQ(command(MENU_SELECT), SHOW_MENU);
    EXPECT_EQ(menu->onSubPage, 0);
    // Index 5 has outlived the visits to both sub pages.
    EXPECT_EQ(highlighted(), 5);
    // Asking for the page already on show keeps the highlight but still calls for a redraw.
    menu->dirty = false;
    EXPECT_EQ(command(SHOW_MENU), SHOW_MENU);
    EXPECT_EQ(highlighted(), 5);
    EXPECT_TRUE(menu->dirty);

    select(6);
    EXPECT_EQ(command(MENU_SELECT), SHOW_EXIT_PAGE);
    // The shared index was last moved to 0, on "main", so the exit page now opens there.
    EXPECT_EQ(highlighted(), 0);
    // The stored pages never carry the highlight.
    for (const auto* page : {&menu->mainPage, &menu->settingsPage, &menu->exitPage})
        for (const MenuButton& button : *page)
            EXPECT_FALSE(button.selected);
}

TEST_F(MenuTest, TapsChooseTheButtonOfTheirCell)
{
    menu->draw(true, 0, false);
    // A cell in the first row spans x from 80 * n to 80 * n + 80 and y from 46 to 126, so x 200
    // falls in cell 2, "lib". The second row starts at x 40: the tap at 41,127 is just inside its
    // first cell, button 4. A tap that hits no cell comes back as TOUCH_TAP and leaves the
    // highlight where it was.
    struct Case {
        int x, y;
        int want;
        int highlight;
    } cases[] = {
        {200, 86, SHOW_LIBRARY, 2},      // inside "lib"
        {200, 86, SHOW_LIBRARY, 2},      // the highlighted one stays so
        {81, 50, SHOW_PLAYLIST, 1},      // the left edge of "cur_pl"'s cell, left of its icon
        {80, 50, TOUCH_TAP, 1},          // the border between two cells is in neither
        {20, 140, TOUCH_TAP, 1},         // left of the second row
        {300, 40, TOUCH_TAP, 1},         // above the first row
        {41, 127, SHOW_BOOKMARKS, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tap(c.x, c.y), c.want) << c.x << "," << c.y;
        EXPECT_EQ(highlighted(), c.highlight) << c.x << "," << c.y;
    }
    // The third cell of the second row spans x 200 to 280, so 279 is just inside "exit".
    EXPECT_EQ(tap(279, 150), SHOW_EXIT_PAGE);  // "exit" switches the page at once
    EXPECT_EQ(names(), (std::vector<std::string>{"main", "detach", "exit"}));
    EXPECT_EQ(menu->mainSelection, 6);
    // On the main page this point belongs to "cur_pl"; the answer shows that taps are now matched
    // against the sub page's row, where the second cell starts at 120,86.
    EXPECT_EQ(tap(121, 87), DETACH_CLIENT);
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(MenuTest, DrawsTheGridAndWaitsWhileCovered)
{
    menu->draw(true, 0, false);
    // Button 0 selected: its highlight (64 wide, centred) behind the icon (48
    // wide, centred); button 1 shows only its icon.
    EXPECT_EQ(pixelAt(screen, 16 + 1, 46 + 1), kIcon);
    // Inside a cell of 80 the highlight is inset by (80 - 64) / 2 = 8 and the icon by (80 - 48) /
    // 2 = 16, so x 9 shows highlight alone.
    EXPECT_EQ(pixelAt(screen, 8 + 1, 46 + 1), kHighlight);
    // 60 pixels down is below the icon's 48 but still within the highlight's 64.
    EXPECT_EQ(pixelAt(screen, 16 + 1, 46 + 60), kHighlight);
    EXPECT_EQ(pixelAt(screen, 80 + 16 + 1, 46 + 1), kIcon);
    EXPECT_EQ(pixelAt(screen, 80 + 8 + 1, 46 + 1), kBackground);
    EXPECT_EQ(pixelAt(screen, 40 + 16 + 1, 126 + 1), kIcon);
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(16, 46 + 48, 48, 14), kHighlight));  // the caption

    EXPECT_FALSE(menu->draw(false, 0, false));  // nothing changed
    command(RIGHT);
    // A covered menu does not draw and keeps its dirty flag, so the move is not lost: the next
    // uncovered draw shows it without being forced.
    EXPECT_FALSE(menu->draw(false, 0, true));   // covered
    EXPECT_TRUE(menu->dirty);
    EXPECT_TRUE(menu->draw(false, 0, false));
    // The old highlight has to be wiped with the background, not just the new one added.
    EXPECT_EQ(pixelAt(screen, 8 + 1, 46 + 1), kBackground);
    EXPECT_EQ(pixelAt(screen, 80 + 8 + 1, 46 + 1), kHighlight);
}

TEST_F(MenuTest, AMenuFontThatDoesNotOpenLeavesTheButtonsWithoutCaptions)
{
    // The key is changed before the first draw, which is when the font is opened. The draw still
    // succeeds, and the strip under the first icon stays plain highlight colour because no text is
    // drawn over it.
    config->setItem("sk_font_menu", "skins/none.ttf");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(menu->draw(true, 0, false));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(menu->font, nullptr);
    EXPECT_EQ(menu->currentPage.at(0).labelImage, nullptr);
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(16, 46 + 48, 48, 14), kHighlight));
}
