// The song database: the rebuild of a 20,000-song library served by the fake
// daemon beside the bare socket read of the same reply, and each of the nine
// queries at 20,000 and 100,000 rows, with and without the layout's indexes.
// The "songdb" files live in a temporary directory on the local disk.

#include "views/SongDb.h"

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"

#include <arpa/inet.h>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

const char* const kListing = "listallinfo \"\"";
constexpr int kRebuildSongs = 20000;

std::string scratchDir;

// Lines the database prints ("stmt ...", the rebuild's progress) go nowhere
// while a benchmark runs; the reporter prints only after it returns.
struct QuietStdout {
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    ~QuietStdout() { std::cout.rdbuf(saved); }
};

std::string layoutSql()
{
    std::ifstream in(std::string(TARVU_SOURCE_DIR) + "/assets/songdb.sql");
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().empty()) throw std::runtime_error("assets/songdb.sql missing");
    return text.str();
}

const char* const kBareTable = "create table songs (path text, album text, title text, artist text, genre text);";

void execSql(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql);
    }
}

// A fresh "songdb" with the layout's table and indexes, or the bare table.
std::string makeDb(const std::string& name, bool indexed)
{
    std::string file = scratchDir + "/" + name;
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    execSql(db, indexed ? layoutSql() : kBareTable);
    sqlite3_close(db);
    return file;
}

// Synthetic library: 40 genres, an artist per 20 songs, an album per 10.
struct SyntheticSong {
    std::string path, album, title, artist, genre;
};

SyntheticSong syntheticSong(int i, int count)
{
    int artists = count / 20, albums = count / 10;
    SyntheticSong song;
    song.artist = "Artist " + std::to_string(i % artists);
    song.album = "Album " + std::to_string(i % albums);
    song.genre = "Genre " + std::to_string(i % 40);
    // Titles in no particular order, so "order by title" has to sort.
    song.title = "Title " + std::to_string((i * 7919L) % count);
    song.path = song.artist + "/" + song.album + "/" + std::to_string(i) + " " + song.title + ".ogg";
    return song;
}

// The listing reply: six tags a song, a directory line per album folder.
std::string syntheticListing(int count)
{
    std::string reply;
    for (int i = 0; i < count; ++i) {
        SyntheticSong song = syntheticSong(i, count);
        if (i < count / 10) reply += "directory: " + song.artist + "/" + song.album + "\n";
        reply += "file: " + song.path + "\nLast-Modified: 2024-01-01T00:00:00Z\nTime: 215\nduration: 215.000\n" +
                 "Artist: " + song.artist + "\nAlbum: " + song.album + "\nTitle: " + song.title +
                 "\nTrack: " + std::to_string(i % 10 + 1) + "\nGenre: " + song.genre + "\nDate: 2001\n";
    }
    return reply + "OK\n";
}

FakeMpd& listingDaemon()
{
    static std::unique_ptr<FakeMpd> daemon;
    if (!daemon) {
        daemon = std::make_unique<FakeMpd>();
        daemon->reply("status", "volume: 50\nstate: stop\nOK\n");
        daemon->reply(kListing, syntheticListing(kRebuildSongs));
    }
    return *daemon;
}

void BM_RebuildFromFakeDaemon(benchmark::State& state)
{
    bool indexed = state.range(0) != 0;
    FakeMpd& daemon = listingDaemon();
    SongDb songDb("127.0.0.1", daemon.port(), 5, makeDb(indexed ? "rebuild-indexed" : "rebuild-bare", indexed));
    QuietStdout quiet;
    for (auto _ : state) songDb.update();
    daemon.clearRequests();
    state.SetItemsProcessed(state.iterations() * kRebuildSongs);
    state.SetLabel(indexed ? "with indexes" : "without indexes");
}
BENCHMARK(BM_RebuildFromFakeDaemon)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reply read from a plain socket, for comparison: no parsing, no database.
void BM_BareReadOfListing(benchmark::State& state)
{
    FakeMpd& daemon = listingDaemon();
    std::string buffer(1 << 16, '\0');
    size_t bytes = 0;
    for (auto _ : state) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(daemon.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            state.SkipWithError("connect failed");
            close(fd);
            break;
        }
        std::string request = std::string(kListing) + "\n";
        send(fd, request.data(), request.size(), 0);
        std::string tail;  // the last bytes seen: the reply ends in "\nOK\n", the greeting does not
        bool done = false;
        bytes = 0;
        while (!done) {
            ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
            if (got <= 0) break;
            bytes += static_cast<size_t>(got);
            tail = (tail + std::string(buffer.data(), static_cast<size_t>(got)));
            if (tail.size() > 8) tail.erase(0, tail.size() - 8);
            done = tail.size() >= 4 && tail.compare(tail.size() - 4, 4, "\nOK\n") == 0;
        }
        close(fd);
    }
    daemon.clearRequests();
    state.SetItemsProcessed(state.iterations() * kRebuildSongs);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BareReadOfListing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client's reading of the same listing into songs, without the database:
