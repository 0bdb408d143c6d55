// The full-screen player in a started program against the real daemon: after
// a song change the new song's cover reaches the screen through the
// album-art thread.
#include "core/app/App.h"
#include "mpdclient/MpdClient.h"
#include "support/CoreTestDirs.h"
#include "support/MpdDaemon.h"
#include "support/UiTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

using namespace uitest;

namespace {

using Clock = std::chrono::steady_clock;

// The demo library's album with a cover (a light disc on a gradient) and
// an album without one, which shows the default picture.
const char* const kCoverSong = "Mira Solano/Quiet Rooms/01 Blue Hour.flac";
const char* const kPlainSong = "Kōji Arai/Forest Radio/01 Moss.flac";
const Rgb kCoverDisc{243, 233, 210};

// Compares each channel on its own, with a limit of 24 left out: a red of 220 is near the disc's
// 243 (23 apart), 219 is not.
bool near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
}

std::string demoLibrary()
{
    // The initialiser of a static local runs once per process, so later calls reuse the library
    // built by the first.
    static const std::string dir = [] {
        std::string path = std::string(TARVU_BINARY_DIR) + "/demo-library";
        MpdDaemon::makeLibrary(path, "--demo");
        return path;
    }();
    return dir;
}

void send(MpdConnection* conn, const std::function<void(MpdConnection*)>& request)
{
    // The assertion is fatal only for this helper: a failed request returns from here, while the
    // calling test goes on with its next line.
    request(conn);
    linkFinish(conn);
    ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
}

}  // namespace

TEST(FullPlayerEndToEnd, NewCoverReachesTheScreen)
{
    MpdDaemon daemon(demoLibrary());
    TempRunDir dir;
    std::string layout = std::string(TARVU_SOURCE_DIR) + "/scripts/layout '" + dir.path + "' --port "
        + std::to_string(daemon.port()) + " --music '" + daemon.musicDir() + "' >/dev/null";
    ASSERT_EQ(0, std::system(layout.c_str()));
    // Puts a script that succeeds at once at this path. The daemon under test is the one started
    // above, on its own port.
    writeFile("mpd/mpd", "#!/bin/sh\nexit 0\n");
    writeFile(".tarvState", "mode=2\nvol=10\nplaying=0\n");

    MpdConnection* control = linkOpen("127.0.0.1", daemon.port(), 5.0f);
    ASSERT_EQ(ErrNone, control->errorKind) << control->errorText;
    // The order sets the queue: after the clear the plain song takes position 0 and the cover song
    // position 1, so playing 0 and a later "next" lands on the cover.
    send(control, reqClear);
    send(control, [](MpdConnection* c) { reqAdd(c, kPlainSong); });
    send(control, [](MpdConnection* c) { reqAdd(c, kCoverSong); });
    send(control, [](MpdConnection* c) { reqPlay(c, 0); });

    App app;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, startUp(app));
    ASSERT_EQ(FullPlayingMode, app.mode);
    // Start plus half the size gives the middle of the art panel, the point where the cover has
    // its disc.
    const int x = app.config->getItemAsNum("sk_full_art_x") + app.config->getItemAsNum("sk_full_art_width") / 2;
    const int y = app.config->getItemAsNum("sk_full_art_y") + app.config->getItemAsNum("sk_full_art_height") / 2;

    // Frames until the panel's centre shows what is wanted; the time it took.
    auto framesUntil = [&](const std::function<bool(const Rgb&)>& shown, int timeoutMs) {
        // The limit is checked between frames only, so a slow frame can overrun it. The result is
        // -1 on a timeout, hence the tests for >= 0. It is written as a long because both returns
        // of the lambda must have one type.
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
            runFrame(app);
            if (shown(pixelAt(app.screen, x, y)))
                return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        }
        return -1L;
    };

    // Black would mean that nothing is drawn yet, and the disc's colour that the wrong song's
    // picture is up. Waiting for neither ensures that the later match comes from the song change.
    const long firstPicture = framesUntil([](const Rgb& c) { return c != kBlack && !near(c, kCoverDisc); }, 20000);
    EXPECT_GE(firstPicture, 0) << "the default picture never showed";

    send(control, reqNext);
    const long cover = framesUntil([](const Rgb& c) { return near(c, kCoverDisc); }, 20000);
    // The program is shut down before the capture is read, so that the art thread's closing line
    // is in the text. The cover is judged only afterwards, so a timeout still ends the program in
    // order.
    runFrame(app, DETACH_CLIENT);
    shutDown(app);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_GE(cover, 0) << "the cover never showed\n" << printed;
    std::printf("the cover reached the screen %ld ms after the song change\n", cover);
    RecordProperty("cover_ms", static_cast<int>(cover));
    EXPECT_NE(std::string::npos, printed.find("End art-loading thread"));
    linkClose(control);
}
