#include "mpdclient/MpdConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mpdclient/MpdInternal.h"

const char* const kLineBreakRefusal = "text argument holds a line break";

namespace {

using Clock = std::chrono::steady_clock;

enum class LineResult { Line, TimedOut, Closed, Overrun };

// The daemon's default output limit: one look at an abandoned reply reads
// no more than that.
constexpr long long kDropLookBytes = 8LL * 1024 * 1024;

timeval configuredTimeout(const MpdConnection* conn)
{
    timeval tv;
    tv.tv_sec = conn->timeoutSec;
    tv.tv_usec = conn->timeoutUsec;
    return tv;
}

Clock::time_point deadlineAfterTimeout(const MpdConnection* conn)
{
    return Clock::now() + std::chrono::seconds(conn->timeoutSec)
        + std::chrono::microseconds(conn->timeoutUsec);
}

timeval remainingUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() < 0)
        left = std::chrono::microseconds(0);
    timeval tv;
    tv.tv_sec = static_cast<time_t>(left.count() / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
    return tv;
}

// select() on the one socket; > 0 ready, 0 timed out, < 0 failed (errno set).
// A descriptor beyond what an fd_set holds cannot be waited on safely.
int waitOnSocket(int sock, bool forWrite, timeval* timeout)
{
    if (sock < 0 || sock >= FD_SETSIZE) {
        errno = EBADF;
        return -1;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(sock, &set);
    return select(sock + 1, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, timeout);
}

void freePair(MpdConnection* conn)
{
    conn->pair = nullptr;
}

// Copies length bytes and a terminator into a reusable text, growing it as needed.
void copyInto(char** text, size_t* capacity, const char* from, size_t length)
{
    if (*capacity < length + 1) {
        size_t grown = length + 1 < 64 ? 64 : (length + 1) * 2;
        free(*text);
        *text = static_cast<char*>(malloc(grown));
        *capacity = grown;
    }
    memcpy(*text, from, length);
    (*text)[length] = '\0';
}

void setPair(MpdConnection* conn, const char* name, size_t nameLength, const char* value)
{
    MpdPair* pair = &conn->pairStorage;
    copyInto(&pair->name, &conn->pairNameCapacity, name, nameLength);
    copyInto(&pair->value, &conn->pairValueCapacity, value, strlen(value));
    conn->pair = pair;
}

// Waits until the socket is readable and receives what fits after the data.
// Waits use a fresh copy of the time-out each, or what is left until
// *deadline when one is given.
LineResult receiveMore(MpdConnection* conn, const Clock::time_point* deadline)
{
    for (;;) {
        if (conn->sock < 0)
            return LineResult::TimedOut;
        timeval tv = deadline ? remainingUntil(*deadline) : configuredTimeout(conn);
        int ready = waitOnSocket(conn->sock, false, &tv);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return LineResult::TimedOut;
        ssize_t received = recv(
            conn->sock, conn->buffer + conn->bufferLength, kMpdBufferSize - conn->bufferLength, MSG_DONTWAIT);
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (received <= 0)
            return LineResult::Closed;
        conn->bufferLength += static_cast<int>(received);
        conn->buffer[conn->bufferLength] = '\0';
        return LineResult::Line;
    }
}

// The buffer is full with one line that has no end yet (it starts at 0).
// Keeps its first bytes, ending on a whole UTF-8 character, and drops the
// rest up to its "\n", which then follows the kept part, with whatever came
// after it. The drop takes at most one time-out (or what is left until
// *deadline); when the end does not come in that time the line fails.
LineResult cutOverlongLine(MpdConnection* conn, const Clock::time_point* deadline)
{
    int cut = kMpdBufferSize - 1;
    for (int back = 0; back < 3 && (conn->buffer[cut] & 0xC0) == 0x80; ++back)
        --cut;
    Clock::time_point dropDeadline = deadlineAfterTimeout(conn);
    if (deadline && *deadline < dropDeadline)
        dropDeadline = *deadline;
    int scanFrom = cut;
    for (;;) {
        char* newline = static_cast<char*>(memchr(conn->buffer + scanFrom, '\n', conn->bufferLength - scanFrom));
        if (newline) {
            int rest = conn->bufferLength - static_cast<int>(newline - conn->buffer);
            memmove(conn->buffer + cut, newline, rest + 1); // with the zero byte
            conn->bufferLength = cut + rest;
            mpdPrintLine(mpdFormat("reply line longer than %i bytes cut to %i bytes", kMpdBufferSize - 1, cut));
            return LineResult::Line;
        }
        conn->bufferLength = cut; // drop what came of the line's rest
        conn->buffer[cut] = '\0';
        scanFrom = cut;
        if (Clock::now() >= dropDeadline) // also for a peer that never stops sending
            return LineResult::Overrun;
        LineResult received = receiveMore(conn, &dropDeadline);
        if (received == LineResult::TimedOut)
            return LineResult::Overrun;
        if (received != LineResult::Line)
            return received;
    }
}

// Finds the next complete line, receiving more data as needed. The line is cut
// in place (its "\n" becomes a zero byte) and consumed. Waits use a fresh copy
// of the time-out each, or what is left until *deadline when one is given.
LineResult nextLine(MpdConnection* conn, char** line, const Clock::time_point* deadline)
{
    int scanFrom = conn->readPos;
    for (;;) {
        char* start = conn->buffer + scanFrom;
        char* newline = static_cast<char*>(memchr(start, '\n', conn->bufferLength - scanFrom));
        if (newline) {
            *newline = '\0';
            *line = conn->buffer + conn->readPos;
            int end = static_cast<int>(newline - conn->buffer) + 1;
            conn->replyBytes += end - conn->readPos;
            conn->readPos = end;
            return LineResult::Line;
        }
        if (conn->bufferLength > kMpdBufferSize - 1) {
            // Full: move the unconsumed part (with its zero byte) to the front.
            memmove(conn->buffer, conn->buffer + conn->readPos, conn->bufferLength - conn->readPos + 1);
            conn->bufferLength -= conn->readPos;
            conn->readPos = 0;
            if (conn->bufferLength > kMpdBufferSize - 1) {
                LineResult cut = cutOverlongLine(conn, deadline);
                if (cut != LineResult::Line)
                    return cut;
                scanFrom = 0;
                continue;
            }
        }
        scanFrom = conn->bufferLength; // what is there holds no "\n"
        LineResult received = receiveMore(conn, deadline);
        if (received != LineResult::Line)
            return received;
    }
}

// A failure that ends the reply being read.
void endReplyWith(MpdConnection* conn, int kind, const char* text)
{
    linkSetError(conn, kind, text);
    conn->listOkSeen = 0;
    conn->replyDone = 1;
    conn->requestAwaitingReply = 0;
}

void readAck(MpdConnection* conn, const char* line)
{
    linkSetError(conn, ErrAck, line);
    conn->replyDone = 1;
    conn->listOkSeen = 0;
    conn->requestAwaitingReply = 0;
    conn->ackCode = -1;
    conn->ackCommandIndex = -1;
    const char* bracket = strchr(line, '[');
    if (!bracket)
        return;
    const char* end = nullptr;
    int code = mpdParseInt(bracket + 1, &end);
    if (*end != '@')
        return;
    conn->ackCode = code;
    int index = mpdParseInt(end + 1, &end);
    if (*end == ']')
        conn->ackCommandIndex = index;
}

// Interprets one reply line; returns false when it recorded a failure.
bool interpretLine(MpdConnection* conn, char* line)
{
    if (line[0] == 'O' && strcmp(line, "OK") == 0) {
        bool complete = conn->listOksExpected == 0;
        if (!complete)
            linkSetError(conn, ErrProtocol, "expected more list_OK's");
        conn->listOkSeen = 0;
        conn->replyDone = 1;
        conn->listOksExpected = 0;
        conn->requestAwaitingReply = 0;
        return complete;
    }
    if (line[0] == 'l' && strcmp(line, "list_OK") == 0) {
        if (conn->listOksExpected == 0) {
            linkSetError(conn, ErrProtocol, "got an unexpected list_OK");
            return false;
        }
        conn->listOksExpected -= 1;
        conn->listOkSeen = 1;
        return true;
    }
    if (strncmp(line, "ACK", 3) == 0) {
        readAck(conn, line);
        return false;
    }
    char* colon = strchr(line, ':');
    if (!colon)
        return true; // no pair: ends the current value or entity
    if (colon[1] != ' ') {
        *colon = '\0';
        linkSetError(conn, ErrProtocol, mpdFormat("error parsing: %s:%s", line, colon + 1));
        return false;
    }
    setPair(conn, line, static_cast<size_t>(colon - line), colon + 2);
    return true;
}

// After an abandoned reply: drops what has come of its rest, without
// waiting, up to its "OK" or "ACK". True when that end has come, so the
// connection is in step again. A peer that keeps sending is read for one
// daemon reply's worth at most, so the look always ends.
bool dropAbandonedReply(MpdConnection* conn)
{
    Clock::time_point now = Clock::now();
    long long received = 0;
    for (;;) {
        char* line = nullptr;
        LineResult result = nextLine(conn, &line, &now);
        if (result == LineResult::Closed) {
            conn->replyAbandoned = 0;
            linkSetError(conn, ErrClosed, "connection closed");
            return false;
        }
        if (result != LineResult::Line) {
            linkSetError(conn, ErrTimeout, "connection timeout");
            return false;
        }
        if (strcmp(line, "OK") == 0 || strncmp(line, "ACK", 3) == 0) {
            conn->replyAbandoned = 0;
            return true;
        }
        received += static_cast<long long>(strlen(line)) + 1;
        if (received > kDropLookBytes) {
            linkSetError(conn, ErrTimeout, "connection timeout");
            return false;
        }
    }
}

bool hasInnerLineBreak(const std::string& line)
{
    size_t body = line.empty() || line.back() != '\n' ? line.size() : line.size() - 1;
    return line.find_first_of("\r\n") < body;
}

// Reads the greeting line into the buffer; false (error set) when none came.
// One time-out in all: a peer that sends it a byte at a time cannot hold the
// caller.
bool receiveGreeting(MpdConnection* conn, const char* host, int port)
{
    Clock::time_point deadline = deadlineAfterTimeout(conn);
    while (!memchr(conn->buffer, '\n', conn->bufferLength)) {
        timeval tv = remainingUntil(deadline);
        int ready = waitOnSocket(conn->sock, false, &tv);
        if (ready > 0) {
            ssize_t received
                = recv(conn->sock, conn->buffer + conn->bufferLength, kMpdBufferSize - conn->bufferLength, 0);
            if (received <= 0) {
                const char* reason = received < 0 ? strerror(errno) : "connection closed";
                linkSetError(conn, ErrNoGreeting,
                    mpdFormat("problems getting a response from \"%s\" on port %i : %s", host, port, reason));
                return false;
            }
            conn->bufferLength += static_cast<int>(received);
            conn->buffer[conn->bufferLength] = '\0';
        } else if (ready == 0) {
            linkSetError(conn, ErrNoGreeting,
                mpdFormat("timeout in attempting to get a response from \"%s\" on port %i", host, port));
            return false;
        } else if (errno != EINTR) {
            linkSetError(conn, ErrConnect, mpdFormat("problems connecting to \"%s\" on port %i", host, port));
            return false;
        }
    }
    return true;
}

// The version after "OK MPD ": up to three numbers separated by dots; missing
// trailing numbers count as 0, anything else that is not a number fails.
bool parseVersion(MpdConnection* conn, const char* text)
{
    int numbers[3] = {0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && *p == '\0')
            break;
        if (*p < '0' || *p > '9')
            return false;
        long value = 0;
        while (*p >= '0' && *p <= '9') {
            if (value < INT_MAX)
                value = value * 10 + (*p - '0');
            ++p;
        }
        numbers[i] = value > INT_MAX ? INT_MAX : static_cast<int>(value);
        if (*p == '\0')
            break;
        if (*p != '.')
            return false;
        ++p;
    }
    for (int i = 0; i < 3; ++i)
        conn->version[i] = numbers[i];
    return true;
}

