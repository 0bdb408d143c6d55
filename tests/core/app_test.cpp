// Start-up, frames with the global commands, and shutdown of the whole
// program inside the test, against the scripted fake daemon: the request
// lines in their order, the state file, and the pacing of frames.
#include "support/AppTestRun.h"

#include "core/Config.h"
#include "core/KeyBindings.h"
#include "core/app/FrameSteps.h"
#include "core/StatusBlock.h"
#include "mpdclient/MpdClient.h"
#include "ui/ButtonList.h"
#include "ui/VolButton.h"

#include "support/MpdDaemon.h"
#include "support/UiTestFixture.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <ostream>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The daemon is found playing, so start-up silences it first and the first completed frame lets it
// go on. Nothing clears the request list in this test, so each check compares every control line
// since the start.
TEST_F(AppRun, StartUpPausesAPlayingDaemonUntilTheFirstFrameIsDone)
{
    fake.reply("status", kStatusPlaying);
    // vol is a step, not a percentage. One step is five percent, so step 20 goes out as setvol
    // "100".
    layOut(0, "mode=3\nvol=20\nplaying=1\n");
    startApp();
    EXPECT_TRUE(app.daemonStarted);
    // The status has to come before any control line, because it decides whether a pause is
    // needed. The paused and stopped daemons of the resume table below get no pause "1".
    EXPECT_EQ(fake.requests().at(0), "status");
    EXPECT_EQ(controlLines(), (Lines{"pause \"1\"", "setvol \"100\""}));
    EXPECT_EQ(app.mode, PLBrowserMode);
    EXPECT_EQ(app.volumeStep, 20);
    EXPECT_NE(startOutput.find("target fps=15\naway we go\n"), std::string::npos) << startOutput;

    runFrame(app);
    EXPECT_EQ(controlLines(), (Lines{"pause \"1\"", "setvol \"100\"", "pause \"0\""}));
    EXPECT_TRUE(app.statusBlock.ready);
    runFrame(app);
    runFrame(app);
    EXPECT_EQ(controlLines().size(), 3u);  // the resume happens once
}

// One daemon state combined with one saved state. The expected lines include the setvol of the
// start-up, since the requests are not cleared before the frame.
struct ResumeCase {
    const char* status;
    const char* state;
    Lines expected;  // control lines after the first frame
};

// AppRun already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface. TestWithParam would inherit that base a second time.
class AppResume : public AppRun, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(AppResume, FirstFrameResumesOnlyWhatShouldPlay)
{
    fake.reply("status", GetParam().status);
    layOut(0, GetParam().state);
    startApp();
    runFrame(app);
    EXPECT_EQ(controlLines(), GetParam().expected);
}

// A resume needs both a paused daemon and playing=1 in the file. The stopped daemon in the last
// row stays stopped in spite of playing=1. That row's vol=0 is read as step 10, which gives setvol
// "50".
INSTANTIATE_TEST_SUITE_P(
    Table, AppResume,
    ::testing::Values(ResumeCase{kStatusPaused, "mode=1\nvol=10\nplaying=1\n", {"setvol \"50\"", "pause \"0\""}},
                      ResumeCase{kStatusPaused, "mode=1\nvol=10\nplaying=0\n", {"setvol \"50\""}},
                      ResumeCase{kStatusStopped, "mode=1\nvol=0\nplaying=1\n", {"setvol \"50\""}}));

TEST_F(AppRun, DetachLeavesTheDaemonPlaying)
{
    fake.reply("status", withVolumeLine(kStatusPlaying, "volume: 35\n"));  // step 7
    layOut(0, "mode=1\nvol=7\nplaying=0\n");
    startApp();
    settle();
    EXPECT_EQ(frameWith(DETACH_CLIENT), Lines{});
    EXPECT_TRUE(app.quit);
    EXPECT_TRUE(app.statusBlock.quit);
    fake.clearRequests();
    std::string output = finish();
    EXPECT_EQ(controlLines(), Lines{});
    EXPECT_EQ(fake.requests().back(), "status");
    EXPECT_EQ(readFile(".tarvState"), "mode=1\nvol=7\nplaying=1\n");
    EXPECT_NE(output.find("End status polling thread\n"), std::string::npos);
    EXPECT_NE(output.find("Exited cleanly\n"), std::string::npos);
}

