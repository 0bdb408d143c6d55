// The whole program's frames, screen by screen, against the real daemon with
// a song playing, under SDL's dummy video driver (no popup or keyboard open):
//
//   --frames       for scripts/measure-frames, under callgrind with
//                  --collect-atstart=no: in each mode, collection is switched
//                  on around a short and a long run of idle frames (no input,
//                  the polled and own change flags held at 0) and around one
//                  frame with redraw set, and each is dumped under its label
//                  ("SETUP mode M idle N", "SETUP mode M redraw"); SETUP is
//                  "default" (the default skin, every mode), "classic" (the
//                  classic skin, the modes the overlay works in) and
//                  "classic+overlay" (the same with the overlay shown);
//   --peak-memory  for scripts/measure-memory: a 20,000-song library and
//                  song database, a 10,000-entry queue, every screen shown
//                  once, a 1000x1000 cover in the full-screen player and the
//                  all-songs list open; the program runs in a fresh process
//                  of this benchmark (--peak-memory-in DIR), which prints its
//                  peak resident size.
//
// The frame clock is the program's own seam: it moves only when a frame
// sleeps, so every frame is one frame budget long and nothing waits.
#include "core/CommandCode.h"
#include "core/UiMode.h"
#include "core/app/App.h"
#include "mpdclient/MpdClient.h"
#include "support/DaemonView.h"
#include "support/MpdDaemon.h"
#include "support/RunLayout.h"
#include "views/Browser.h"
#include "views/Playlist.h"

#include <SDL.h>
#include <valgrind/callgrind.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const UiMode kModes[] = {BrowserMode,   PlaylistMode, FullPlayingMode,   PLBrowserMode,
                         BookmarksMode, MenuMode,     PlayerSettingsMode};
// The full-screen player and the menu hide the overlay.
const UiMode kOverlayModes[] = {BrowserMode, PlaylistMode, PLBrowserMode, BookmarksMode, PlayerSettingsMode};
constexpr int kShortIdleRun = 20;
constexpr int kLongIdleRun = 220;

std::string scratchDir()
{
    return makeScratchDir("tarvu-bench-screens");
}

void useBudgetClock(App& app, std::int64_t& now)
{
    app.clock.now = [&now] { return now; };
    app.clock.sleep = [&now](std::int64_t micros) { now += micros; };
}

// A run directory pointed at the daemon, the program's launcher a stub that
// reports the daemon started.
std::string layOutFor(const MpdDaemon& daemon, const std::string& state)
{
    const std::string runDir = scratchDir();
    if (!layOutRunDir(runDir, daemon.port(), daemon.musicDir()))
        throw std::runtime_error("layout failed");
    stubDaemonLauncher(runDir, 0);
    std::ofstream(runDir + "/.tarvState", std::ios::trunc) << state;
    return runDir;
}

// Frames until the status thread's first poll has reached the frame and
// the queue is loaded.
void settle(App& app, int queueLength)
{
    for (int frame = 0; frame < 400; ++frame) {
        runFrame(app);
        SDL_mutexP(app.statusBlock.mutex);
        bool polled = app.statusBlock.status != nullptr;
        SDL_mutexV(app.statusBlock.mutex);
        if (polled && app.playlist && app.playlist->songCount() >= queueLength)
            return;
        SDL_Delay(20);
    }
    throw std::runtime_error("the program did not load the queue");
}

// Shows a mode and lets it finish what its first draws start (pictures on
// the art thread included); the glyphs of its texts are then cached.
void showMode(App& app, UiMode mode)
{
    app.mode = mode;
    app.redraw = true;
    for (int round = 0; round < 3; ++round) {
        for (int frame = 0; frame < 10; ++frame)
            runFrame(app);
        SDL_Delay(600);
        app.redraw = true;
    }
    for (int frame = 0; frame < 30; ++frame)
        runFrame(app);
}

