// The library browser's costs:
//  - adding 5,000 songs of a database query to the real daemon's queue (one
//    "add" per song, each reply read, as the add commands do);
//  - listing the first level of the artists, albums and genres categories,
//    and the all-songs list, from a song database of 100,000 songs.
// Run with --peak-memory, it runs the program's start-up and frames against
// the real daemon with a 20,000-song database and a 10,000-entry queue,
// opens the all-songs list and prints the process's peak resident size
// (scripts/measure-browser-memory builds and runs it).
//
// The daemon's libraries are made once by scripts/make-library (cached in the
// build folder).
#include <SDL.h>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/App.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/MpdDaemon.h"
#include "support/RunLayout.h"
#include "views/Browser.h"
#include "views/Playlist.h"
#include "views/SongDb.h"

namespace {

const char* const kCaptions =
    "LANG_ARTISTS=Artists\nLANG_ALBUMS=Albums\nLANG_GENRES=Genres\nLANG_FILESYSTEM=Folders\n"
    "LANG_ALL_SONGS=All songs\nLANG_ARTIST_FILTER=Filter\nLANG_ALBUMS_FILTER=Filter\n"
    "LANG_GENRE_FILTER=Filter\nLANG_UNKNOWN=--Unknown--\nLANG_ALL_SONGS_ARTIST=All songs\n";

std::string scratchDir()
{
    return makeScratchDir("tarvu-bench-browser");
}

std::string readWhole(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error != nullptr ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + why);
    }
}

// An empty song database with the run layout's table and indexes.
std::string makeEmptySongDb(const std::string& dir)
{
    const std::string file = dir + "/songdb";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    exec(db, readWhole(std::string(TARVU_SOURCE_DIR) + "/assets/songdb.sql"));
    sqlite3_close(db);
    return file;
}

// 100,000 songs: 1,000 artists of 100 songs, 10,000 albums of 10, 8 genres.
std::string makeLargeSongDb(const std::string& dir, int songs)
{
    const std::string file = makeEmptySongDb(dir);
    static const char* const genres[] = {"Rock", "Pop", "Jazz", "Blues", "Folk", "Metal", "Soul", "Ambient"};
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    exec(db, "begin");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into songs values (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
    char artist[32], album[32], title[32], path[128];
    for (int i = 0; i < songs; ++i) {
        std::snprintf(artist, sizeof artist, "Artist %03d", i / 100);
        std::snprintf(album, sizeof album, "Album %04d", i / 10);
        std::snprintf(title, sizeof title, "Song %05d", i);
        std::snprintf(path, sizeof path, "%s/%s/%02d %s.flac", artist, album, i % 10 + 1, title);
        const char* values[] = {path, album, title, artist, genres[(i / 100) % 8]};
        for (int column = 0; column < 5; ++column)
            sqlite3_bind_text(insert, column + 1, values[column], -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "commit");
    sqlite3_close(db);
    return file;
}

int queueLength(MpdConnection* conn)
{
    reqStatus(conn);
    MpdStatus* status = linkReadStatus(conn);
    linkFinish(conn);
    const int length = status != nullptr ? status->playlistLength : -1;
    statusFree(status);
    return length;
}

std::string writeCaptions(const std::string& dir)
{
    const std::string file = dir + "/captions";
    std::ofstream(file) << kCaptions;
    return file;
}

// The browser needs no screen for its lists and adds.
struct BrowserBench {
    explicit BrowserBench(const std::string& dbFile, MpdConnection* conn = nullptr)
        : dir(scratchDir()),
          config(writeCaptions(dir)),
          songDb("127.0.0.1", 0, 5, dbFile),
          area{0, 36, 320, 180},
          playlist(conn, nullptr, nullptr, nullptr, &config, &area, 15, 11),
          browser(conn, nullptr, nullptr, nullptr, &area, &config, 15, 11, &songDb, nullptr, &playlist)
    {
    }
    ~BrowserBench() { std::filesystem::remove_all(dir); }

    std::string dir;
    Config config;
    SongDb songDb;
    SDL_Rect area;
    Playlist playlist;
    Browser browser;
};

void BM_AddFiveThousandSongs(benchmark::State& state)
{
    constexpr int kSongs = 5000;
    MpdDaemon daemon(generatedLibrary(kSongs));
    const std::string dir = scratchDir();
    const std::string dbFile = makeEmptySongDb(dir);
    {
        SongDb rebuild("127.0.0.1", daemon.port(), 10, dbFile);
        rebuild.update();
    }
    MpdConnection* conn = linkOpen("127.0.0.1", daemon.port(), 10.0f);
    {
        BrowserBench bench(dbFile, conn);
        for (auto _ : state)
            bench.browser.addDirectory("", false);  // "clear", then one "add" per song
        if (queueLength(conn) != kSongs)
            state.SkipWithError("the queue does not hold every song");
    }
    state.counters["songs"] = kSongs;
    linkClose(conn);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AddFiveThousandSongs)->Unit(benchmark::kMillisecond)->Iterations(5);

// For comparison only (the browser does not do this): the same 5,000 adds
// in command lists of 1,000, one round trip per list.
void BM_AddFiveThousandSongsInCommandLists(benchmark::State& state)
{
    constexpr int kSongs = 5000;
    constexpr int kPerList = 1000;
    const std::vector<LibrarySong> songs = MpdDaemon::librarySongs(generatedLibrary(kSongs));
    MpdDaemon daemon(generatedLibrary(kSongs));
    MpdConnection* conn = linkOpen("127.0.0.1", daemon.port(), 10.0f);
    for (auto _ : state) {
        reqClear(conn);
        linkFinish(conn);
        for (int first = 0; first < kSongs; first += kPerList) {
            reqCommandListBegin(conn);
            for (int i = first; i < first + kPerList && i < kSongs; ++i)
                reqAdd(conn, songs[i].path.c_str());
            reqCommandListEnd(conn);
            linkFinish(conn);
        }
    }
    if (queueLength(conn) != kSongs)
        state.SkipWithError("the queue does not hold every song");
    linkClose(conn);
}
BENCHMARK(BM_AddFiveThousandSongsInCommandLists)->Unit(benchmark::kMillisecond)->Iterations(5);

// Made on first use, removed when the program ends.
struct LargeDb {
    LargeDb() : dir(scratchDir()), file(makeLargeSongDb(dir, 100000)) {}
    ~LargeDb() { std::filesystem::remove_all(dir); }
    std::string dir;
    std::string file;
};

const std::string& largeDbFile()
{
    static const LargeDb db;
    return db.file;
}

// From the top menu into a category's first level.
void BM_FirstLevelList(benchmark::State& state, const char* caption)
{
    BrowserBench bench(largeDbFile());
    for (auto _ : state) {
        bench.browser.ls("");
        bench.browser.ls(caption);
    }
    state.counters["rows"] = static_cast<double>(bench.browser.items.size());
}
BENCHMARK_CAPTURE(BM_FirstLevelList, artists, "Artists")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLevelList, albums, "Albums")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLevelList, genres, "Genres")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLevelList, allSongs, "All songs")->Unit(benchmark::kMillisecond);

