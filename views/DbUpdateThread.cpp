#include "views/DbUpdateThread.h"

#include "core/Print.h"
#include "mpdclient/MpdClient.h"
#include "views/DbUpdateBlock.h"
#include "views/SongDb.h"

int dbUpdateThread(void* data)
{
    DbUpdateBlock* block = static_cast<DbUpdateBlock*>(data);
    block->busy = true;  // already set by the starter; kept for any other caller
    block->songDb->update();
    block->busy = false;
    return 0;
}

SDL_Thread* startDbUpdateThread(DbUpdateBlock* block)
{
    block->busy = true;
    SDL_Thread* thread = SDL_CreateThread(dbUpdateThread, block);
    if (!thread) {
        block->busy = false;
        printLine("unable to create song db thread");
    }
    return thread;
}

void runUpdateDbCommand(MpdConnection* conn, DbUpdateBlock* block, SDL_Thread** thread)
{
    if (!conn || !block->songDb) {
        printLine("no daemon connection, song db not updated");
        return;
    }
    MpdStatus* status = requestStatus(conn);
    if (!status) {
        // Whether the daemon is updating is unknown: better not to start.
        printLine("unable to get status, song db not updated");
        return;
    }
    if (status->updatingDb || block->busy || block->songDb->updating) {
        printLine("already updating....");
    } else {
        joinDbUpdateThread(thread);  // the previous rebuild has finished: this returns at once
        sendAndFinish(conn, reqUpdate, "");
        *thread = startDbUpdateThread(block);
    }
    statusFree(status);
}

void stopDbUpdate(DbUpdateBlock* block)
{
    if (block && block->songDb) block->songDb->requestStop();
}

void joinDbUpdateThread(SDL_Thread** thread)
{
    if (!*thread) return;
    SDL_WaitThread(*thread, nullptr);
    *thread = nullptr;
}
