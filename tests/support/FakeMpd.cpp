/*
 * Runs a scripted daemon on a loopback port. One background thread polls the listening socket, the
 * clients and a wake-up pipe. The test's calls only change state under mutex_ and, where the loop
 * must act at once, write to the pipe. Each line a client sends is recorded, matched with the
 * scripts and answered through that client's queue of timed chunks, which flush() sends once they
 * are due. clients_ belongs to the loop thread until the destructor has joined it.
 */
#include "support/FakeMpd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

void makeNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

// The same seed gives the same bytes, so a failure can be repeated. Bits 16 to 23 are taken
// because the lowest bits of such a generator repeat after a few steps.
std::string junkBytes(size_t count, unsigned seed)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 16);
    }
    return bytes;
}

FakeMpd::FakeMpd(std::string greeting)
    : greeting_(std::move(greeting))
{
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("FakeMpd: socket failed");
    int on = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // a free port
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listenFd_, 16) != 0) {
        close(listenFd_);
        throw std::runtime_error("FakeMpd: bind/listen failed");
    }
    socklen_t length = sizeof address;
    // Port 0 let the system choose, so the real number has to be asked for.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    makeNonBlocking(listenFd_);
    if (pipe(wakePipe_) != 0) {
        close(listenFd_);
        throw std::runtime_error("FakeMpd: pipe failed");
    }
    makeNonBlocking(wakePipe_[0]);
    // Started last: the socket already listens and the pipe exists, so a test can connect as soon
    // as the constructor returns.
    thread_ = std::thread([this] { run(); });
}

FakeMpd::~FakeMpd()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // The loop may be sleeping in poll() without a time limit; the byte makes it come round and
    // see stopping_. Only after the join may the descriptors be closed here without the lock.
    wake();
    thread_.join();
    for (auto& client : clients_)
        close(client->fd);
    close(listenFd_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

// Replies for the same line queue up and are used in order, and the last one stays: after A and B
// the answers are A, B, B and so on.
void FakeMpd::reply(const std::string& requestLine, const std::string& replyBytes, int delayMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[requestLine].push_back({replyBytes, delayMs, false, ""});
}

void FakeMpd::replyAndClose(const std::string& requestLine, const std::string& replyBytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[requestLine].push_back({replyBytes, 0, true, ""});
}

void FakeMpd::floodReply(const std::string& requestLine, const std::string& firstBytes, const std::string& repeated)
{
    // Repeated in blocks of some size, so that each send moves much.
    std::string block = repeated;
    // An empty `repeated` must skip this loop, which could never end otherwise; answer() then
    // queues no endless part.
    while (!block.empty() && block.size() < 65536)
        block += repeated;
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[requestLine].push_back({firstBytes, 0, false, block});
}

void FakeMpd::setDefaultReply(const std::string& replyBytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    defaultReply_ = replyBytes;
}

void FakeMpd::setGreeting(const std::string& greeting)
{
    std::lock_guard<std::mutex> lock(mutex_);
    greeting_ = greeting;
}

void FakeMpd::splitGreeting(size_t firstBytes, int pauseMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    greetingSplit_ = firstBytes;
    greetingPauseMs_ = pauseMs;
}

// The bytes go to the newest connection on the loop's next round, and are dropped if no client is
// connected then.
void FakeMpd::sendRaw(const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rawToSend_.push_back(bytes);
    }
    wake();
}

void FakeMpd::closeConnections()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closeRequested_ = true;
    }
    wake();
}

std::vector<std::string> FakeMpd::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FakeMpd::clearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

// True as soon as n lines have been recorded since the last clearRequests(), false when the time
// runs out first.
bool FakeMpd::waitForRequests(size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return requestArrived_.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

// Counts every connection accepted so far, closed ones included.
int FakeMpd::connectionCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

void FakeMpd::wake()
{
    char byte = 1;
    ssize_t ignored = write(wakePipe_[1], &byte, 1);
    (void)ignored;
}

void FakeMpd::queueOutput(Client& client, const std::string& bytes, int delayMs, bool closeAfter, bool endless)
{
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
    // A chunk is never due before the one ahead of it, which keeps replies in order. If the last
    // chunk is due in 100 ms, a new one without delay also waits those 100 ms.
    if (!client.output.empty())
        due = std::max(due, client.output.back().due);
    client.output.push_back({bytes, due, closeAfter, endless});
}

void FakeMpd::acceptClient()
{
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0)
        return;
    makeNonBlocking(fd);
    auto client = std::make_unique<Client>();
    client->fd = fd;
    std::string greeting;
    size_t split;
    int pauseMs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
        greeting = greeting_;
        split = greetingSplit_;
        pauseMs = greetingPauseMs_;
    }
    // Splits only when both parts hold something: with 3 of 10 bytes, 3 go at once and 7 after the
    // pause. A split of 0, or of 10 and more, sends the greeting whole.
    if (split > 0 && split < greeting.size()) {
        queueOutput(*client, greeting.substr(0, split), 0, false);
        queueOutput(*client, greeting.substr(split), pauseMs, false);
    } else if (!greeting.empty()) {
        queueOutput(*client, greeting, 0, false);
    }
    clients_.push_back(std::move(client));
}