void measureIdleFrames(App& app, int frames, const std::string& label)
{
    CALLGRIND_TOGGLE_COLLECT;
    for (int frame = 0; frame < frames; ++frame)
        runFrame(app);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

void measureRedrawFrame(App& app, const std::string& label)
{
    app.redraw = true;
    CALLGRIND_TOGGLE_COLLECT;
    runFrame(app);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

void leave(App& app)
{
    runFrame(app, DETACH_CLIENT);
    shutDown(app);
}

// The idle runs and the redraw frame of the mode shown, under name + " idle N"
// and name + " redraw".
void measureMode(App& app, const std::string& name)
{
    measureIdleFrames(app, kShortIdleRun, name + " idle " + std::to_string(kShortIdleRun));
    measureIdleFrames(app, kLongIdleRun, name + " idle " + std::to_string(kLongIdleRun));
    measureRedrawFrame(app, name + " redraw");
}

std::string modeName(const std::string& setup, UiMode mode)
{
    return setup + " mode " + std::to_string(mode);
}

// Starts the program in the current directory on the budget clock `now`
// and lets it load the queue.
void startAndSettle(App& app, std::int64_t& now, int queueLength)
{
    useBudgetClock(app, now);
    if (startUp(app) != 0)
        throw std::runtime_error("start-up failed");
    settle(app, queueLength);
}

// Starts the program, stops its polls, measures and leaves.
void runProgram(int queueLength, const std::function<void(App&)>& measure)
{
    App app;
    std::int64_t now = 0;
    startAndSettle(app, now, queueLength);
    // The polled flags stay 0 from here on: no more polls.
    app.statusBlock.quit = true;
    SDL_WaitThread(app.statusThread, nullptr);
    app.statusThread = nullptr;
    measure(app);
    leave(app);
}

void measureDefaultSkin(App& app)
{
    for (UiMode mode : kModes) {
        showMode(app, mode);
        measureMode(app, modeName("default", mode));
    }
}

void measureClassicSkin(App& app)
{
    for (UiMode mode : kOverlayModes) {
        showMode(app, mode);
        measureMode(app, modeName("classic", mode));
        runFrame(app, SHOW_CONTROLS);
        showMode(app, mode);
        if (!app.overlayShown)
            throw std::runtime_error("the overlay did not show");
        measureMode(app, modeName("classic+overlay", mode));
        runFrame(app, SHOW_CONTROLS);
    }
}

int runFrames()
{
    MpdDaemon daemon;
    const std::vector<LibrarySong> songs = MpdDaemon::librarySongs(daemon.musicDir());
    const std::string runDir = layOutFor(daemon, "mode=0\nvol=10\nplaying=1\n");
    fillSongDbInChild(daemon.port(), runDir + "/songdb");
    fillQueue(daemon.port(), songs, songs.size());
    DaemonView view(daemon.port());
    view.send([](MpdConnection* conn) { reqRepeat(conn, 1); });
    view.send([](MpdConnection* conn) { reqPlay(conn, 0); });
    if (chdir(runDir.c_str()) != 0)
        throw std::runtime_error("cannot enter " + runDir);
    const int queueLength = static_cast<int>(songs.size());
    runProgram(queueLength, measureDefaultSkin);
    if (!setRunSetting(runDir, "skin", "classic"))
        throw std::runtime_error("cannot set the skin");
    runProgram(queueLength, measureClassicSkin);
    std::filesystem::remove_all(runDir);
    return 0;
}

// A picture of the given size as the album art of the first song's folder,
// under an album-art root of the run directory's own.
void addCover(const std::string& runDir, const LibrarySong& song, int size)
{
    const std::string artRoot = runDir + "/art/";
    const std::string folder = artRoot + song.path.substr(0, song.path.rfind('/') + 1);
    std::filesystem::create_directories(folder);
    const std::string side = std::to_string(size);
    const std::string convert =
        "convert -size " + side + "x" + side + " gradient:navy-orange '" + folder + "cover.jpg'";
    if (std::system(convert.c_str()) != 0)
        throw std::runtime_error("cannot make the cover picture");
    if (!setRunSetting(runDir, "albumArtRoot", artRoot))
        throw std::runtime_error("cannot set albumArtRoot");
}

constexpr int kMemoryLibrarySongs = 20000;
constexpr int kMemoryQueueEntries = 10000;

// The program's part of the memory run, in a process of its own (so that
// none of the preparation counts in its peak), in the prepared run directory.
int showEveryScreenAndReportPeak(const char* runDir)
{
    if (chdir(runDir) != 0)
        throw std::runtime_error(std::string("cannot enter ") + runDir);
    App app;
    std::int64_t now = 0;
    startAndSettle(app, now, kMemoryQueueEntries);
    for (UiMode mode : kModes)
        showMode(app, mode);
    // Last the library's all-songs list, which stays open.
    showMode(app, BrowserMode);
    const int exitStatus = openAllSongsAndReportPeak(app, kMemoryQueueEntries, kMemoryLibrarySongs);
    leave(app);
    return exitStatus;
}

int runPeakMemory()
{
    MpdDaemon daemon(generatedLibrary(kMemoryLibrarySongs));
    const std::string runDir = layOutFor(daemon, "mode=1\nvol=10\nplaying=1\n");
    {
        const std::vector<LibrarySong> songs = MpdDaemon::librarySongs(daemon.musicDir());
        addCover(runDir, songs.front(), 1000);
        fillQueue(daemon.port(), songs, kMemoryQueueEntries);
    }
    fillSongDbInChild(daemon.port(), runDir + "/songdb");
    DaemonView(daemon.port()).send([](MpdConnection* conn) { reqPlay(conn, 0); });

    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "bench_screens", "--peak-memory-in", runDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(runDir);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0)
            return runFrames();
        if (std::strcmp(argv[i], "--peak-memory") == 0)
            return runPeakMemory();
        if (std::strcmp(argv[i], "--peak-memory-in") == 0 && i + 1 < argc)
            return showEveryScreenAndReportPeak(argv[i + 1]);
    }
    std::fprintf(stderr, "usage: bench_screens --frames | --peak-memory\n");
    return 2;
}