// The pause must reach the daemon before the kill. The file still says playing=1, although the run
// began with playing=0 and ends on a pause, so that a later start knows music was on.
TEST_F(AppRun, ExitAndKillPausesWritesTheStateAndKills)
{
    fake.reply("status", kStatusPlaying);
    layOut(0, "mode=2\nvol=10\nplaying=0\n");
    startApp();
    settle();
    frameWith(EXIT_AND_KILL);
    EXPECT_TRUE(app.quit);
    EXPECT_TRUE(app.killAtExit);
    fake.clearRequests();
    finish();
    EXPECT_EQ(controlLines(), (Lines{"pause \"1\"", "kill"}));
    EXPECT_EQ(readFile(".tarvState"), "mode=2\nvol=10\nplaying=1\n");
}

SDL_Event keyEvent(Uint8 type, SDLKey key)
{
    SDL_Event event {};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    return event;
}

void pushEvent(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

// The App's key bindings run on the wall clock.
void waitPastTheHoldTime()
{
    SDL_Delay(KeyBindings::HoldThresholdMicros / 1000 + 200);
}

SDL_Event touchDown()
{
    SDL_Event event {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    return event;
}

// SDL turns SIGTERM and the window's close button into its quit event.
class AppQuit : public AppRun {
protected:
    void quitLeavesLikeDetach()
    {
        SDL_Event quit {};
        quit.type = SDL_QUIT;
        pushEvent(quit);
        runFrame(app);
        ASSERT_TRUE(app.quit);
        EXPECT_FALSE(app.killAtExit);
        finish();
        EXPECT_EQ(readFile(".tarvState"), "mode=1\nvol=10\nplaying=0\n");
    }
};

TEST_F(AppQuit, TheWindowCloseEventLeavesLikeDetach)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    runFrame(app);
    quitLeavesLikeDetach();
}

// Also past the hold time of a held key (a repeating hold gives its command
// at every frame) or of a still finger (a touch hold at every frame).
struct HeldInput {
    const char* name;
    SDL_Event press;
    friend std::ostream& operator<<(std::ostream& out, const HeldInput& held) { return out << held.name; }
};

class AppQuitWhileHeld : public AppQuit, public ::testing::WithParamInterface<HeldInput> {};

TEST_P(AppQuitWhileHeld, TheQuitEventLeaves)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    settle();
    pushEvent(GetParam().press);
    runFrame(app);
    waitPastTheHoldTime();
    runFrame(app);
    ASSERT_GT(holdTime(app), KeyBindings::HoldThresholdMicros);  // still held, its hold fired
    quitLeavesLikeDetach();
}

INSTANTIATE_TEST_SUITE_P(Table, AppQuitWhileHeld,
                         ::testing::Values(HeldInput{"Down", keyEvent(SDL_KEYDOWN, SDLK_DOWN)}, HeldInput{"touch", touchDown()}));

// A volume command applied at startStep: sent lists the control lines of that one frame, and step
// is the position afterwards. An empty sent means that the command had no effect.
struct VolumeCase {
    int startStep;
    CommandCode command;
    Lines sent;
    int step;
};

class AppVolume : public AppRun, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AppVolume, StepsWithinTheTable)
{
    fake.reply("status", kStatusStopped);
    layOut(0, "mode=1\nvol=" + std::to_string(GetParam().startStep) + "\nplaying=0\n");
    startApp();
    settle();
    app.volumeStep = GetParam().startStep;  // the state file reads 0 as 10
    fake.clearRequests();
    runFrame(app, GetParam().command);
    EXPECT_EQ(controlLines(), GetParam().sent);
    EXPECT_EQ(app.volumeStep, GetParam().step);
    // Entry 0 is the setvol, so the status must be the very next request. At the ends of the table
    // nothing is sent, and at(1) could throw on a list that short.
    if (!GetParam().sent.empty()) {
        EXPECT_EQ(fake.requests().at(1), "status");  // the own status, read at once
    }
}

