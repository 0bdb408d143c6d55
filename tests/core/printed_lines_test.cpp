// The lines the program prints on standard output while it starts, runs its
// frames and shuts down. Scripts and users read them, so each one is named
// here: a line dropped or reworded as a leftover fails this test.
#include "support/AppTestRun.h"

#include "ui/Popup.h"

#include <SDL.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kStatusUpdating = "volume: 50\nrepeat: 0\nrandom: 0\nplaylist: 2\nplaylistlength: 0\n"
                                    "state: stop\nupdating_db: 3\nOK\n";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool holdsLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& line : lines)
        if (line == wanted)
            return true;
    return false;
}

TEST_F(AppRun, EveryLineThatMustBePrintedIsPrintedWholeAndInItsPlace)
{
    fake.reply("status", kStatusUpdating);
    layOut(0, "mode=0\nvol=10\nplaying=0\n");
    startApp();
    settle();

    testing::internal::CaptureStdout();
    runFrame(app, UPDATE_DB);            // the daemon is updating already
    runFrame(app, SHOW_SETTINGS_PAGE);   // the menu page of the settings view
    app.popup->commands = {{0, 0}, {0, 0}};
    app.popup->setItems({{"   Back", PlainItem}, {" ", PlainItem}}, MenuPopup);
    app.popup->setRect(app.popupRect);
    app.popupActive = true;
    runFrame(app, MENU_SELECT);          // a plain row only closes the popup
    const std::string frames = testing::internal::GetCapturedStdout();
    runFrame(app, DETACH_CLIENT);
    const std::string end = finish();

    struct Expected {
        const std::string* output;
        const char* line;
    };
    const Expected table[] = {
        {&startOutput, "set video mode"},
        {&startOutput, "target fps=15"},
        {&startOutput, "away we go"},
        {&frames, "already updating...."},
        {&frames, "command menu stetet"},
        {&frames, "command = 0"},
        {&end, "End status polling thread"},
        {&end, "Exited cleanly"},
    };
    for (const Expected& expected : table)
        EXPECT_TRUE(holdsLine(linesOf(*expected.output), expected.line)) << expected.line << " in:\n"
                                                                         << *expected.output;
    // Start-up's last line, and shutdown's.
    EXPECT_EQ(linesOf(startOutput).back(), "away we go");
    EXPECT_EQ(linesOf(end).back(), "Exited cleanly");
}

// A port where nothing listens: the reason is printed once, before "away we
// go", and the status thread, which never read a status, adds nothing.
TEST_F(AppRun, ARefusedConnectIsPrintedOnceAtStartUp)
{
    layOut(0, "mode=0\nvol=10\nplaying=0\n");
    const int closedPort = freeLoopbackPort();
    setSetting("port", std::to_string(closedPort));
    startApp();
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 10; ++frame) {
        runFrame(app);
        SDL_Delay(kPollSpacingMs / 2);
    }
    const std::string frames = testing::internal::GetCapturedStdout();
    runFrame(app, DETACH_CLIENT);
    const std::string end = finish();

    // The text is the connection's own; loopback refuses the connect, or
    // the read of the greeting that follows it.
    const std::string where = "\"127.0.0.1\" on port " + std::to_string(closedPort);
    const std::vector<std::string> startLines = linesOf(startOutput);
    EXPECT_EQ(std::count_if(startLines.begin(), startLines.end(),
                            [&](const std::string& line) {
                                return line.compare(0, 9, "problems ") == 0 && line.find(where) != std::string::npos
                                    && line.size() > 18 && line.compare(line.size() - 18, 18, "Connection refused") == 0;
                            }),
              1)
        << startOutput;
    EXPECT_EQ(linesOf(startOutput).back(), "away we go");
    for (const std::string* output : {&frames, &end})
        EXPECT_EQ(output->find("daemon"), std::string::npos) << *output;
}

}  // namespace
