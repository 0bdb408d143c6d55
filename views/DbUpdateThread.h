#pragma once

#include <SDL_thread.h>

struct DbUpdateBlock;
struct MpdConnection;

// The rebuild thread (SDL_CreateThread with the DbUpdateBlock): runs
// SongDb::update, then clears the block's busy flag; returns 0.
int dbUpdateThread(void* block);

// Starts a rebuild thread. The busy flag is set before the thread exists, so
// that a second request in the next frame already finds it set; it is cleared
// again when the thread cannot be created ("unable to create song db
// thread", null returned).
SDL_Thread* startDbUpdateThread(DbUpdateBlock* block);

// The UPDATE_DB command of the frame loop, on the shared connection (null
// when no daemon was started): asks the daemon for its status; refuses with
// "already updating...." while the daemon or a rebuild is updating; else waits
// for the previous, finished thread, sends "update" for the whole library and
// starts a new rebuild thread, kept in *thread. Without a status nothing starts.
void runUpdateDbCommand(MpdConnection* conn, DbUpdateBlock* block, SDL_Thread** thread);

// At quit: a rebuild gives up, whether it waits for the daemon or reads its
// listing (its own connection is interrupted); then the thread
// is waited for (at shutdown) and *thread set to null.
void stopDbUpdate(DbUpdateBlock* block);
void joinDbUpdateThread(SDL_Thread** thread);