// the part of the rebuild that is not SQLite's.
void BM_ListingReadIntoSongs(benchmark::State& state)
{
    FakeMpd& daemon = listingDaemon();
    int songs = 0;
    for (auto _ : state) {
        MpdConnection* conn = linkOpen("127.0.0.1", daemon.port(), 5.0f);
        reqListAllInfo(conn, "");
        songs = 0;
        while (MpdEntity* entity = linkNextEntity(conn)) {
            songs += entity->kind == EntitySong;
            entityFree(entity);
        }
        if (conn->errorKind != ErrNone) state.SkipWithError(conn->errorText);
        linkClose(conn);
    }
    daemon.clearRequests();
    state.SetItemsProcessed(state.iterations() * songs);
}
BENCHMARK(BM_ListingReadIntoSongs)->Unit(benchmark::kMillisecond)->UseRealTime();

// One filled database per (rows, indexed), made on first use.
SongDb& filledDb(int rows, bool indexed)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<SongDb>> made;
    auto& slot = made[{rows, indexed}];
    if (slot) return *slot;
    std::string file = makeDb("rows-" + std::to_string(rows) + (indexed ? "-indexed" : "-bare"), indexed);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    execSql(db, "begin transaction");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into songs values (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        SyntheticSong song = syntheticSong(i, rows);
        const std::string* values[] = {&song.path, &song.album, &song.title, &song.artist, &song.genre};
        for (int c = 0; c < 5; ++c) sqlite3_bind_text(insert, c + 1, values[c]->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execSql(db, "commit transaction");
    execSql(db, "analyze");
    sqlite3_close(db);
    slot = std::make_unique<SongDb>("127.0.0.1", 6601, 5, file);
    return *slot;
}

void runQuery(benchmark::State& state, const std::function<size_t(SongDb&)>& query)
{
    int rows = static_cast<int>(state.range(0));
    bool indexed = state.range(1) != 0;
    SongDb& songDb = filledDb(rows, indexed);
    QuietStdout quiet;
    size_t found = 0;
    for (auto _ : state) found = query(songDb);
    state.counters["rows_found"] = static_cast<double>(found);
    state.SetLabel(indexed ? "with indexes" : "without indexes");
}

void queryArgs(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"rows", "indexed"});
    for (int rows : {20000, 100000})
        for (int indexed : {1, 0}) bench->Args({rows, indexed});
    bench->Unit(benchmark::kMillisecond);
}

#define SONGDB_QUERY(name, call)                                                               \
    void BM_##name(benchmark::State& state) { runQuery(state, [](SongDb& d) { return call.size(); }); } \
    BENCHMARK(BM_##name)->Apply(queryArgs)

SONGDB_QUERY(Genres, d.genres(""));
SONGDB_QUERY(Artists, d.artists(""));
SONGDB_QUERY(Albums, d.albums(""));
SONGDB_QUERY(ArtistsFiltered, d.artists("artist 1%"));
SONGDB_QUERY(AlbumsByGenre, d.albumsByGenre("Genre 7"));
SONGDB_QUERY(SongsByGenreAlbum, d.songsByGenreAlbum("Genre 7", ""));
SONGDB_QUERY(AllSongs, d.allSongs());
SONGDB_QUERY(SongsByArtist, d.songsByArtist("Artist 3"));
SONGDB_QUERY(SongsByPathPrefix, d.songsByPathPrefix("Artist 3"));
SONGDB_QUERY(SongsByAlbumArtist, d.songsByAlbumArtist("Album 3", "Artist 3"));

}  // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/tarvu-bench-songdb-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    scratchDir = pattern;
    const int status = runSelectedBenchmarks(argc, argv);
    std::filesystem::remove_all(scratchDir);
    return status;
}
