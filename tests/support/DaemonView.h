// A connection of the test's own, to look at what the daemon does.
#pragma once

#include <functional>

struct MpdConnection;

class DaemonView {
public:
    explicit DaemonView(int port);
    ~DaemonView();
    DaemonView(const DaemonView&) = delete;
    DaemonView& operator=(const DaemonView&) = delete;

    struct State {
        int state = -1;
        int random = -1;
        int repeat = -1;
        int length = -1;
        int updatingDb = -1;
    };

    State read();
    // Polls until `wanted` holds or the time is up; the last state read.
    State waitFor(const std::function<bool(const State&)>& wanted, int timeoutMs);
    // One request, its reply read to the end.
    void send(const std::function<void(MpdConnection*)>& request);

private:
    MpdConnection* conn;
};