// The first two rows press against the ends, 20 and 0, and stay there without a request. The
// others move one step and send five times the new step: 10 becomes 11 and sends 55, 19 becomes 20
// and sends 100.
INSTANTIATE_TEST_SUITE_P(Table, AppVolume,
                         ::testing::Values(VolumeCase{20, VOL_UP, {}, 20}, VolumeCase{0, VOL_DOWN, {}, 0},
                                           VolumeCase{1, VOL_DOWN, {"setvol \"0\""}, 0},
                                           VolumeCase{10, VOL_UP, {"setvol \"55\""}, 11},
                                           VolumeCase{19, VOL_UP, {"setvol \"100\""}, 20}));

// Another client sets the volume: the step becomes the one the bar shows for
// it, so that the next press steps from there and the state file saves it.
// A hardware mixer's read-back, within 2 points of the step's own, keeps it.
// Without a mixer the daemon refuses every setvol: the step stays, and its
// refusal is printed once at start-up and once for each press or hold.
TEST_F(AppRun, ARefusedSetvolKeepsTheStepAndIsPrintedOncePerPress)
{
    for (const char* line : {"setvol \"45\"", "setvol \"50\"", "setvol \"55\""})
        fake.reply(line, "ACK [5@0] {setvol} No mixer\n");
    fake.reply("status", withVolumeLine(kStatusStopped, ""));
    layOut();
    startApp();
    const std::string refusal = "unable to set the volume: ACK [5@0] {setvol} No mixer";
    EXPECT_EQ(uitest::linesStarting(startOutput, "unable to"), Lines{refusal});
    settle();
    fake.clearRequests();
    testing::internal::CaptureStdout();
    for (int press = 0; press < 2; ++press) {
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_EQUALS));
        runFrame(app);
        pushEvent(keyEvent(SDL_KEYUP, SDLK_EQUALS));
        runFrame(app);
    }
    pushEvent(keyEvent(SDL_KEYDOWN, SDLK_MINUS));
    runFrame(app);
    waitPastTheHoldTime();
    for (int frame = 0; frame < 3; ++frame)
        runFrame(app);  // the hold repeats at every frame
    pushEvent(keyEvent(SDL_KEYUP, SDLK_MINUS));
    runFrame(app);
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string down = "setvol \"45\"";
    EXPECT_EQ(controlLines(), (Lines{"setvol \"55\"", "setvol \"55\"", down, down, down, down}));
    EXPECT_EQ(uitest::linesStarting(printed, "unable to"), (Lines{refusal, refusal, refusal}));
    EXPECT_EQ(app.volumeStep, 10);
    runFrame(app, DETACH_CLIENT);
    finish();
    EXPECT_EQ(readFile(".tarvState"), "mode=1\nvol=10\nplaying=0\n");
}

struct FollowCase {
    const char* softwareVolume;
    const char* volumeLine;  // of the other client's volume; "" for no mixer
    int step;                // after the poll, from step 10
    const char* nextSetVol;  // the volume-up after it
    friend std::ostream& operator<<(std::ostream& out, const FollowCase& c)
    {
        return out << "softwareVolume=" << c.softwareVolume << " " << (*c.volumeLine ? c.volumeLine : "no mixer");
    }
};

class AppFollowVolume : public AppRun, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(AppFollowVolume, TheStepFollowsAnotherClientsVolume)
{
    VolumeScale table;
    initVolumeScale(table, GetParam().softwareVolume);
    const std::string ownVolume = "volume: " + std::to_string(table[10]) + "\n";
    fake.reply("status", withVolumeLine(kStatusStopped, ownVolume));
    layOut();
    setSetting("softwareVolume", GetParam().softwareVolume);
    startApp();
    settle();
    ASSERT_EQ(app.volumeStep, 10);
    fake.reply("status", withVolumeLine(kStatusStopped, GetParam().volumeLine));
    ASSERT_TRUE(polledChange(VolumeChanged));
    runFrame(app);
    EXPECT_EQ(app.volumeStep, GetParam().step);
    EXPECT_EQ(frameWith(VOL_UP), Lines{GetParam().nextSetVol});
    runFrame(app, DETACH_CLIENT);
    finish();
    EXPECT_EQ(readFile(".tarvState"), "mode=1\nvol=" + std::to_string(GetParam().step + 1) + "\nplaying=0\n");
}

