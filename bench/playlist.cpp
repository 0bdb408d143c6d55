// The playlist view's two costs: the reload of the whole queue after every
// playlist change, and a frame in which nothing changed.
//
// Run plainly, it is a Google Benchmark: the reload of a 10,000-entry queue
// (reply parsing plus the row texts and the song cache), served by the fake
// daemon, beside the client's own read of the same reply into entities with
// nothing kept, and beside a first load, which has no earlier cache to
// reuse. Run with --idle-frames=N, it builds a view on a short queue,
// draws it once and then runs N frames where nothing changed, for
// scripts/measure-playlist-frame, which counts those frames' instructions
// under callgrind.

#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "views/Playlist.h"

namespace {

constexpr int kQueueLength = 10000;
constexpr int kIdleQueueLength = 100;

// One entry as the daemon lists it, with the keys the view skips.
std::string entryOf(int position)
{
    const std::string n = std::to_string(position);
    const std::string artist = "Artist " + std::to_string(position / 100);
    const std::string album = "Album " + std::to_string(position / 10);
    return "file: " + artist + "/" + album + "/" + n + " Song Title Number " + n + ".flac\n"
           "Last-Modified: 2024-05-01T10:00:00Z\nFormat: 44100:16:2\n"
           "Artist: " + artist + "\nAlbum: " + album + "\nTitle: Song Title Number " + n + "\n"
           "Track: " + std::to_string(position % 10 + 1) + "\nGenre: Rock\nDate: 2001\n"
           "Time: 215\nduration: 215.000\nPos: " + n + "\nId: " + std::to_string(position + 1) + "\n";
}

std::string queueReply(int length)
{
    std::string reply;
    for (int i = 0; i < length; ++i)
        reply += entryOf(i);
    return reply + "OK\n";
}

// A fake daemon that answers "playlistinfo" with the same queue every time.
struct QueueServer {
    explicit QueueServer(int length)
    {
        fake.reply("playlistinfo \"-1\"", queueReply(length));
        conn = linkOpen("127.0.0.1", fake.port(), 10.0f);
        if (conn->errorKind != ErrNone)
            throw std::runtime_error(std::string("no connection: ") + conn->errorText);
    }
    ~QueueServer() { linkClose(conn); }

    FakeMpd fake;
    MpdConnection* conn = nullptr;
};

SDL_Rect listArea()
{
    SDL_Rect area;
    area.x = 0;
    area.y = 36;
    area.w = 320;
    area.h = 180;
    return area;
}

void BM_ClientReadsQueue(benchmark::State& state)
{
    QueueServer server(kQueueLength);
    int entities = 0;
    for (auto _ : state) {
        reqPlaylistInfo(server.conn, -1);
        entities = 0;
        while (MpdEntity* entity = linkNextEntity(server.conn)) {
            ++entities;
            entityFree(entity);
        }
    }
    if (entities != kQueueLength)
        state.SkipWithError("short reply");
    state.SetItemsProcessed(state.iterations() * kQueueLength);
}
BENCHMARK(BM_ClientReadsQueue)->Unit(benchmark::kMillisecond);

void BM_PlaylistReload(benchmark::State& state)
{
    QueueServer server(kQueueLength);
    SDL_Rect area = listArea();
    Playlist playlist(server.conn, nullptr, nullptr, nullptr, nullptr, &area, 15, 10);
    for (auto _ : state)
        playlist.load();
    if (playlist.songCount() != kQueueLength)
        state.SkipWithError("short reload");
    state.SetItemsProcessed(state.iterations() * kQueueLength);
}
BENCHMARK(BM_PlaylistReload)->Unit(benchmark::kMillisecond);

// The first load, or one after the cache was emptied: nothing to reuse.
void BM_PlaylistFirstLoad(benchmark::State& state)
{
    QueueServer server(kQueueLength);
    SDL_Rect area = listArea();
    int loaded = 0;
    for (auto _ : state) {
        std::unique_ptr<Playlist> playlist(
            new Playlist(server.conn, nullptr, nullptr, nullptr, nullptr, &area, 15, 10));
        playlist->load();
        loaded = playlist->songCount();
        state.PauseTiming();  // freeing the cache is not part of a load
        playlist.reset();
        state.ResumeTiming();
    }
    if (loaded != kQueueLength)
        state.SkipWithError("short load");
    state.SetItemsProcessed(state.iterations() * kQueueLength);
}
BENCHMARK(BM_PlaylistFirstLoad)->Unit(benchmark::kMillisecond);

// What main asks of the view in a frame where nothing changed.
void idleFrame(Playlist& playlist)
{
    static const int touchPoint[2] = {0, 0};
    playlist.updateStatus(0, nullptr, 0, nullptr);
    playlist.processCommand(0, 0, touchPoint);
    playlist.draw(false, 66666, false);
}

void BM_IdleFrame(benchmark::State& state)
{
    QueueServer server(kIdleQueueLength);
    SDL_Rect area = listArea();
    Playlist playlist(server.conn, nullptr, nullptr, nullptr, nullptr, &area, 15, 10);
    playlist.draw(true, 0, false);
    for (auto _ : state)
        idleFrame(playlist);
}
BENCHMARK(BM_IdleFrame);

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle-frames=", 14) == 0) {
            const int frames = std::atoi(argv[i] + 14);
            QueueServer server(kIdleQueueLength);
            SDL_Rect area = listArea();
            Playlist playlist(server.conn, nullptr, nullptr, nullptr, nullptr, &area, 15, 10);
            playlist.draw(true, 0, false);  // the first draw loads the queue
            for (int f = 0; f < frames; ++f)
                idleFrame(playlist);
            return playlist.songCount() == kIdleQueueLength ? 0 : 1;
        }
    }
    return runSelectedBenchmarks(argc, argv);
}