// A failed greeting: whatever the service sent is no reply, and nothing
// may go out on it. Keeps the greeting's error; every later call then fails
// at once, as on a connection that never opened.
MpdConnection* dropSocket(MpdConnection* conn)
{
    close(conn->sock);
    conn->sock = -1;
    conn->bufferLength = 0;
    conn->readPos = 0;
    conn->buffer[0] = '\0';
    return conn;
}

} // namespace

int mpdParseInt(const char* text, const char** end)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        digits = true;
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (!digits) {
        if (end)
            *end = text;
        return 0;
    }
    if (end)
        *end = p;
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string mpdFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? length : 0, '\0');
    if (length > 0)
        vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

void mpdPrintLine(const std::string& line)
{
    std::string whole = line + "\n";
    fwrite(whole.data(), 1, whole.size(), stdout);
    fflush(stdout);
}

bool mpdHasLineBreak(const char* text)
{
    return text && strpbrk(text, "\r\n") != nullptr;
}

bool linkAtReplyEnd(const MpdConnection* conn)
{
    return conn->replyDone || (conn->listOksExpected > 0 && conn->listOkSeen);
}

void linkSetError(MpdConnection* conn, int kind, const std::string& text)
{
    conn->errorKind = kind;
    size_t length = text.size() < kMpdErrorTextSize - 1 ? text.size() : kMpdErrorTextSize - 1;
    memcpy(conn->errorText, text.data(), length);
    conn->errorText[length] = '\0';
}