INSTANTIATE_TEST_SUITE_P(Table, AppFollowVolume,
                         ::testing::Values(FollowCase{"on", "volume: 5\n", 1, "setvol \"10\""},
                                           FollowCase{"on", "volume: 52\n", 10, "setvol \"55\""},
                                           FollowCase{"on", "volume: 53\n", 11, "setvol \"60\""},
                                           FollowCase{"on", "volume: 45\n", 9, "setvol \"50\""},
                                           FollowCase{"off", "volume: 13\n", 4, "setvol \"20\""},
                                           FollowCase{"off", "volume: 47\n", 10, "setvol \"50\""},
                                           FollowCase{"off", "volume: 48\n", 11, "setvol \"55\""},
                                           FollowCase{"off", "volume: 43\n", 10, "setvol \"50\""},
                                           FollowCase{"off", "volume: 40\n", 9, "setvol \"45\""},
                                           FollowCase{"on", "", 10, "setvol \"55\""}));

TEST_F(AppRun, OwnRequestsFlagTheirChangeForOneFrame)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    settle();
    // The fan-out sees the own pair of the frame; the frame's end clears it.
    frameWith(VOL_UP);
    EXPECT_EQ(app.ownChanged, 0);
    EXPECT_EQ(app.ownStatus, nullptr);
    app.command = NO_COMMAND;
    // runFrame would clear the own pair before it could be checked, so the test calls the command
    // part of a frame directly and holds the mutex by hand, as a frame does.
    SDL_mutexP(app.statusBlock.mutex);
    frameGlobalCommands(app);
    SDL_mutexV(app.statusBlock.mutex);
    EXPECT_EQ(app.ownChanged, 0);
    app.command = PL_RPT;
    SDL_mutexP(app.statusBlock.mutex);
    frameGlobalCommands(app);
    SDL_mutexV(app.statusBlock.mutex);
    EXPECT_EQ(app.ownChanged, RepeatChanged);
    // Stops the test on a null status, which the next line would dereference.
    ASSERT_NE(app.ownStatus, nullptr);
    EXPECT_EQ(app.ownStatus->state, PlayStateStop);
}

// Written as random/repeat, the combined command walks 00, 10, 11, 01 and back to 00, so each step
// changes one flag and needs one request. The single commands that follow start from 00 again and
// go 10, 11, 01.
TEST_F(AppRun, RandomAndRepeatStepTogetherOneRequestAtATime)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    settle();
    EXPECT_EQ(frameWith(PL_TOGGLE_RND_RPT), Lines{"random \"1\""});
    EXPECT_EQ(frameWith(PL_TOGGLE_RND_RPT), Lines{"repeat \"1\""});
    EXPECT_EQ(frameWith(PL_TOGGLE_RND_RPT), Lines{"random \"0\""});
    EXPECT_EQ(frameWith(PL_TOGGLE_RND_RPT), Lines{"repeat \"0\""});
    EXPECT_EQ(frameWith(PL_RND), Lines{"random \"1\""});
    EXPECT_EQ(frameWith(PL_RPT), Lines{"repeat \"1\""});
    EXPECT_EQ(frameWith(PL_RND), Lines{"random \"0\""});
    EXPECT_EQ(frameWith(LIB_STOP), Lines{"stop"});
}

