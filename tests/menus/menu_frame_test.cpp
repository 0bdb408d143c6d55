// The menu and the settings view inside the frame: the menu's slot in the
// command chain, the two view rows and the settings view's own result rule.
#include "menus/Menu.h"
#include "menus/PlayerSettings.h"
#include "support/AppTestRun.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(AppRun, WithoutADaemonTheSettingsViewIsTheFirstScreen)
{
    layOut(2);
    startApp();
    ASSERT_NE(app.playerSettings, nullptr);
    EXPECT_EQ(app.mode, PlayerSettingsMode);
    runFrame(app);
    EXPECT_TRUE(app.playerSettings->rowsBuilt);
    EXPECT_FALSE(app.playerSettings->redraw);  // drawn
    // Cancel goes to the menu, which draws at once.
    runFrame(app, UP);
    testing::internal::CaptureStdout();
    runFrame(app, MENU_SELECT);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.mode, MenuMode);
    EXPECT_TRUE(app.menu->initialised);
    EXPECT_FALSE(app.menu->dirty);
}

TEST_F(AppRun, MenuPagesLeadToTheSettingsViewAndSaveComesBack)
{
    fake.reply("status", kStatusPlaying);
    layOut(0, "mode=5\nvol=10\nplaying=0\n");
    startApp();
    settle();
    ASSERT_EQ(app.mode, MenuMode);
    ASSERT_TRUE(app.menu->initialised);

    for (int step = 0; step < 5; ++step)
        runFrame(app, RIGHT);
    testing::internal::CaptureStdout();
    runFrame(app, MENU_SELECT);  // "settings"
    EXPECT_NE(testing::internal::GetCapturedStdout().find("command menu stetet\n"), std::string::npos);
    EXPECT_EQ(app.mode, MenuMode);
    EXPECT_EQ(app.menu->onSubPage, 1);
    runFrame(app, RIGHT);
    runFrame(app, RIGHT);
    runFrame(app, MENU_SELECT);  // "options"
    EXPECT_EQ(app.mode, PlayerSettingsMode);

    // A path row opens the keyboard over the view; its Cancel closes it.
    for (int step = 0; step < 6; ++step)
        runFrame(app, DOWN);
    runFrame(app, MENU_SELECT);
    EXPECT_TRUE(app.keyboardShown);
    runFrame(app, KEYBOARD_HIDDEN);
    EXPECT_FALSE(app.keyboardShown);
    EXPECT_EQ(app.mode, PlayerSettingsMode);

    // Save with a new clock, the daemon playing: paused around the change.
    for (int step = 0; step < 6; ++step)
        runFrame(app, UP);
    runFrame(app, RIGHT);
    for (int step = 0; step < 2; ++step)
        runFrame(app, UP);  // Cancel, then Save
    testing::internal::CaptureStdout();
    Lines sent = frameWith(MENU_SELECT);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sent, (Lines{"pause \"1\"", "pause \"0\""})) << output;
    EXPECT_NE(output.find("setting clock to 205\n"), std::string::npos) << output;
    EXPECT_EQ(app.mode, MenuMode);
    EXPECT_NE(readFile("tarvu.conf").find("cpuSpeed=205\n"), std::string::npos);
}