void FakeMpd::answer(Client& client, const std::string& line)
{
    Scripted scripted {"", 0, false, ""};
    bool haveScript = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the reply is queued, so a client that has read its reply can count on
        // finding the line in requests().
        requests_.push_back(line);
        auto found = scripts_.find(line);
        if (found != scripts_.end() && !found->second.empty()) {
            scripted = found->second.front();
            // The last script is kept for later requests of the same line.
            if (found->second.size() > 1)
                found->second.pop_front();
            haveScript = true;
        } else {
            scripted.bytes = defaultReply_;
        }
    }
    requestArrived_.notify_all();
    // Inside a command list the daemon answers at the end, so lines there get no default reply. A
    // script for such a line is still sent, which lets a test break in early.
    if (line == "command_list_begin" || line == "command_list_ok_begin") {
        client.inCommandList = true;
        if (!haveScript)
            return;
    } else if (client.inCommandList && line != "command_list_end") {
        if (!haveScript)
            return;
    } else if (line == "command_list_end") {
        client.inCommandList = false;
    }
    queueOutput(client, scripted.bytes, scripted.delayMs, scripted.closeAfter);
    if (!scripted.repeated.empty())
        queueOutput(client, scripted.repeated, 0, false, true);
}

void FakeMpd::readFrom(Client& client)
{
    char data[65536];
    for (;;) {
        ssize_t count = recv(client.fd, data, sizeof data, 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (count <= 0) {
            // The client closed: mark for closing once nothing is left to send.
            client.output.clear();
            // The empty chunk is due at once, so the next flush() meets closeAfter and run()
            // closes the socket. The client is not erased here because run() is still going
            // through its indexes.
            client.output.push_back({"", Clock::now(), true});
            return;
        }
        client.input.append(data, static_cast<size_t>(count));
        size_t newline;
        // One read may bring several lines or part of one. After "stop\nsta" the line "stop" is
        // answered and "sta" waits in input for the rest.
        while ((newline = client.input.find('\n')) != std::string::npos) {
            std::string line = client.input.substr(0, newline);
            client.input.erase(0, newline + 1);
            answer(client, line);
        }
    }
}

// False tells run() to close and drop the client, after a closing chunk or a failed send. True
// keeps it, even with bytes left over.
bool FakeMpd::flush(Client& client)
{
    Clock::time_point now = Clock::now();
    while (!client.output.empty() && client.output.front().due <= now) {
        Chunk& chunk = client.output.front();
        // An endless chunk stays at the head of the queue, so nothing queued behind it is sent.
        if (chunk.endless)
            return flushEndless(client, chunk);
        while (!chunk.bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would end the test program.
            ssize_t count = send(client.fd, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL);
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return true;
            if (count <= 0)
                return false;
            chunk.bytes.erase(0, static_cast<size_t>(count));
        }
        if (chunk.closeAfter)
            return false;
        client.output.pop_front();
    }
    return true;
}

bool FakeMpd::flushEndless(Client& client, Chunk& chunk)
{
    // A bounded amount per round, so that the loop still sees stop requests
    // and the other connections.
    for (size_t round = 0; round < 1024 * 1024;) {
        ssize_t count
            = send(client.fd, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        if (count <= 0)
            return false;
        // Goes on where the last send stopped and wraps at the block's end: in a block of 65536
        // bytes, 536 more after 65000 lead back to 0.
        chunk.sent = (chunk.sent + static_cast<size_t>(count)) % chunk.bytes.size();
        round += static_cast<size_t>(count);
    }
    return true;
}

void FakeMpd::run()
{
    for (;;) {
        std::vector<std::string> raw;
        bool closeAll = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            // Takes the waiting bytes out under the lock, so that the sending below runs without
            // it.
            raw.swap(rawToSend_);
            closeAll = closeRequested_;
            closeRequested_ = false;
        }
        if (closeAll) {
            for (auto& client : clients_)
                close(client->fd);
            clients_.clear();
        }
        if (!raw.empty() && !clients_.empty()) {
            for (const std::string& bytes : raw)
                queueOutput(*clients_.back(), bytes, 0, false);
        }
        // The index moves on only when the client stays, since erasing shifts the next one into
        // its place.
        for (size_t i = 0; i < clients_.size();) {
            if (flush(*clients_[i])) {
                ++i;
            } else {
                close(clients_[i]->fd);
                clients_.erase(clients_.begin() + static_cast<long>(i));
            }
        }

        std::vector<pollfd> fds;
        fds.push_back({wakePipe_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        // -1 waits without limit, which is right when no chunk is waiting for its time.
        int timeoutMs = -1;
        Clock::time_point now = Clock::now();
        for (auto& client : clients_) {
            short events = POLLIN;
            if (!client->output.empty()) {
                // POLLOUT is asked for only when something is due. An idle socket is nearly always
                // writable, so poll() would return at once again and again.
                if (client->output.front().due <= now) {
                    events |= POLLOUT;
                } else {
                    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                        client->output.front().due - now);
                    // The cast cuts off fractions, so 2.7 ms becomes 2; the added one makes it 3
                    // and keeps poll() from waking just before the chunk is due.
                    int waitMs = static_cast<int>(wait.count()) + 1;
                    timeoutMs = timeoutMs < 0 ? waitMs : std::min(timeoutMs, waitMs);
                }
            }
            fds.push_back({client->fd, events, 0});
        }
        if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // The read end does not block, so this empties the pipe and stops; a byte left behind
            // would wake the next poll() for nothing.
            while (read(wakePipe_[0], drain, sizeof drain) > 0) { }
        }
        if (fds[1].revents & POLLIN)
            acceptClient();
        // Entries 0 and 1 are the pipe and the listener, so entry i belongs to client i - 2. That
        // holds although acceptClient() may have run just before, because it appends and nothing
        // is erased between building fds and here.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                readFrom(*clients_[i - 2]);
        }
    }
}