TEST_F(AppRun, TheModeStepsThroughTheFiveViews)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    runFrame(app);
    struct {
        UiMode from;
        UiMode to;
    } steps[] = {{BrowserMode, PlaylistMode}, {PlaylistMode, FullPlayingMode}, {FullPlayingMode, PLBrowserMode},
                 {PLBrowserMode, BookmarksMode}, {BookmarksMode, BrowserMode}, {MenuMode, BrowserMode},
                 {PlayerSettingsMode, BrowserMode}, {7, BrowserMode}};
    // The first five rows form a closed ring. The menu, the player settings and the bare value 7
    // lie outside it, and from there the command leads back to BrowserMode.
    for (const auto& step : steps) {
        app.mode = step.from;
        app.command = TOGGLE_MODE;
        frameGlobalCommands(app);
        EXPECT_EQ(app.mode, step.to) << "from " << step.from;
        EXPECT_TRUE(app.redraw);
    }
    struct {
        CommandCode command;
        UiMode mode;
    } shows[] = {{SHOW_MENU, MenuMode},          {SHOW_OPTIONS, PlayerSettingsMode}, {SHOW_NOW_PLAYING, FullPlayingMode},
                 {SHOW_LIBRARY, BrowserMode},    {SHOW_PLAYLIST, PlaylistMode},     {SHOW_PLAYLISTS, PLBrowserMode},
                 {SHOW_BOOKMARKS, BookmarksMode}, {SHOW_SETTINGS_PAGE, MenuMode}};
    // The mode carries over from row to row, and no two neighbouring rows expect the same one, so
    // a command that did nothing would fail its own row. The loop above leaves BrowserMode, which
    // differs from the first row too.
    for (const auto& show : shows) {
        app.command = show.command;
        frameGlobalCommands(app);
        EXPECT_EQ(app.mode, show.mode) << "command " << show.command;
    }
}

TEST_F(AppRun, LockWithEqualClocksOnlyTogglesTheBacklight)
{
    // A playing daemon is the state in which a clock change sends pauses, as LockRun shows, so the
    // empty lists here mean that no change was attempted.
    fake.reply("status", kStatusPlaying);
    layOut();
    startApp();
    settle();
    EXPECT_EQ(frameWith(LOCK), Lines{});
    EXPECT_TRUE(app.hardware->backlightOff);
    EXPECT_EQ(frameWith(LOCK), Lines{});
    EXPECT_FALSE(app.hardware->backlightOff);
}

// sent is expected twice, for the frame that locks and for the one that unlocks.
struct LockCase {
    const char* status;
    Lines sent;
};

class LockRun : public AppRun, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockRun, ALockedClockPausesAroundTheChangeOnlyWhilePlaying)
{
    fake.reply("status", GetParam().status);
    layOut();
    setSetting("cpuSpeedLocked", "100");
    startApp();
    settle();
    // GoogleTest allows one capture of stdout at a time. This one begins after the start-up, so
    // the clock message found below comes from the lock frames.
    testing::internal::CaptureStdout();
    EXPECT_EQ(frameWith(LOCK), GetParam().sent);
    EXPECT_TRUE(app.hardware->backlightOff);
    EXPECT_EQ(app.hardware->register16(0x910), 0x2004); // 100 MHz
    EXPECT_EQ(frameWith(LOCK), GetParam().sent);
    EXPECT_EQ(app.hardware->register16(0x910), 0x4904); // back to 200 MHz
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("setting clock to 100\n"), std::string::npos);
}

// The clock registers are checked in every row, so the clock changes in all three states, while
// the pause and resume around it are sent for the playing daemon alone.
INSTANTIATE_TEST_SUITE_P(ByState, LockRun,
    ::testing::Values(LockCase {kStatusPlaying, {"pause \"1\"", "pause \"0\""}}, LockCase {kStatusPaused, {}},
        LockCase {kStatusStopped, {}}));

TEST_F(AppRun, WithoutADaemonOnlyTheLocalPartsRun)
{
    layOut(2, "");  // the launcher fails; no state file is needed then
    startApp();
    EXPECT_FALSE(app.daemonStarted);
    EXPECT_EQ(app.conn(), nullptr);
    EXPECT_EQ(app.mode, PlayerSettingsMode);
    EXPECT_EQ(app.volumeStep, 10);
    runFrame(app);
    for (CommandCode command : {VOL_UP, VOL_UP, PL_RND, PL_RPT, PL_TOGGLE_RND_RPT, LIB_STOP, UPDATE_DB})
        runFrame(app, command);
    // The two VOL_UP commands still move the step from 10 to 12, though there is no connection to
    // send a setvol on.
    EXPECT_EQ(app.volumeStep, 12);
    runFrame(app, LOCK);
    EXPECT_TRUE(app.hardware->backlightOff);
    runFrame(app, EXIT_AND_KILL);
    std::string output = finish();
    EXPECT_EQ(fake.connectionCount(), 0);
    EXPECT_FALSE(fileExists(".tarvState"));
    EXPECT_NE(output.find("Exited cleanly\n"), std::string::npos);
}

