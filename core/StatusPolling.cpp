#include "core/StatusBlock.h"

#include "core/Print.h"

#include "mpdclient/MpdClient.h"
#include "mpdclient/MpdConnection.h"

#include <SDL_timer.h>

#include <cstring>


PolledValues polledValuesOf(const MpdStatus& status)
{
    PolledValues values;
    values.songId = status.songId;
    values.playlist = status.playlist;
    values.repeat = status.repeat;
    values.random = status.random;
    values.bitRate = status.bitRate;
    values.elapsedTime = status.elapsedTime;
    values.volume = status.volume;
    values.state = status.state;
    values.updatingDb = status.updatingDb;
    return values;
}

// Starting from all -1, a first status flags each value other than -1. If later only the song id
// goes from 4 to 5, the result is SongChanged alone.
ChangeFlags statusChanges(const PolledValues& previous, const PolledValues& current)
{
    ChangeFlags changed = 0;
    if (current.songId != previous.songId)
        changed |= SongChanged;
    if (current.playlist != previous.playlist)
        changed |= PlaylistChanged;
    if (current.repeat != previous.repeat)
        changed |= RepeatChanged;
    if (current.random != previous.random)
        changed |= RandomChanged;
    if (current.bitRate != previous.bitRate)
        changed |= BitRateChanged;
    if (current.elapsedTime != previous.elapsedTime)
        changed |= ElapsedChanged;
    if (current.volume != previous.volume)
        changed |= VolumeChanged;
    if (current.state != previous.state)
        changed |= StateChanged;
    if (current.updatingDb != previous.updatingDb)
        changed |= UpdatingDbChanged;
    return changed;
}

std::string connectionErrorLine(const MpdConnection& conn)
{
    return std::string(conn.errorText, strcspn(conn.errorText, "\r\n"));
}

namespace {

// One poll's outcome, read under the mutex.
struct PollOutcome {
    PolledValues current;     // the values now current
    bool answered = false;    // a status was read
    std::string errorLine;    // the connection's error when none was
    std::string daemonError;  // the status's error: why the daemon could not play
};

PollOutcome pollOnce(StatusBlock& block, const PolledValues& previous)
{
    PollOutcome outcome;
    SDL_mutexP(block.mutex);
    statusFree(block.status);
    block.status = requestStatus(block.conn);
    outcome.answered = block.status != nullptr;
    outcome.current = outcome.answered ? polledValuesOf(*block.status) : previous;
    if (!outcome.answered)
        outcome.errorLine = connectionErrorLine(*block.conn);
    else if (block.status->error != nullptr)
        outcome.daemonError = block.status->error;
    block.changed |= statusChanges(previous, outcome.current);
    SDL_mutexV(block.mutex);
    return outcome;
}

// What the thread last said of the daemon. A connect that failed at start-up
// was said there, so nothing is said before the first status.
enum class DaemonHeard { NotYet, Answering, Lost };

void sayChange(DaemonHeard& heard, const PollOutcome& outcome)
{
    if (outcome.answered) {
        if (heard == DaemonHeard::Lost)
            printLine("the daemon answers again");
        heard = DaemonHeard::Answering;
    } else if (heard == DaemonHeard::Answering) {
        printLine("lost the daemon: " + outcome.errorLine);
        heard = DaemonHeard::Lost;
    }
}

// The status repeats its error at every poll until the daemon clears it, and
// no change flag marks it: it is said once when it appears or changes.
void sayDaemonError(std::string& lastSaid, const PollOutcome& outcome)
{
    if (!outcome.answered)
        return;
    if (!outcome.daemonError.empty() && outcome.daemonError != lastSaid)
        printLine("unable to play: " + outcome.daemonError);
    lastSaid = outcome.daemonError;
}

} // namespace

int statusPollingThread(void* data)
{
    StatusBlock& block = *static_cast<StatusBlock*>(data);
    while (!block.ready)
        SDL_Delay(kPollStartWaitMs);

    PolledValues previous;
    DaemonHeard heard = DaemonHeard::NotYet;
    std::string errorSaid;  // the daemon's error as last printed; empty while it has none
    while (!block.quit) {
        const PollOutcome outcome = pollOnce(block, previous);
        previous = outcome.current;
        sayChange(heard, outcome);
        sayDaemonError(errorSaid, outcome);
        SDL_Delay(kPollSpacingMs);
        // Flags not yet consumed by a frame: wait rather than pile up polls.
        while (block.changed != 0 && !block.quit)
            SDL_Delay(kPollSpacingMs);
    }

    SDL_mutexP(block.mutex);
    statusFree(block.status);
    block.status = nullptr;
    SDL_mutexV(block.mutex);
    printLine("End status polling thread");
    return 0;
}