void linkClearError(MpdConnection* conn)
{
    conn->errorText[0] = '\0';
    conn->errorKind = ErrNone;
}

void linkSetTimeout(MpdConnection* conn, float seconds)
{
    // The setting comes from a file: keep it where the conversion to int is defined.
    double exact = seconds;
    if (!(exact > 0.0))
        exact = 0.0; // negative or not a number: every wait is a poll
    if (exact > INT_MAX - 1.0)
        exact = INT_MAX - 1.0;
    conn->timeoutSec = static_cast<int>(exact);
    conn->timeoutUsec = static_cast<int>(exact * 1000000.0 - conn->timeoutSec * 1000000.0 + 0.5);
    if (conn->timeoutUsec >= 1000000) { // rounding up to a whole second
        conn->timeoutSec += 1;
        conn->timeoutUsec -= 1000000;
    }
}

MpdConnection* linkOpen(const char* host, int port, float timeout)
{
    MpdConnection* conn = new MpdConnection {};
    conn->sock = -1;
    conn->ackCode = -1;
    conn->ackCommandIndex = -1;
    linkSetTimeout(conn, timeout);
    if (!host)
        host = "";

    std::string portText = std::to_string(port);
    addrinfo hints {};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = 6; // TCP
    addrinfo* addresses = nullptr;
    int lookup = getaddrinfo(host, portText.c_str(), &hints, &addresses);
    if (lookup != 0) {
        linkSetError(conn, ErrHostLookup, mpdFormat("host \"%s\" not found: %s", host, gai_strerror(lookup)));
        return conn;
    }

    int lastErrno = ECONNREFUSED;
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        int sock = socket(address->ai_family, SOCK_STREAM, address->ai_protocol);
        if (sock < 0) {
            linkSetError(conn, ErrSocket, mpdFormat("problems creating socket: %s", strerror(errno)));
            freeaddrinfo(addresses);
            return conn;
        }
        fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
        if (connect(sock, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS) {
            conn->sock = sock;
            break;
        }
        lastErrno = errno;
        close(sock);
    }
    freeaddrinfo(addresses);
    if (conn->sock < 0) {
        linkSetError(conn, ErrConnect,
            mpdFormat("problems connecting to \"%s\" on port %i: %s", host, port, strerror(lastErrno)));
        return conn;
    }

    if (!receiveGreeting(conn, host, port))
        return dropSocket(conn);
    char* newline = static_cast<char*>(memchr(conn->buffer, '\n', conn->bufferLength));
    std::string greeting(conn->buffer, newline);
    int restLength = conn->bufferLength - static_cast<int>(newline + 1 - conn->buffer);
    memmove(conn->buffer, newline + 1, restLength);
    conn->bufferLength = restLength;
    conn->buffer[restLength] = '\0';
    conn->readPos = 0;

    static const char kGreeting[] = "OK MPD ";
    if (greeting.compare(0, sizeof kGreeting - 1, kGreeting) != 0) {
        linkSetError(conn, ErrNotMpd, mpdFormat("mpd not running on port %i on host \"%s\"", port, host));
        return dropSocket(conn);
    }
    const char* versionText = greeting.c_str() + sizeof kGreeting - 1;
    if (!parseVersion(conn, versionText)) {
        linkSetError(conn, ErrNotMpd, mpdFormat("error parsing version number at \"%s\"", versionText));
        return dropSocket(conn);
    }
    conn->replyDone = 1;
    return conn;
}

