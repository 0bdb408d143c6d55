#pragma once

#include "core/ChangeFlags.h"

#include <SDL_mutex.h>

#include <atomic>
#include <string>

struct MpdConnection;
struct MpdStatus;

// What main shares with the status polling thread. `status` and the shared
// connection are used only under `mutex`; the flags are atomic because the
// thread also reads them outside it.
struct StatusBlock {
    MpdConnection* conn = nullptr;  // the one daemon connection of main, the views and the thread
    MpdStatus* status = nullptr;    // latest poll, owned here; null before it and after a failed read
    std::atomic<ChangeFlags> changed{0};  // gathered since main last cleared them
    std::atomic<bool> ready{false};  // a frame has been completed
    std::atomic<bool> quit{false};
    SDL_mutex* mutex = nullptr;
};

// The nine status values that polls compare; -1 everywhere before the first.
struct PolledValues {
    int songId = -1;
    long long playlist = -1;
    int repeat = -1;
    int random = -1;
    int bitRate = -1;
    int elapsedTime = -1;
    int volume = -1;
    int state = -1;
    int updatingDb = -1;
};

PolledValues polledValuesOf(const MpdStatus& status);
// The bits of the values that differ.
ChangeFlags statusChanges(const PolledValues& previous, const PolledValues& current);

// The connection's error text up to its first line end, for one printed line.
std::string connectionErrorLine(const MpdConnection& conn);

// Pause between polls, and between looks at flags not yet consumed.
constexpr int kPollSpacingMs = 150;
// Pause between looks at `ready` before the first frame.
constexpr int kPollStartWaitMs = 200;

// The thread body (SDL_CreateThread with the StatusBlock); returns 0. It prints
// "lost the daemon: <error>" when a poll fails after one that read a status,
// and "the daemon answers again" when a poll reads one after that; it never
// reconnects.
int statusPollingThread(void* block);
