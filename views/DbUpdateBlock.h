#pragma once

#include <atomic>

class SongDb;

// What main hands to the song-database rebuild thread; it lives in main for
// the whole run. `busy` is written by the thread and read by main's frame
// without the lock, hence atomic.
struct DbUpdateBlock {
    SongDb* songDb = nullptr;
    std::atomic<bool> busy{false};  // a rebuild thread exists and has not finished; Browser relists when it changes
};