void linkClose(MpdConnection* conn)
{
    if (!conn)
        return;
    if (conn->sock >= 0)
        close(conn->sock);
    free(conn->pairStorage.name);
    free(conn->pairStorage.value);
    free(conn->pendingSearch);
    delete conn;
}

void linkSendLine(MpdConnection* conn, const std::string& line)
{
    // No socket: refused like a send while a reply is open, touching no descriptor.
    if ((conn->replyDone == 0 && conn->commandListMode == 0) || conn->sock < 0) {
        linkSetError(conn, ErrProtocol, "not done processing current command");
        return;
    }
    linkClearError(conn);
    if (hasInnerLineBreak(line)) {
        linkSetError(conn, ErrProtocol, kLineBreakRefusal);
        return;
    }
    if (line.size() > static_cast<size_t>(kMpdMaxRequestBytes)) {
        linkSetError(conn, ErrProtocol, "request line too long");
        return;
    }
    freePair(conn);
    if (conn->replyAbandoned && !dropAbandonedReply(conn))
        return;

    Clock::time_point deadline = deadlineAfterTimeout(conn);
    size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL: a daemon that closed the socket must not end the program.
        ssize_t count = send(conn->sock, line.data() + sent, line.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<size_t>(count);
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            linkSetError(conn, ErrSend, mpdFormat("problems giving command \"%s\"", line.c_str()));
            return;
        }
        // Wait only when the socket's send buffer is full: a request line
        // usually fits at once, and a wait per request costs a system call.
        timeval tv = remainingUntil(deadline);
        if (waitOnSocket(conn->sock, true, &tv) <= 0) {
            linkSetError(conn, ErrTimeout, mpdFormat("timeout sending command \"%s\"", line.c_str()));
            return;
        }
    }
    if (conn->commandListMode == 0) {
        conn->replyDone = 0;
        conn->requestAwaitingReply = 1;
        conn->replyIsListing = 0;
        conn->replyDeadline = deadline; // the request and its reply, one time-out in all
        conn->replyBytes = 0;
    } else if (conn->commandListMode == 2) {
        conn->listOksExpected += 1;
    }
}

