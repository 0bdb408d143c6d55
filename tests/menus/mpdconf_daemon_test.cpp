// The rewritten "mpd.conf" of a laid-out run directory starts Debian's
// daemon through the layout's mpd/mpd, which then serves the new music folder.
#include "core/CommandCode.h"
#include "core/Config.h"
#include "menus/PlayerSettings.h"
#include "mpdclient/MpdClient.h"
#include "support/CoreTestDirs.h"
#include "support/MpdDaemon.h"
#include "support/RunLayout.h"

#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

// Checks the condition every 50 ms on the steady clock, which a change of the system time does not
// move. The call after the deadline catches a condition that came true during the final sleep, and
// gives a zero timeout one check.
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The daemon started from the run directory, stopped by its pid file's PID.
struct StartedDaemon {
    // Runs also when an ASSERT leaves the test early. The relative path needs the run directory
    // still in place, so the object has to be declared after the TempRunDir and thus be destroyed
    // before it.
    ~StartedDaemon()
    {
        std::string text = readFile(".pid");
        pid_t pid = text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
        // Zero and negative values address process groups in kill, so they are skipped. Signal 0
        // sends nothing and merely tells whether the process still exists, which ends the wait
        // once the daemon is gone.
        if (pid > 0 && kill(pid, SIGTERM) == 0)
            waitFor([pid] { return kill(pid, 0) != 0; }, 5000);
    }
};

std::vector<std::string> songPaths(MpdConnection* conn)
{
    std::vector<std::string> paths;
    reqListAll(conn, "");
    // Each entity is freed here after its path is copied; kinds other than 1 add no path.
    while (MpdEntity* entity = linkNextEntity(conn)) {
        if (entity->kind == 1)
            paths.push_back(entity->song->file);
        entityFree(entity);
    }
    return paths;
}

}  // namespace

TEST(MpdConfDaemon, TheRewrittenFileStartsTheDaemonOnTheNewMusicFolder)
{
    const std::string library = MpdDaemon::testLibraryDir();
    const LibrarySong song = MpdDaemon::librarySongs(library).front();
    TempRunDir dir;
    mkdir("music", 0755);
    const std::string newMusic = dir.path + "/new music";
    const std::string songName = std::filesystem::path(song.path).filename().string();
    std::filesystem::create_directories(newMusic);
    std::filesystem::copy_file(library + "/" + song.path, newMusic + "/" + songName);

    const int port = freeLoopbackPort();
    std::string layout = std::string(TARVU_SOURCE_DIR) + "/scripts/layout '" + dir.path + "' --port "
        + std::to_string(port) + " --music '" + dir.path + "/music' >/dev/null";
    ASSERT_EQ(std::system(layout.c_str()), 0);

    testing::internal::CaptureStdout();
    Config config;
    SDL_Rect area{0, 36, 320, 180};
    PlayerSettings view(nullptr, nullptr, nullptr, nullptr, &area, &config, 15, 11, nullptr, nullptr);
    int none[2] = {0, 0};
    view.processCommand(NO_COMMAND, none);
    *view.chosenOptions[6] = newMusic;  // typed without its final "/"
    view.save();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(readFile("mpd.conf").find("music_directory     \"" + newMusic + "/\"\n"), std::string::npos)
        << readFile("mpd.conf");

    StartedDaemon started;
    ASSERT_EQ(std::system("mpd/mpd --no-create-db mpd.conf >/dev/null 2>&1"), 0) << readFile(".mpdlog");
    MpdConnection* conn = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            // Each try replaces the connection of the try before; the one without an error stays
            // in conn for the requests below.
            linkClose(conn);
            conn = linkOpen("127.0.0.1", port, 1.0f);
            return conn->errorKind == 0;
        },
        5000));
    // The daemon scans the folder in the background after this request, so the listing is polled
    // until it holds exactly the copied song.
    reqUpdate(conn, "");
    linkFinish(conn);
    const std::vector<std::string> served{songName};
    EXPECT_TRUE(waitFor([&] { return songPaths(conn) == served; }, 10000)) << readFile(".mpdlog");
    linkClose(conn);
}
