// A laid-out run directory with a stub daemon launcher and the scripted fake
// daemon on its port, for start-up, frames and shutdown inside the test.
#pragma once

#include "core/app/App.h"
#include "core/Gp2xHardware.h"
#include "support/FakeMpd.h"

#include "support/CoreTestDirs.h"
#include "support/RunLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline const char* const kStatusPlaying =
    "volume: 50\nrepeat: 0\nrandom: 0\nplaylist: 2\nplaylistlength: 0\nstate: play\nOK\n";
inline const char* const kStatusPaused =
    "volume: 50\nrepeat: 0\nrandom: 0\nplaylist: 2\nplaylistlength: 0\nstate: pause\nOK\n";
inline const char* const kStatusStopped =
    "volume: 50\nrepeat: 0\nrandom: 0\nplaylist: 2\nplaylistlength: 0\nstate: stop\nOK\n";

// One of the statuses above with another volume line: "volume: 35\n", or ""
// for a daemon without a mixer.
inline std::string withVolumeLine(const std::string& status, const std::string& volumeLine)
{
    return volumeLine + status.substr(status.find('\n') + 1);
}

class AppRun : public ::testing::Test {
protected:
    // Lays out the run directory; `launcherExit` is the stub daemon's exit status.
    void layOut(int launcherExit = 0, const std::string& state = "mode=1\nvol=10\nplaying=0\n")
    {
        mkdir("music", 0755);
        ASSERT_TRUE(layOutRunDir(dir.path, fake.port(), dir.path + "/music"));
        stubDaemonLauncher(dir.path, launcherExit);
        if (state.empty())
            unlink(".tarvState");
        else
            writeFile(".tarvState", state);
    }

    // Replaces one line of the laid-out settings.
    void setSetting(const std::string& key, const std::string& value)
    {
        ASSERT_TRUE(setRunSetting(".", key, value));
    }

    // A clock that moves only when the frame sleeps (plus `workPerRead` on
    // every reading), so that frames are fast and their times exact.
    void useFakeClock()
    {
        app.clock.now = [this] {
            std::int64_t now = fakeNow;
            fakeNow += workPerRead;
            return now;
        };
        app.clock.sleep = [this](std::int64_t micros) {
            sleeps.push_back(micros);
            fakeNow += micros;
        };
    }

    void startApp()
    {
        useFakeClock();
        testing::internal::CaptureStdout();
        int result = startUp(app);
        startOutput = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << startOutput;
    }

    // The request lines of the daemon's controls, in order (the polls and
    // the views' own reading left out).
    std::vector<std::string> controlLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : fake.requests()) {
            for (const char* word : {"pause ", "setvol ", "random ", "repeat ", "stop", "kill"}) {
                if (line.compare(0, std::string(word).size(), word) == 0) {
                    lines.push_back(line);
                    break;
                }
            }
        }
        return lines;
    }

    // Runs a frame with that command, returning the control lines it sent.
    std::vector<std::string> frameWith(CommandCode command)
    {
        fake.clearRequests();
        runFrame(app, command);
        return controlLines();
    }

    // Runs the first frame and waits until the status thread's first poll
    // has been taken by a frame, so that later polls flag nothing.
    void settle()
    {
        runFrame(app);
        for (int frame = 0; frame < 50 && !hasPolledStatus(); ++frame)
            SDL_Delay(20);
        ASSERT_TRUE(hasPolledStatus());
        runFrame(app);
    }

    // Waits, between frames, until a poll flags one of `changes`.
    bool polledChange(ChangeFlags changes)
    {
        for (int wait = 0; wait < 100; ++wait) {
            SDL_mutexP(app.statusBlock.mutex);
            const bool flagged = (app.statusBlock.changed & changes) != 0;
            SDL_mutexV(app.statusBlock.mutex);
            if (flagged)
                return true;
            SDL_Delay(20);
        }
        return false;
    }

    bool hasPolledStatus() { return hasPolledStatus(app); }

    // The status thread writes the status under the program's mutex.
    static bool hasPolledStatus(App& run)
    {
        SDL_mutexP(run.statusBlock.mutex);
        bool polled = run.statusBlock.status != nullptr;
        SDL_mutexV(run.statusBlock.mutex);
        return polled;
    }

    std::string finish()
    {
        testing::internal::CaptureStdout();
        shutDown(app);
        return testing::internal::GetCapturedStdout();
    }

    TempRunDir dir;
    FakeMpd fake;
    App app;
    std::string startOutput;
    std::int64_t fakeNow = 0;
    std::int64_t workPerRead = 0;
    std::vector<std::int64_t> sleeps;
};
