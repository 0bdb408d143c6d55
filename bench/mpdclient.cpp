// The client's read of a whole "listallinfo" of 20,000 songs (six tags each)
// into entities, beside a bare socket read of the same reply from the same
// daemon, and the client's parse rate of that reply served by the fake daemon.
//
// The library is made once by scripts/make-library (cached in the build folder).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "support/MpdDaemon.h"

namespace {

constexpr int kSongs = 20000;
const char kRequest[] = "listallinfo \"\"\n";

MpdDaemon& daemonWithLargeLibrary()
{
    static std::unique_ptr<MpdDaemon> daemon = [] {
        std::string dir = std::string(TARVU_BINARY_DIR) + "/bench-library-" + std::to_string(kSongs);
        MpdDaemon::makeLibrary(dir, "--count " + std::to_string(kSongs));
        return std::make_unique<MpdDaemon>(dir);
    }();
    return *daemon;
}

int connectLoopback(int port)
{
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("connect failed");
    }
    return sock;
}

bool endsWith(const std::string& text, const char* tail)
{
    size_t length = strlen(tail);
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

// Reads until the received bytes end in tail; keeps them in *reply when given.
size_t readUntil(int sock, const char* tail, std::string* reply)
{
    static char chunk[1 << 16];
    std::string last; // enough of the end to see the tail
    size_t total = 0;
    for (;;) {
        ssize_t count = recv(sock, chunk, sizeof chunk, 0);
        if (count <= 0)
            throw std::runtime_error("daemon closed the connection");
        total += static_cast<size_t>(count);
        if (reply)
            reply->append(chunk, static_cast<size_t>(count));
        last.append(chunk, static_cast<size_t>(count));
        if (last.size() > 64)
            last.erase(0, last.size() - 64);
        if (endsWith(last, tail))
            return total;
    }
}

// The whole reply as the daemon sends it, for the fake daemon.
std::string captureReply(int port)
{
    int sock = connectLoopback(port);
    readUntil(sock, "\n", nullptr);
    send(sock, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
    std::string reply;
    readUntil(sock, "\nOK\n", &reply);
    close(sock);
    return reply;
}

int readAllSongs(MpdConnection* conn)
{
    reqListAllInfo(conn, "");
    int songs = 0;
    while (MpdEntity* entity = linkNextEntity(conn)) {
        songs += entity->kind == EntitySong;
        entityFree(entity);
    }
    return songs;
}

void clientRead(benchmark::State& state, int port)
{
    MpdConnection* conn = linkOpen("127.0.0.1", port, 10.0f);
    if (conn->errorKind != 0) {
        state.SkipWithError(conn->errorText);
        linkClose(conn);
        return;
    }
    int songs = 0;
    for (auto _ : state) {
        songs = readAllSongs(conn);
        if (songs != kSongs || conn->errorKind != 0) {
            state.SkipWithError(conn->errorKind ? conn->errorText : "wrong number of songs");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * songs);
    linkClose(conn);
}

void BM_ClientListAllInfoFromDaemon(benchmark::State& state)
{
    clientRead(state, daemonWithLargeLibrary().port());
}

void BM_BareSocketListAllInfoFromDaemon(benchmark::State& state)
{
    int sock = connectLoopback(daemonWithLargeLibrary().port());
    readUntil(sock, "\n", nullptr);
    size_t bytes = 0;
    for (auto _ : state) {
        send(sock, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
        bytes = readUntil(sock, "\nOK\n", nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(state.iterations() * kSongs);
    close(sock);
}

void BM_ClientListAllInfoFromFake(benchmark::State& state)
{
    static std::unique_ptr<FakeMpd> fake = [] {
        auto served = std::make_unique<FakeMpd>();
        served->reply("listallinfo \"\"", captureReply(daemonWithLargeLibrary().port()));
        return served;
    }();
    clientRead(state, fake->port());
}

} // namespace

BENCHMARK(BM_BareSocketListAllInfoFromDaemon)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ClientListAllInfoFromDaemon)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ClientListAllInfoFromFake)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

BENCHMARK_MAIN();