TEST_F(AppRun, AnExceptionInAFrameReleasesTheMutexAndEndsTheThread)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    settle();
    // As a view that throws inside a frame leaves it: the mutex held.
    SDL_mutexP(app.statusBlock.mutex);
    // Tells abortRun that this thread holds the mutex and has to release it. If it stayed locked,
    // the status thread could not get it to free its status, and waiting for that thread would not
    // end.
    app.holdsMutex = true;
    testing::internal::CaptureStdout();
    abortRun(app);
    std::string output = testing::internal::GetCapturedStdout();
    // The thread frees its status under the mutex before it ends.
    EXPECT_EQ(app.statusThread, nullptr);
    EXPECT_FALSE(app.holdsMutex);
    EXPECT_NE(output.find("End status polling thread\n"), std::string::npos);
    EXPECT_EQ(controlLines(), Lines{"setvol \"50\""});  // a stopped daemon is not resumed
}

TEST_F(AppRun, TheLaidOutSkinIsSavedAsTheUsersChoice)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    // The pictures come from skins/default, which the settings view never
    // offers; the skin the user has is "plain".
    EXPECT_EQ(app.config->getItem("skin"), "default");
    // While running, "skin" names the directory the pictures came from, and the user's choice is
    // kept under "realSkin". Saving has to write the latter as skin, or the choice would be lost.
    EXPECT_EQ(app.config->getItem("realSkin"), "plain");
    app.config->saveConfigFile();
    // The line breaks on both sides make this match a whole line, so an entry such as
    // realSkin=plain does not satisfy it.
    EXPECT_NE(readFile("tarvu.conf").find("\nskin=plain\n"), std::string::npos);
}

TEST_F(AppRun, AMissingBackgroundGivesABlackOne)
{
    fake.reply("status", kStatusStopped);
    layOut();
    unlink("skins/default/bg.png");
    startApp();
    EXPECT_NE(startOutput.find("Unable to load skin image: "), std::string::npos);
    ASSERT_NE(app.background, nullptr);
    EXPECT_EQ(app.background->w, 320);
    EXPECT_EQ(app.background->h, 240);
}

// A bg.png saved as a grey PNG with a transparent grey shows its greys, its
// transparent grey as that grey: the background is opaque.
TEST_F(AppRun, AGreyBackgroundWithATransparentGreyShowsGrey)
{
    fake.reply("status", kStatusStopped);
    layOut();
    const std::string command = "convert -size 320x240 xc:'gray(150)' -fill 'gray(60)' -draw 'rectangle 0,0 159,119' "
                                "-transparent 'gray(60)' png:skins/default/bg.png";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    startApp();
    ASSERT_NE(app.background, nullptr);
    EXPECT_EQ(app.background->flags & SDL_SRCCOLORKEY, 0u);
    const auto rgbAt = [](SDL_Surface* surface, int x, int y) {
        const Uint32 pixel = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
        Uint8 r, g, b;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return std::vector<int>{r, g, b};
    };
    EXPECT_EQ(rgbAt(app.background, 240, 180), (std::vector<int>{150, 150, 150}));
    EXPECT_EQ(rgbAt(app.background, 80, 60), (std::vector<int>{60, 60, 60}));
}

TEST_F(AppRun, AMainFontWithoutRowHeightEndsTheStartUp)
{
    fake.reply("status", kStatusPlaying);
    layOut();
    // Settings win over the skin: the first occurrence of a key counts.
    std::string settings = readFile("tarvu.conf");
    writeFile("tarvu.conf", "sk_font_main_extra_spacing=0\n" + settings);
    useFakeClock();
    testing::internal::CaptureStdout();
    // This start-up is meant to fail, so the test calls runApp itself and sets up the clock and
    // the capture on its own.
    int result = runApp(app);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(result, 0);
    EXPECT_NE(output.find("Process Exception: The main font gives a row height of 0"), std::string::npos) << output;
    // The pause sent at the start is taken back when start-up fails. No setvol appears, so the
    // failure comes before the volume is set.
    EXPECT_EQ(controlLines(), (Lines{"pause \"1\"", "pause \"0\""}));  // the daemon plays on
}

