/*
 * Polls the daemon on a thread of its own and turns each result into change flags for the frame
 * loop. A poll replaces the shared status, compares its values with the last good ones and adds
 * the differing bits to the block. The thread then holds off until a frame clears those bits or
 * the program quits.
 */
#include "core/StatusBlock.h"

#include "core/Print.h"

#include "mpdclient/MpdClient.h"

#include <SDL_timer.h>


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

namespace {

// One poll under the mutex; returns the values now current.
PolledValues pollOnce(StatusBlock& block, const PolledValues& previous)
{
    SDL_mutexP(block.mutex);
    statusFree(block.status);
    block.status = requestStatus(block.conn);
    // A failed request leaves status null and keeps the old values, so it flags nothing and the
    // next good poll compares with the last one read.
    PolledValues current = block.status ? polledValuesOf(*block.status) : previous;
    block.changed |= statusChanges(previous, current);
    SDL_mutexV(block.mutex);
    return current;
}

} // namespace

int statusPollingThread(void* data)
{
    StatusBlock& block = *static_cast<StatusBlock*>(data);
    while (!block.ready)
        SDL_Delay(kPollStartWaitMs);

    PolledValues previous;
    while (!block.quit) {
        previous = pollOnce(block, previous);
        SDL_Delay(kPollSpacingMs);
        // Flags not yet consumed by a frame: wait rather than pile up polls.
        while (block.changed != 0 && !block.quit)
            SDL_Delay(kPollSpacingMs);
    }

    // The last status is freed under the mutex, since a frame may be reading it.
    SDL_mutexP(block.mutex);
    statusFree(block.status);
    block.status = nullptr;
    SDL_mutexV(block.mutex);
    printLine("End status polling thread");
    return 0;
}
