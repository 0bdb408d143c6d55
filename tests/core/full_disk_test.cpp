// The whole program inside the test on a full file system: Save in the
// settings view, a stored playlist saved under its proposed name and the exit
// each leave the old files byte for byte, say why, and the program goes on.
#include "support/AppTestRun.h"
#include "support/FullDisk.h"

#include "core/Config.h"
#include "menus/PlayerSettings.h"
#include "ui/Keyboard.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> chosenTexts(const PlayerSettings& view)
{
    std::vector<std::string> texts;
    for (const std::string* chosen : view.chosenOptions)
        texts.push_back(chosen ? *chosen : "(none)");
    return texts;
}

TEST_F(AppRun, AFullDiskLosesNoFileAndEndsNothing)
{
    FullDisk disk(dir.path, {"tarvu.conf.tmp", ".tarvState.tmp"});
    if (!disk.mounted)
        std::cout << "no tmpfs could be mounted: writes fail through /dev/full\n";
    fake.reply("status", kStatusStopped);
    layOut(0, "mode=10\nvol=7\nplaying=0\n");
    startApp();
    settle();
    ASSERT_EQ(app.mode, PlayerSettingsMode);
    const std::string settings = readFile("tarvu.conf");
    const std::string daemonSettings = readFile("mpd.conf");
    const std::string state = readFile(".tarvState");

    // Choices that would change the clock and rewrite "mpd.conf": the next
    // clock, the software volume off, a music path without its final "/".
    PlayerSettings& view = *app.playerSettings;
    runFrame(app, RIGHT);
    for (int row = 0; row < 4; ++row)
        runFrame(app, DOWN);
    runFrame(app, RIGHT);
    *view.chosenOptions[6] = "/new/music";
    for (int row = 4; row < 10; ++row)
        runFrame(app, DOWN);
    ASSERT_EQ(view.currentRowKind(), SaveRow);
    const std::vector<std::string> rows = chosenTexts(view);
    ASSERT_EQ(rows[0], "205");
    ASSERT_EQ(rows[4], "off");

    disk.fill();
    testing::internal::CaptureStdout();
    runFrame(app, MENU_SELECT);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Unable to write tarvu.conf: No space left on device; it is left as it was\n"),
        std::string::npos)
        << output;
    EXPECT_EQ(output.find("setting clock"), std::string::npos) << output;
    EXPECT_EQ(readFile("tarvu.conf"), settings);
    EXPECT_EQ(readFile("mpd.conf"), daemonSettings);
    EXPECT_FALSE(fileExists("tarvu.conf.tmp"));
    EXPECT_FALSE(fileExists("newmpd.conf"));
    // The view stays, its rows as they were; the store as the file says.
    EXPECT_EQ(app.mode, PlayerSettingsMode);
    EXPECT_EQ(view.currentRowKind(), SaveRow);
    EXPECT_EQ(chosenTexts(view), rows);
    EXPECT_EQ(app.config->getItem("cpuSpeed"), "200");
    EXPECT_EQ(app.config->getItem("softwareVolume"), "on");

    // A stored playlist under its proposed name stores the next number.
    app.mode = PLBrowserMode;
    runFrame(app);
    app.keyboard->setup(PLBROWSE_NAME_DONE, "playlist_1");
    disk.fill();
    testing::internal::CaptureStdout();
    runFrame(app, PLBROWSE_NAME_DONE);
    output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Unable to write tarvu.conf: No space left on device"), std::string::npos)
        << output;
    EXPECT_EQ(readFile("tarvu.conf"), settings);
    EXPECT_EQ(app.config->getItem("nextPlaylistNum"), "1");
    EXPECT_EQ(app.config->getItem("cpuSpeed"), "200"); // no unsaved choice came along

    runFrame(app, DETACH_CLIENT);
    disk.fill();
    output = finish();
    EXPECT_NE(output.find("unable to write .tarvState: No space left on device\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Exited cleanly\n"), std::string::npos) << output;
    EXPECT_EQ(readFile(".tarvState"), state);
    EXPECT_EQ(readFile("tarvu.conf"), settings);
}

} // namespace