// The song database's share of the album list: its query alone.
void BM_AlbumsQueryAlone(benchmark::State& state)
{
    SongDb songDb("127.0.0.1", 0, 5, largeDbFile());
    size_t rows = 0;
    for (auto _ : state)
        rows = songDb.albums("").size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AlbumsQueryAlone)->Unit(benchmark::kMillisecond);

// --- the peak memory of the program's own frames ---

int runPeakMemory()
{
    constexpr int kLibrarySongs = 20000;
    constexpr size_t kQueueEntries = 10000;
    const std::string library = generatedLibrary(kLibrarySongs);
    MpdDaemon daemon(library);
    const std::string runDir = scratchDir();
    if (!layOutRunDir(runDir, daemon.port(), library))
        throw std::runtime_error("layout failed");
    stubDaemonLauncher(runDir, 0);
    std::ofstream(runDir + "/.tarvState") << "mode=0\nvol=10\nplaying=0\n";
    fillSongDbInChild(daemon.port(), runDir + "/songdb");
    fillQueue(daemon.port(), MpdDaemon::librarySongs(library), kQueueEntries);
    if (chdir(runDir.c_str()) != 0)
        throw std::runtime_error("cannot enter " + runDir);

    int exitStatus = 1;
    {
        App app;
        if (startUp(app) != 0)
            throw std::runtime_error("start-up failed");
        for (int frame = 0; frame < 300 && app.playlist->songCount() < static_cast<int>(kQueueEntries); ++frame)
            runFrame(app);
        exitStatus = openAllSongsAndReportPeak(app, static_cast<int>(kQueueEntries), kLibrarySongs);
        runFrame(app, DETACH_CLIENT);
        shutDown(app);
    }
    std::filesystem::remove_all(runDir);
    return exitStatus;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--peak-memory") == 0)
            return runPeakMemory();
    return runSelectedBenchmarks(argc, argv);
}
