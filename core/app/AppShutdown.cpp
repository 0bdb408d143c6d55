/*
 * Ends a run, normally or after a failure. stopThreads raises the quit flags and joins the worker
 * threads, shutDown quits SDL, saves the session and closes the connection, and abortRun stops the
 * threads and undoes the start-up pause.
 */
#include "core/app/App.h"

#include "core/Print.h"
#include "core/SessionState.h"
#include "mpdclient/MpdClient.h"
#include "views/ArtBlock.h"
#include "views/DbUpdateThread.h"

#include <unistd.h>

namespace {

// Nulling the handle through the reference lets joinThreads run from both stopThreads and shutDown
// without waiting twice on one thread.
void waitThread(SDL_Thread*& thread)
{
    if (!thread)
        return;
    SDL_WaitThread(thread, nullptr);
    thread = nullptr;
}

// The threads were told to quit (the rebuild by stopDbUpdate, which also
// interrupts its connection), so each ends soon.
void joinThreads(App& app)
{
    waitThread(app.dbUpdateThread);
    waitThread(app.artThread);
    waitThread(app.statusThread);
}

void saveSessionAndStopDaemon(App& app)
{
    MpdStatus* status = requestStatus(app.conn());
    // A null status counts as not playing: no pause is sent and 0 is saved.
    bool playing = status && status->state == PlayStatePlay;
    statusFree(status);
    if (playing && app.killAtExit) {
        sendAndFinish(app.conn(), reqPause, 1);
    }
    SessionState state;
    state.mode = app.mode;
    state.volumeStep = app.volumeStep;
    state.playing = playing ? 1 : 0;
    writeSessionState(kSessionStateFile, state);
    if (app.killAtExit) {
        sendAndFinish(app.conn(), reqKill);
    }
}

} // namespace

void stopThreads(App& app)
{
    app.statusBlock.quit = true;
    if (app.artBlock)
        app.artBlock->quit = true;
    stopDbUpdate(app.dbUpdate);
    // A thread still waiting for the first frame must see quit, not wait on.
    app.statusBlock.ready = true;
    joinThreads(app);
}

int shutDown(App& app)
{
    joinThreads(app);
    SDL_Quit();
    if (app.daemonStarted && app.conn())
        saveSessionAndStopDaemon(app);
    sync();
    if (app.daemonStarted) {
        linkClose(app.statusBlock.conn);
        app.statusBlock.conn = nullptr;
    }
    printLine("Exited cleanly");
    return 0;
}

void abortRun(App& app)
{
    // The joins in stopThreads would hang if a thread were blocked on a mutex that this one still
    // holds.
    if (app.holdsMutex) {
        app.holdsMutex = false;
        SDL_mutexV(app.statusBlock.mutex);
    }
    stopThreads(app);

    if (app.conn() && app.initialPlayState == PlayStatePlay) {
        linkFinish(app.conn());
        sendAndFinish(app.conn(), reqPause, 0);
        app.initialPlayState = 0;
    }
}
