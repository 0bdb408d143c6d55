// One TCP text connection to the music daemon: opening it (greeting check),
// sending request lines with a time-out and cutting replies into lines.
//
// A plain record and plain functions: nothing here throws. Every failure is
// stored in the connection (errorKind, errorText) and the call returns
// normally. One connection must not be used by two threads at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Kinds of failure stored in MpdConnection::errorKind.
enum MpdErrorKind : int {
    ErrNone = 0,
    ErrProtocol = 1,
    ErrTimeout = 10,
    ErrSocket = 11,
    ErrHostLookup = 12,
    ErrConnect = 13,
    ErrNotMpd = 14,
    ErrNoGreeting = 15,
    ErrSend = 16,
    ErrClosed = 17,
    ErrAck = 18,
    ErrOverrun = 19,
};

constexpr int kMpdBufferSize = 50000; // bytes of reply data the receive buffer holds
constexpr int kMpdErrorTextSize = 1000; // 999 characters and the terminator
constexpr int kMpdMaxRequestBytes = 8192; // longest line the daemon accepts, "\n" included
// Longest reply read: eight times the daemon's default output limit, so that
// a daemon configured for larger replies still works.
constexpr long long kMpdLongestReply = 64LL * 1024 * 1024;

// The key and value of one reply line. The connection owns both texts and
// reuses them for the next line: copy what must outlive the next read.
struct MpdPair {
    char* name;
    char* value;
};

struct MpdConnection {
    int version[3]; // protocol version from the greeting
    char errorText[kMpdErrorTextSize];
    int ackCode; // code of the last "ACK" line, -1 when it had none
    int ackCommandIndex; // command-list index of the last "ACK" line, -1 when none
    int errorKind; // MpdErrorKind of the last failure, 0 = none
    int sock; // -1 when no connect succeeded
    char buffer[kMpdBufferSize + 1]; // receive buffer, data always followed by a zero byte
    int bufferLength;
    int readPos; // start of the data not yet consumed
    int replyDone; // 1: last reply complete, a request may be sent
    int listOksExpected; // "list_OK" lines still expected in a command-list reply
    int listOkSeen; // 1: a "list_OK" has just ended a section
    int commandListMode; // 0 none, 1 "command_list_begin", 2 "command_list_ok_begin"
    MpdPair* pair; // pair of the last line read, or null
    int timeoutSec;
    int timeoutUsec;
    char* pendingSearch; // search line being built (malloc'd, no "\n"), or null
    int requestAwaitingReply; // 1: a sent request's reply has not ended yet
    int replyAbandoned; // 1: a reply was abandoned; requests fail at once until its late rest is dropped
    MpdPair pairStorage; // what pair points at; its texts grow as needed and are reused
    size_t pairNameCapacity;
    size_t pairValueCapacity;
    int replyIsListing; // 1: the open reply is a listing, with no bound on its whole time
    std::chrono::steady_clock::time_point replyDeadline; // when a reply of one record is abandoned
    long long replyBytes; // bytes of the open reply read so far
};

// Opens a connection; never returns null. Usable when errorKind is 0.
MpdConnection* linkOpen(const char* host, int port, float timeout);
// Closes the socket and frees the connection with everything it owns (null is fine).
void linkClose(MpdConnection* conn);
void linkSetTimeout(MpdConnection* conn, float seconds);
void linkClearError(MpdConnection* conn);
// Sends one complete request line (ending in "\n").
void linkSendLine(MpdConnection* conn, const std::string& line);
// Reads and interprets the next reply line; afterwards conn->pair holds its pair or is null.
void linkReadPair(MpdConnection* conn);
// Reads and drops reply lines until the reply is complete.
void linkFinish(MpdConnection* conn);
// Marks the reply just opened as a listing. Every reply is abandoned past
// kMpdLongestReply bytes; one of a single record (the default) also when it
// has not ended one time-out after its request, a listing only when one wait
// for its next data takes a whole time-out: a real library's listing may take
// longer than any time-out.
void linkExpectListing(MpdConnection* conn);
// Makes every wait of the connection's owner end at once, and every later
// read and send fail ("connection closed"): the socket is shut down. The one
// call that may come from another thread; that caller keeps the connection
// from being closed meanwhile.
void linkInterrupt(MpdConnection* conn);

// Records a failure: kind and text (cut to 999 characters).
void linkSetError(MpdConnection* conn, int kind, const std::string& text);
