// Small tables of the core: the volume table, the state file and the
// start-up arithmetic (frame budget, rows, popup rectangle).
#include "core/app/App.h"
#include "core/SessionState.h"
#include "core/VolumeScale.h"

#include "support/CoreTestDirs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

TEST(VolumeScaleTable, SoftwareMixerStepsByFive)
{
    VolumeScale table;
    initVolumeScale(table, "on");
    ASSERT_EQ(table.size(), 21u);
    for (int step = 0; step <= 20; ++step)
        EXPECT_EQ(table[step], step * 5);
}

TEST(VolumeScaleTable, AnythingElseGivesTheFinerTable)
{
    // Steps of 4 up to 20, of 5 up to 70 and of 6 from there to 100, again 21 entries. The
    // settings "On" and "on\r" land here because the match with "on" is exact, in case and in
    // trailing characters.
    const VolumeScale expected = {0, 4, 8, 12, 16, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 76, 82, 88, 94, 100};
    for (const char* setting : {"off", "", "On", "on\r"}) {
        VolumeScale table;
        initVolumeScale(table, setting);
        EXPECT_EQ(table, expected) << setting;
    }
}

// The whole text of a state file and the three values that reading it must give.
struct StateCase {
    const char* file;
    int mode;
    int step;
    int playing;
};

class SessionStateRead : public ::testing::TestWithParam<StateCase> {};

// Steps 1 to 20 are kept; anything outside becomes 10, not the nearest bound: 0, -3 and 21 all
// read as 10. A missing line leaves its default, so the empty file gives mode 0, step 10 and not
// playing.
TEST_P(SessionStateRead, ClampsTheStepAndKeepsTheMode)
{
    TempRunDir dir;
    writeFile(".tarvState", GetParam().file);
    SessionState state = readSessionState(".tarvState");
    EXPECT_EQ(state.mode, GetParam().mode);
    EXPECT_EQ(state.volumeStep, GetParam().step);
    EXPECT_EQ(state.playing, GetParam().playing);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionStateRead,
                         ::testing::Values(StateCase{"mode=1\nvol=0\nplaying=1\n", 1, 10, 1},
                                           StateCase{"mode=5\nvol=-3\nplaying=0\n", 5, 10, 0},
                                           StateCase{"mode=10\nvol=21\n", 10, 10, 0},
                                           StateCase{"mode=7\nvol=20\n", 7, 20, 0},
                                           StateCase{"mode=3\nvol=1\n", 3, 1, 0},
                                           StateCase{"", 0, 10, 0}));

TEST(SessionStateFile, AMissingOrUnreadableFileGivesTheFirstRunsState)
{
    TempRunDir dir;
    mkdir("folder", 0755);
    // One name does not exist, the other is a directory. Both give the defaults, and the printed
    // message has to begin with the name.
    for (const char* name : {".tarvState", "folder"}) {
        testing::internal::CaptureStdout();
        SessionState state = readSessionState(name);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(state.mode, BrowserMode);
        EXPECT_EQ(state.volumeStep, 10);
        EXPECT_EQ(state.playing, 0);
        EXPECT_EQ(output.find(name), 0u) << output;
    }
}

TEST(SessionStateFile, WritesThreeLinesOverTheOldFile)
{
    TempRunDir dir;
    // The old text is longer than the new, so a write that did not cut the file would leave its
    // tail behind.
    writeFile(".tarvState", "mode=4\nvol=3\nplaying=0\nextra line that must go\n");
    SessionState state;
    state.mode = 2;
    state.volumeStep = 17;
    state.playing = 1;
    EXPECT_TRUE(writeSessionState(".tarvState", state));
    EXPECT_EQ(readFile(".tarvState"), "mode=2\nvol=17\nplaying=1\n");
}

// The state file is replaced whole: a write cut part-way (the file-size
// limit of a child process) leaves the old file as it was.
TEST(SessionStateFile, AWriteCutPartWayKeepsTheOldFileWhole)
{
    TempRunDir dir;
    const std::string old = "mode=4\nvol=3\nplaying=1\n";
    writeFile(".tarvState", old);
    // fork copies unwritten output into the child, from where it could appear a second time.
    fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        // The new text is 24 bytes long, so a limit of 8 stops it part-way. The limit is set in
        // the child, which leaves the test process free to write.
        rlimit limit {8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        SessionState state;
        state.mode = 2;
        state.volumeStep = 17;
        // _exit ends the child without running the test's destructors or the rest of the suite.
        // Code 3 stands for the reported failure, 0 for a write that claimed success.
        _exit(writeSessionState(".tarvState", state) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(readFile(".tarvState"), old);
    // The failed write must also take its temporary file away.
    EXPECT_FALSE(fileExists(".tarvState.tmp"));
}

TEST(SessionStateFile, ADirectoryOfThatNameIsReported)
{
    TempRunDir dir;
    mkdir(".tarvState", 0755);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(writeSessionState(".tarvState", SessionState {}));
    std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix and leaves the system's reason open.
    EXPECT_EQ(printed.rfind("unable to write .tarvState: ", 0), 0u) << printed;
    EXPECT_FALSE(fileExists(".tarvState.tmp"));
}

TEST(StartUpArithmetic, FrameBudget)
{
    // A second in microseconds divided by the frame rate, rounded down: 1000000 / 15 gives 66666.
    // A rate of 0 gets the budget of 15 instead of a division by zero.
    EXPECT_EQ(frameBudgetFor(15), 66666);
    EXPECT_EQ(frameBudgetFor(0), 66666);
    EXPECT_EQ(frameBudgetFor(25), 40000);
    EXPECT_EQ(frameBudgetFor(60), 16666);
}

TEST(StartUpArithmetic, RowsAndPopup)
{
    // Ten rows of 16 would fill the 160 pixels; the result is one fewer.
    EXPECT_EQ(rowsFor(160, 16), 9);
    EXPECT_EQ(popupRowsFor(16), 4);
    // The 150 by 100 popup is centred: (320 - 150) / 2 = 85 and (240 - 100) / 2 = 70.
    SDL_Rect popup = popupRectFor(320, 240);
    EXPECT_EQ(popup.x, 85);
    EXPECT_EQ(popup.y, 70);
    EXPECT_EQ(popup.w, 150);
    EXPECT_EQ(popup.h, 100);
}

} // namespace
