/*
 * Prepares what a test run of the program needs, from a scratch directory, a port and settings to
 * a generated library, a filled queue and a song database, and measures peak memory. Shell work
 * goes through scripts and sed, queue work through a client connection. openAllSongsAndReportPeak
 * expects an App whose queue and song database are already filled, since it compares their counts
 * with the numbers passed in.
 */
#include "support/RunLayout.h"

#include "core/app/App.h"
#include "mpdclient/MpdClient.h"
#include "views/Browser.h"
#include "views/Playlist.h"
#include "views/SongDb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

std::string makeScratchDir(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a directory " + pattern);
    return pattern;
}

// Port 0 in the zeroed address lets the kernel choose a free one, which getsockname reads back.
// The socket is closed again, so the port is not reserved for the caller.
int freeLoopbackPort()
{
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}

bool layOutRunDir(const std::string& dir, int port, const std::string& musicDir)
{
    std::string command = std::string(TARVU_SOURCE_DIR) + "/scripts/layout '" + dir + "' --port "
        + std::to_string(port) + " --music '" + musicDir + "' >/dev/null";
    return std::system(command.c_str()) == 0;
}

void stubDaemonLauncher(const std::string& dir, int status)
{
    const std::string launcher = dir + "/mpd/mpd";
    std::ofstream(launcher, std::ios::trunc) << "#!/bin/sh\nexit " << status << "\n";
    chmod(launcher.c_str(), 0755);
}

bool setRunSetting(const std::string& dir, const std::string& key, const std::string& value)
{
    // Rewrites a line that starts with the key and =; sed also succeeds when none matches, so true
    // does not prove that the setting was there.
    const std::string command
        = "sed -i 's|^" + key + "=.*|" + key + "=" + value + "|' '" + dir + "/tarvu.conf'";
    return std::system(command.c_str()) == 0;
}

// Reads the kernel's high-water mark, which does not fall when memory is freed: a line VmHWM:
// 51200 kB gives 51200.
long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

std::string generatedLibrary(int songs)
{
    const std::string dir = std::string(TARVU_BINARY_DIR) + "/bench-library-" + std::to_string(songs);
    MpdDaemon::makeLibrary(dir, "--count " + std::to_string(songs));
    return dir;
}

void fillSongDbInChild(int port, const std::string& dbFile)
{
    // In a child, the rebuild's memory does not count towards this process's VmHWM, which
    // peakResidentKb reads.
    const pid_t child = fork();
    if (child == 0) {
        SongDb rebuild("127.0.0.1", port, 20, dbFile);
        rebuild.update();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

void fillQueue(int port, const std::vector<LibrarySong>& songs, std::size_t count)
{
    MpdConnection* conn = linkOpen("127.0.0.1", port, 10.0f);
    reqClear(conn);
    linkFinish(conn);
    for (std::size_t i = 0; i < count && i < songs.size(); ++i) {
        reqAdd(conn, songs[i].path.c_str());
        linkFinish(conn);
    }
    linkClose(conn);
}

int openAllSongsAndReportPeak(App& app, int queueEntries, int librarySongs)
{
    for (int down = 0; down < 4; ++down)
        runFrame(app, DOWN);
    runFrame(app, LIB_SELECT);
    for (int frame = 0; frame < 5; ++frame)
        runFrame(app);
    const long peak = peakResidentKb();
    // One item is not counted as a song: 1001 items give 1000 rows.
    const int rows = static_cast<int>(app.browser->items.size()) - 1;
    std::fprintf(stderr, "queue entries: %d\nall-songs rows: %d\nVmHWM: %ld kB\n", app.playlist->songCount(), rows,
                 peak);
    return app.playlist->songCount() == queueEntries && rows == librarySongs ? 0 : 2;
}
