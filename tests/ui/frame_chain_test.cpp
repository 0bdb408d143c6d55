// The keyboard, the overlay and the popup in the frame's command chain, the
// popups main opens, and the draws on top.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/app/App.h"
#include "core/app/FrameSteps.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/UiMode.h"
#include "support/CoreTestDirs.h"
#include "ui/Keyboard.h"
#include "ui/Overlay.h"
#include "ui/Popup.h"

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An App with a screen, a settings store, the keyboard, the popup and the
// overlay, run in a directory of its own; the App ends SDL when it goes.
class FrameChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        ASSERT_EQ(0, TTF_Init());
        app.screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        ASSERT_NE(nullptr, app.screen);
        const std::string settings = std::string(TARVU_BINARY_DIR) + "/frame_chain_test.conf";
        std::ofstream(settings) << "sk_font_main=" << kFontPath << "\nsk_font_popup=" << kFontPath
                                << "\nsk_font_popup_size=10\nsk_font_popup_extra_spacing=1.0\n"
                                << "sk_overlay_click_1_x=0\nsk_overlay_click_1_y=0\nsk_overlay_click_1_w=320\n"
                                << "sk_overlay_click_1_h=34\nLANG_GLOBAL_BINDINGS=Global keys\n"
                                << "LANG_BINDINGS=View keys\nBIND_RIGHT=Page down\n";
        app.config = app.make<Config>(settings);
        app.popupRect = popupRectFor(320, 240);
        app.rowHeight = 15;
        app.keyboard = app.make<Keyboard>(app.screen, app.config);
        app.popup = app.make<Popup>(nullptr, app.screen, app.config, &app.popupRect, app.rowHeight,
                                    popupRowsFor(app.rowHeight), nullptr, app.keyboard);
        app.redraw = false;
    }

    void addOverlay() { app.overlay = app.make<Overlay>(nullptr, app.screen, app.config, nullptr, nullptr); }

    // Runs the chain and the global commands with a touch command at (x, y).
    void touch(CommandCode command, int x, int y)
    {
        app.touchPoint[0] = x;
        app.touchPoint[1] = y;
        app.command = command;
        frameChain(app);
        frameGlobalCommands(app);
    }

    // A blue skin background (the App frees it) and a red screen, to see
    // what was put back.
    void useBlueBackground()
    {
        app.background = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0, 0, 0, 0);
        SDL_FillRect(app.background, nullptr, SDL_MapRGB(app.background->format, 0, 0, 255));
    }

    void fillScreenRed()
    {
        SDL_SetClipRect(app.screen, nullptr);
        SDL_FillRect(app.screen, nullptr, SDL_MapRGB(app.screen->format, 255, 0, 0));
    }

    // The screen's pixel as 0xRRGGBB.
    int pixel(int x, int y) const
    {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<Uint32*>(app.screen->pixels)[y * app.screen->pitch / 4 + x], app.screen->format, &r,
                   &g, &b);
        return (r << 16) | (g << 8) | b;
    }

    TempRunDir dir;  // the help popup reads "keys" from here
    App app;
};

}  // namespace

TEST_F(FrameChain, KeyboardTakesTheCommandFirstAndHidesOnABookmarkName)
{
    app.keyboardShown = true;
    app.keyboard->setup(BOOKMARK_NAME_DONE, "Intro_003_25");

    app.command = VOL_UP;  // not the keyboard's: passes on, nothing forced
    frameChain(app);
    EXPECT_EQ(VOL_UP, app.command);
    EXPECT_FALSE(app.redraw);

    app.command = UP;  // consumed, and the screen is redrawn
    frameChain(app);
    EXPECT_EQ(0, app.command);
    EXPECT_TRUE(app.redraw);
    EXPECT_TRUE(app.keyboardShown);

    app.redraw = false;
    app.command = SHOW_MENU;  // confirms
    frameChain(app);
    EXPECT_EQ(BOOKMARK_NAME_DONE, app.command);
    EXPECT_FALSE(app.keyboardShown);
    EXPECT_TRUE(app.redraw);
    EXPECT_EQ("Intro_003_25", app.keyboard->getText());
}

