/*
 * Watches and steers the daemon over a separate connection, finishing each reply before the next
 * request so that the two stay in step.
 */
#include "support/DaemonView.h"

#include "mpdclient/MpdClient.h"
#include "support/ChildProcess.h"

#include <chrono>

DaemonView::DaemonView(int port) : conn(linkOpen("127.0.0.1", port, 5.0f)) {}

DaemonView::~DaemonView()
{
    linkClose(conn);
}

DaemonView::State DaemonView::read()
{
    State now;
    reqStatus(conn);
    // Without a status the fields keep their -1.
    if (MpdStatus* status = linkReadStatus(conn)) {
        now = {status->state, status->random, status->repeat, status->playlistLength, status->updatingDb};
        statusFree(status);
    }
    linkFinish(conn);
    return now;
}

DaemonView::State DaemonView::waitFor(const std::function<bool(const State&)>& wanted, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    State now = read();
    // The state is read once before the clock is checked, so even a zero time-out gives a real
    // reading.
    while (!wanted(now) && std::chrono::steady_clock::now() < deadline) {
        sleepMs(50);
        now = read();
    }
    return now;
}

void DaemonView::send(const std::function<void(MpdConnection*)>& request)
{
    request(conn);
    linkFinish(conn);
}
