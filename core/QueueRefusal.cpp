/*
 * Turns the connection's error state after a request into a yes or no. A caller can pass one
 * QueueRefusal through many requests and print it once at the end.
 */
#include "core/QueueRefusal.h"

#include "core/Print.h"
#include "mpdclient/MpdClient.h"

namespace {

// The daemon's answer to an add or load past its "max_playlist_length".
constexpr int kAckQueueFull = 51;

}  // namespace

bool takenByDaemon(const MpdConnection* conn, const std::string& action, QueueRefusal& refusal)
{
    if (conn->errorKind == ErrNone)
        return true;
    if (refusal.line.empty())
        refusal.line = "unable to " + action + ": " + conn->errorText;
    // Checked on each refusal, so the flag can come from a later one than the text kept in line.
    if (conn->errorKind == ErrAck && conn->ackCode == kAckQueueFull)
        refusal.queueFull = true;
    return false;
}

void printRefusal(const QueueRefusal& refusal)
{
    if (!refusal.line.empty())
        printLine(refusal.line);
}

bool takenOrReported(const MpdConnection* conn, const std::string& action)
{
    QueueRefusal refusal;
    const bool taken = takenByDaemon(conn, action, refusal);
    printRefusal(refusal);
    return taken;
}