TEST_F(FrameChain, ChoosingAPopupRowPassesItsCommandOn)
{
    app.popup->commands = {{0, 0}, {SHOW_MENU, 0}, {0, 0}};
    app.popup->setItems({{"   Back", PlainItem}, {"   Main menu", CommandItem}, {" ", PlainItem}}, MenuPopup);
    app.popup->setRect(popupRectFor(320, 240));
    app.popupActive = true;

    app.command = DOWN;
    frameChain(app);
    EXPECT_EQ(0, app.command);
    EXPECT_TRUE(app.popupActive);

    testing::internal::CaptureStdout();
    app.command = MENU_SELECT;
    frameChain(app);
    EXPECT_EQ("command = 26\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(SHOW_MENU, app.command);
    EXPECT_FALSE(app.popupActive);
    EXPECT_TRUE(app.redraw);
}

TEST_F(FrameChain, TheKeyboardDrawsOnTopAndKeepsForcingWhileItEchoes)
{
    app.popupActive = false;
    app.keyboardShown = true;
    app.frameRedraw = true;
    int forcedFrames = 0;
    do {
        app.redraw = false;  // each frame's fan-out takes it
        frameDrawOnTop(app);
        app.frameRedraw = app.redraw;
        ++forcedFrames;
    } while (app.redraw && forcedFrames < 100);
    EXPECT_EQ(11, forcedFrames);  // ten echoes, then one draw without

    app.keyboardShown = false;
    app.redraw = false;
    frameDrawOnTop(app);
    EXPECT_FALSE(app.redraw);
}

TEST_F(FrameChain, TheOverlayShowsOnATapInItsAreaAndHidesGoingToTheMenu)
{
    addOverlay();
    app.mode = PlaylistMode;
    touch(TOUCH_TAP, 160, 20);  // the click area while hidden
    EXPECT_TRUE(app.overlayShown);
    EXPECT_TRUE(app.redraw);

    app.redraw = false;
    touch(TOUCH_HOLD, 160, 120);  // between the buttons: the view's hold
    EXPECT_EQ(TOUCH_HOLD, app.command);
    EXPECT_FALSE(app.redraw);
    EXPECT_TRUE(app.overlayShown);

    touch(TOUCH_TAP, 30, 200);  // the menu button
    EXPECT_EQ(SHOW_MENU, app.command);
    EXPECT_FALSE(app.overlayShown);
    EXPECT_EQ(MenuMode, app.mode);
    EXPECT_TRUE(app.redraw);
}

TEST_F(FrameChain, ShowControlsTogglesOnlyWithAnOverlayToDraw)
{
    app.command = SHOW_CONTROLS;
    frameGlobalCommands(app);
    EXPECT_FALSE(app.overlayShown);  // else the views would stay covered, undrawn

    addOverlay();
    frameGlobalCommands(app);
    EXPECT_TRUE(app.overlayShown);
    frameGlobalCommands(app);
    EXPECT_FALSE(app.overlayShown);
}

// The skin may leave gaps between the views and panes, which redraw only
// their own areas: hiding the overlay must not leave its buttons there.
TEST_F(FrameChain, HidingTheOverlayPutsTheBackgroundBackUnderItsButtons)
{
    addOverlay();
    useBlueBackground();
    struct Case {
        CommandCode command;
        int x, y;
    } hides[] = {{SHOW_CONTROLS, 0, 0}, {TOUCH_TAP, 30, 200}};  // the key, and the menu button
    for (const Case& c : hides) {
        app.overlayShown = true;
        fillScreenRed();
        touch(c.command, c.x, c.y);
        EXPECT_FALSE(app.overlayShown);
        for (const SDL_Rect& button : {app.overlay->prevRect, app.overlay->exitRect, app.overlay->playRect}) {
            EXPECT_EQ(0x0000FF, pixel(button.x, button.y)) << "command " << c.command;
            EXPECT_EQ(0x0000FF, pixel(button.x + 47, button.y + 47)) << "command " << c.command;
        }
        EXPECT_EQ(0xFF0000, pixel(160, 35)) << "between the buttons";
    }
}

TEST_F(FrameChain, ClosingThePopupPutsTheBackgroundBackAndRedrawsUnderIt)
{
    useBlueBackground();
    std::ofstream("keys") << "UP=GAME_UP\n";
    for (CommandCode closing : {MENU_SELECT, MENU_CANCEL}) {
        app.popup->showBindingsPopup(app.screen, app.config, PlaylistMode);  // taller than the list area
        app.popup->cursor = 1;  // "Back"
        app.popupActive = true;
        app.redraw = false;
        fillScreenRed();
        app.command = closing;
        testing::internal::CaptureStdout();
        frameChain(app);
        frameGlobalCommands(app);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(app.popupActive);
        EXPECT_TRUE(app.redraw) << "command " << closing;
        const SDL_Rect border = app.popup->borderRect;
        EXPECT_EQ(0x0000FF, pixel(border.x, border.y)) << "command " << closing;
        EXPECT_EQ(0x0000FF, pixel(border.x + border.w - 1, border.y + border.h - 1)) << "command " << closing;
        EXPECT_EQ(0xFF0000, pixel(border.x - 1, border.y)) << "command " << closing;
    }
}

TEST_F(FrameChain, TheOverlayDrawsOnTopWhenForcedAndTheKeyboardIsHidden)
{
    addOverlay();
    app.overlayShown = true;
    app.frameRedraw = true;
    struct Case {
        bool keyboardShown;
        bool forced;
        const char* printed;
    } cases[] = {{false, true, "should be after \nps 0\n"}, {false, false, ""}, {true, true, ""}};
    for (const Case& c : cases) {
        app.keyboardShown = c.keyboardShown;
        app.frameRedraw = c.forced;
        testing::internal::CaptureStdout();
        frameDrawOnTop(app);
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
    }
}

TEST_F(FrameChain, MenuHelpOpensTheHelpAndItsHeadRowReopensItWithTheOtherList)
{
    std::ofstream("keys") << "RIGHT=GAME_RIGHT\n";
    app.mode = BrowserMode;
    app.command = MENU_HELP;
    frameGlobalCommands(app);
    ASSERT_TRUE(app.popupActive);
    EXPECT_EQ("  Global keys", app.popup->items[0].first);

    testing::internal::CaptureStdout();
    app.command = MENU_SELECT;  // on the head row
    frameChain(app);
    frameGlobalCommands(app);
    EXPECT_EQ("command = 70\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(app.popupActive);
    EXPECT_EQ("  View keys", app.popup->items[0].first);
    EXPECT_EQ("  Page down   GAME_RIGHT", app.popup->items[3].first);
}

TEST_F(FrameChain, AViewsContextPopupRunsTheChosenRowsCommand)
{
    app.mode = PlaylistMode;
    openContextPopup(app, PlaylistMode);
    ASSERT_TRUE(app.popupActive);
    int xy[2] = {0, 0};
    for (int row = 0; row < 4; ++row)
        app.popup->processCommand(DOWN, xy);

    testing::internal::CaptureStdout();
    app.command = MENU_SELECT;
    frameChain(app);
    EXPECT_EQ("command = 17\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(PL_REMOVE_FROM_PL, app.command);
    EXPECT_FALSE(app.popupActive);
}
