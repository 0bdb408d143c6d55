// The keyboard and the popup in the frame's command chain and its draws on top.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/app/App.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "ui/Keyboard.h"
#include "ui/Popup.h"

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An App with a screen, a settings store, the keyboard and the popup; the
// App ends SDL when it goes.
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
                                << "\nsk_font_popup_size=10\nsk_font_popup_extra_spacing=1.0\n";
        app.config = app.make<Config>(settings);
        app.popupRect = popupRectFor(320, 240);
        app.rowHeight = 15;
        app.keyboard = app.make<Keyboard>(app.screen, app.config);
        app.popup = app.make<Popup>(nullptr, app.screen, app.config, &app.popupRect, app.rowHeight,
                                    popupRowsFor(app.rowHeight), nullptr, app.keyboard);
        app.redraw = false;
    }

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
        frameDrawOnTop(app);
        app.frameRedraw = app.redraw;
        ++forcedFrames;
    } while (app.redraw && forcedFrames < 100);
    EXPECT_EQ(11, forcedFrames);  // ten echoes, then one draw without

    app.keyboardShown = false;
    app.redraw = true;
    frameDrawOnTop(app);
    EXPECT_FALSE(app.redraw);
}