TEST_F(AppRun, FramesArePacedToTheBudget)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    // The budget is in microseconds: 1000000 / 15 gives 66666 in whole numbers.
    EXPECT_EQ(app.frameBudget, 66666);
    runFrame(app);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 66666);
    EXPECT_EQ(app.frameLength, 66666);

    // A frame that overruns its budget does not sleep.
    workPerRead = 40000;
    // With 40000 added per clock read, two reads make 80000, which is past the budget of 66666, so
    // no second sleep is recorded.
    runFrame(app);
    EXPECT_EQ(sleeps.size(), 1u);
    EXPECT_GE(app.frameLength, 66666);
    workPerRead = 0;

    // Over five seconds of frames the rate meter reads the frame rate.
    for (int frame = 0; frame < 80; ++frame)
        runFrame(app);
    // 80 frames of 66666 microseconds make about 5.33 seconds, just enough to pass the five
    // seconds the meter needs.
    EXPECT_EQ(app.measuredRate, 15);
}

TEST_F(AppRun, AMouseMotionCostsNoFrame)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    runFrame(app);
    int frames = app.framesRun;
    size_t slept = sleeps.size();
    SDL_Event motion;
    motion.type = SDL_MOUSEMOTION;
    motion.motion.state = 0;
    motion.motion.x = 10;
    motion.motion.y = 10;
    motion.motion.xrel = 1;
    motion.motion.yrel = 1;
    ASSERT_EQ(SDL_PushEvent(&motion), 0);
    // The command is handed in together with the motion, so the unchanged step shows that the call
    // ended before commands were handled, and the two counters show that it was neither counted
    // nor paced.
    runFrame(app, VOL_UP);
    EXPECT_EQ(app.framesRun, frames);
    EXPECT_EQ(sleeps.size(), slept);
    EXPECT_EQ(app.volumeStep, 10);  // no command was handled
}

TEST_F(AppRun, TheFpsSettingSetsTheBudget)
{
    fake.reply("status", kStatusStopped);
    layOut();
    setSetting("fps", "25");
    startApp();
    // 1000000 / 25 = 40000 microseconds.
    EXPECT_EQ(app.frameBudget, 40000);
    EXPECT_NE(startOutput.find("target fps=25\n"), std::string::npos);
}

