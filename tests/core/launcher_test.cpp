// The daemon launcher: which outcomes of the child count as a started
// daemon, with a stub "mpd/mpd" standing in for the daemon.
#include "core/DaemonLauncher.h"

#include "support/CoreTestDirs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each test fills a temporary run directory with settings, an empty skin file and usually a shell
// script as the daemon, calls launchDaemon() there, and checks the outcome, the captured output
// and the files the script left behind. The helpers write to relative paths, so a TempRunDir must
// exist before they run, and the current directory is the state they share with the launcher.
void writeSettings()
{
    writeFile("tarvu.conf", "musicRoot=.\nplaylistRoot=.\nprogramRoot=.\nskin=s\nlanguage=none\n");
    writeFile("skins/s/skin.conf", "");
}

void writeStub(const std::string& body)
{
    writeFile("mpd/mpd", "#!/bin/sh\n" + body + "\n");
    // The script is run by its path, which needs the execute bit as well as the "#!/bin/sh" line.
    chmod("mpd/mpd", 0755);
}

struct LaunchRun {
    LaunchOutcome outcome;
    std::string output;
};

// Capturing starts before the launch, so a child inherits the redirected stdout and its lines land
// in the same text as the parent's.
LaunchRun launch()
{
    testing::internal::CaptureStdout();
    LaunchOutcome outcome = launchDaemon();
    return {outcome, testing::internal::GetCapturedStdout()};
}

// Moves on one character after each match, so overlapping matches count too: "aa" is found twice
// in "aaa".
int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

struct StubCase {
    const char* body;
    LaunchOutcome outcome;
    const char* printed;
};

class LauncherOutcome : public ::testing::TestWithParam<StubCase> {};

TEST_P(LauncherOutcome, FollowsTheChildsExit)
{
    TempRunDir dir;
    writeSettings();
    writeStub(GetParam().body);
    LaunchRun run = launch();
    EXPECT_EQ(run.outcome, GetParam().outcome) << run.output;
    EXPECT_NE(run.output.find(GetParam().printed), std::string::npos) << run.output;
}

// Statuses 0 and 1 both count as started; 2 and 255 do not.
INSTANTIATE_TEST_SUITE_P(
    Table, LauncherOutcome,
    ::testing::Values(StubCase{"exit 0", LaunchOutcome::Started, "child exit status 0\n"},
                      StubCase{"exit 1", LaunchOutcome::Started, "child exit status 1\n"},
                      StubCase{"exit 2", LaunchOutcome::NotStarted, "child exit status 2\n"},
                      StubCase{"exit 255", LaunchOutcome::NotStarted, "child exit status 255\n"},
                      // A daemon killed by a signal has no exit status to count.
                      StubCase{"kill -9 $$", LaunchOutcome::NotStarted, "signal 9"}));

TEST(Launcher, RunsTheStubWithItsArguments)
{
    TempRunDir dir;
    writeSettings();
    writeStub("echo \"$0 $*\" > args; exit 0");
    launch();
    // programRoot is ".", yet the script sees its full path in $0.
    EXPECT_EQ(readFile("args"), dir.path + "/mpd/mpd --no-create-db mpd.conf\n");
}

TEST(Launcher, MissingDaemonIsNotStarted)
{
    TempRunDir dir;
    writeSettings();
    LaunchRun run = launch();
    EXPECT_EQ(run.outcome, LaunchOutcome::NotStarted);
    EXPECT_NE(run.output.find("2 No such file or directory\n"), std::string::npos) << run.output;
    EXPECT_EQ(count(run.output, "child exit status 255"), 1);
}

TEST(Launcher, BadPathsDoNotStartTheDaemon)
{
    TempRunDir dir;
    // Only musicRoot names a directory that does not exist; the stub is in place, so a launch
    // would leave the file "ran".
    writeFile("tarvu.conf", "musicRoot=missing\nplaylistRoot=.\nprogramRoot=.\nskin=s\nlanguage=none\n");
    writeFile("skins/s/skin.conf", "");
    writeStub("touch ran; exit 0");
    LaunchRun run = launch();
    EXPECT_EQ(run.outcome, LaunchOutcome::NotStarted);
    EXPECT_NE(run.output.find("bad paths...not starting mpd\n"), std::string::npos);
    EXPECT_FALSE(fileExists("ran"));
}

TEST(Launcher, AChildWithoutSettingsEndsWithoutRunningOn)
{
    TempRunDir dir;
    writeStub("touch ran; exit 0");
    testing::internal::CaptureStdout();
    std::printf("printed before the fork\n");  // still buffered: must not print twice
    // launch() is not used here because the text above must be printed after capturing starts and
    // before the fork.
    LaunchRun run;
    run.outcome = launchDaemon();
    run.output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.outcome, LaunchOutcome::NotStarted);
    EXPECT_FALSE(fileExists("ran"));
    // A fork copies unflushed stdio text, so a child that flushed it on exit would make this 2.
    EXPECT_EQ(count(run.output, "printed before the fork"), 1);
    EXPECT_EQ(count(run.output, "CONFIG: Unable to open config file: tarvu.conf"), 1);
    EXPECT_EQ(count(run.output, "child exit status 255"), 1) << run.output;
}

TEST(Launcher, TakesACurrentDirectoryOfAnyLength)
{
    TempRunDir dir;
    // One 200-character name keeps within the usual 255-byte limit for a name while making the
    // whole path longer than 200.
    std::string deep(200, 'd');
    mkdir(deep.c_str(), 0755);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    writeSettings();
    writeStub("touch ran; exit 0");
    EXPECT_EQ(launch().outcome, LaunchOutcome::Started);
    EXPECT_TRUE(fileExists("ran"));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

} // namespace