namespace {

// A whole line is in the buffer: it has come in time, however late it is read.
bool lineBuffered(const MpdConnection* conn)
{
    return memchr(conn->buffer + conn->readPos, '\n', conn->bufferLength - conn->readPos) != nullptr;
}

// Ends the reply being read with a failure after which the rest of the reply
// may still come: it is dropped before the next request goes out.
void abandonReply(MpdConnection* conn, int kind, const char* text)
{
    if (conn->requestAwaitingReply)
        conn->replyAbandoned = 1;
    endReplyWith(conn, kind, text);
}

// linkReadPairFailed with every wait bounded by the deadline (none: a fresh
// time-out for each wait). A reply of one record is bounded by its own
// deadline too; once a deadline has passed the reply is abandoned, even while
// lines keep coming.
bool readPairBefore(MpdConnection* conn, const Clock::time_point* deadline)
{
    freePair(conn);
    if (linkAtReplyEnd(conn)) {
        linkSetError(conn, ErrProtocol, "already done processing current command");
        return true;
    }
    Clock::time_point bound;
    if (conn->requestAwaitingReply && !conn->replyIsListing) {
        bound = deadline && *deadline < conn->replyDeadline ? *deadline : conn->replyDeadline;
        deadline = &bound;
    }
    if (deadline && Clock::now() >= *deadline && !lineBuffered(conn)) {
        abandonReply(conn, ErrTimeout, "connection timeout");
        return true;
    }
    char* line = nullptr;
    switch (nextLine(conn, &line, deadline)) {
    case LineResult::Line: {
        bool failed = !interpretLine(conn, line);
        if (!conn->replyDone && conn->replyBytes > kMpdLongestReply) {
            freePair(conn);
            abandonReply(conn, ErrOverrun, "reply longer than 64 MiB");
            return true;
        }
        return failed;
    }
    case LineResult::TimedOut:
        abandonReply(conn, ErrTimeout, "connection timeout");
        return true;
    case LineResult::Closed:
        endReplyWith(conn, ErrClosed, "connection closed");
        return true;
    case LineResult::Overrun:
        // What was kept of the line is no reply line; the rest is dropped later.
        conn->bufferLength = 0;
        conn->readPos = 0;
        conn->buffer[0] = '\0';
        abandonReply(conn, ErrOverrun, "buffer overrun");
        return true;
    }
    return true;
}

} // namespace

bool linkReadPairFailed(MpdConnection* conn)
{
    return readPairBefore(conn, nullptr);
}

void linkReadPair(MpdConnection* conn)
{
    linkReadPairFailed(conn);
}

void linkFinish(MpdConnection* conn)
{
    // One time-out in all: a peer that keeps sending lines cannot hold the
    // caller; past it the reply is abandoned as after a time-out.
    Clock::time_point deadline = deadlineAfterTimeout(conn);
    while (!conn->replyDone) {
        conn->listOkSeen = 0;
        readPairBefore(conn, &deadline);
    }
}

void linkExpectListing(MpdConnection* conn)
{
    // Only a reply that the request just opened: a refused request leaves its error.
    if (conn->requestAwaitingReply && conn->errorKind == ErrNone)
        conn->replyIsListing = 1;
}

void linkInterrupt(MpdConnection* conn)
{
    if (conn && conn->sock >= 0)
        shutdown(conn->sock, SHUT_RDWR);
}