// The real daemon stopped with SIGSTOP: the program pays one time-out for
// it, then frames run at once and navigation answers while every request
// fails at once; after SIGCONT playback control works again; and, stopped
// again, the program leaves at once.
class HungDaemonRun : public AppRun {
protected:
    // How long one frame with that command takes, in wall-clock time.
    std::chrono::milliseconds timedFrame(CommandCode command)
    {
        auto start = std::chrono::steady_clock::now();
        runFrame(app, command);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    // The daemon's random flag, read on a connection of the test's own.
    int daemonRandom()
    {
        // A separate connection keeps this reading independent of the state the program's own link
        // is in. A status that cannot be read gives -1, which matches neither off nor on.
        MpdConnection* own = linkOpen("127.0.0.1", daemon.port(), 2.0f);
        reqStatus(own);
        MpdStatus* status = linkReadStatus(own);
        linkFinish(own);
        int random = status ? status->random : -1;
        statusFree(status);
        linkClose(own);
        return random;
    }
    // Resumes the daemon whatever the test's outcome.
    void TearDown() override { kill(daemon.pid(), SIGCONT); }

    // GoogleTest runs TearDown before it destroys the fixture's members, so the daemon is
    // continued before this destructor runs.
    MpdDaemon daemon;
};

TEST_F(HungDaemonRun, FramesGoOnWhileTheDaemonHangsAndControlComesBackAfterIt)
{
    layOut();
    setSetting("port", std::to_string(daemon.port()));
    // A short time-out lets the frame that pays for it stay under 2500 ms, while the 300 ms limit
    // on later frames leaves no room for another one.
    setSetting("timeout", "1");
    startApp();
    settle();
    // Random has to be off at first, or the final check for 1 would not show that the program
    // turned it on.
    ASSERT_EQ(daemonRandom(), 0);

    ASSERT_EQ(kill(daemon.pid(), SIGSTOP), 0);
    EXPECT_LT(timedFrame(PL_RND).count(), 2500); // the one time-out
    int framesBefore = app.framesRun;
    UiMode modeBefore = app.mode;
    std::chrono::milliseconds slowest(0);
    for (CommandCode command : {DOWN, UP, TOGGLE_MODE, VOL_UP, PL_RND, LIB_STOP, NO_COMMAND, NO_COMMAND}) {
        for (int i = 0; i < 5; ++i) {
            slowest = std::max(slowest, timedFrame(command));
            SDL_Delay(40); // the status thread polls between frames
        }
    }
    // Five toggles in the loop lead round the five views to the starting one, which would look as
    // if navigation had not answered. This sixth makes a difference: from mode 1, (1 + 6) % 5 is
    // 2. It is also the 41st frame, after 8 commands of 5 frames each.
    slowest = std::max(slowest, timedFrame(TOGGLE_MODE));
    EXPECT_EQ(app.framesRun, framesBefore + 41);
    EXPECT_EQ(app.mode, (modeBefore + 6) % 5); // navigation answered, six steps on
    EXPECT_LT(slowest.count(), 300);

    ASSERT_EQ(kill(daemon.pid(), SIGCONT), 0);
    int random = -1;
    // Control may take a while to return after SIGCONT, so the command is repeated up to 40 times
    // until the daemon itself reports random on. Each attempt is meant to end in a request for on,
    // as plain toggling could leave it off again.
    for (int attempt = 0; attempt < 40 && random != 1; ++attempt) {
        if (app.random)
            runFrame(app, PL_RND); // back to off: the next one turns it on
        runFrame(app, PL_RND);
        SDL_Delay(50);
        random = daemonRandom();
    }
    EXPECT_EQ(random, 1);

    ASSERT_EQ(kill(daemon.pid(), SIGSTOP), 0);
    timedFrame(PL_RND); // pays the time-out again
    // The time-out was paid in the frame before, so this measures the leaving alone.
    auto start = std::chrono::steady_clock::now();
    runFrame(app, DETACH_CLIENT);
    std::string output = finish();
    auto leaving = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(leaving.count(), 2000);
    EXPECT_NE(output.find("Exited cleanly\n"), std::string::npos) << output;
}

} // namespace

// The laid-out skin's bottom band: seek bar, volume and random/repeat.
TEST_F(AppRun, TheSkinsButtonsTakeTheirTapsAndDrawOverTheView)
{
    fake.reply("status", kStatusStopped);
    layOut();
    startApp();
    settle();
    ASSERT_NE(app.buttonList, nullptr);
    EXPECT_NE(app.buttonList->vol, nullptr);
    EXPECT_NE(app.buttonList->rndrpt, nullptr);
    EXPECT_NE(app.buttonList->seek, nullptr);

    app.touchPoint[0] = 300;  // inside the random/repeat button
    app.touchPoint[1] = 229;
    // With both flags off, the tap acts as the first step of the combined random and repeat
    // command.
    EXPECT_EQ(frameWith(TOUCH_TAP), Lines{"random \"1\""});

    // Asks for a full repaint, so that the volume bar is drawn in this frame even though its value
    // has not changed.
    app.redraw = true;
    runFrame(app);
    const SDL_Rect volume = app.buttonList->vol->clipRect;
    int drawn = 0;
    // SDL requires a surface that needs locking to be locked before its pixels are read directly.
    SDL_LockSurface(app.screen);
    SDL_LockSurface(app.background);
    for (int y = volume.y; y < volume.y + volume.h; ++y)
        for (int x = volume.x; x < volume.x + volume.w; ++x) {
            // pitch counts bytes and can be larger than the visible row, so it is divided by the
            // four bytes of a pixel to step down in Uint32 units. This relies on both surfaces
            // having 32 bits per pixel.
            const Uint32* onScreen = static_cast<const Uint32*>(app.screen->pixels) + y * app.screen->pitch / 4 + x;
            const Uint32* under = static_cast<const Uint32*>(app.background->pixels) + y * app.background->pitch / 4 + x;
            drawn += *onScreen != *under;
        }
    SDL_UnlockSurface(app.background);
    SDL_UnlockSurface(app.screen);
    EXPECT_GT(drawn, 0) << "the volume bar over the background";
}
