#pragma once

#include "core/ChangeFlags.h"

struct MpdStatus;

// The daemon's status as one receiver sees it in a frame, merged from the
// polled pair (status thread) and main's own pair (its requests in this frame).
struct StatusPair {
    ChangeFlags changed = 0;
    const MpdStatus* status = nullptr;  // null exactly when `changed` is 0 for want of a status
};

// Every receiver of both pairs merges them here, so that a poll and an own
// request in one frame are never lost: the flags of both, with the values of
// the newer own status, or the polled one when the own status could not be
// read. Without any status the flags are 0, so nobody reads a missing status.
inline StatusPair mergeStatusPair(ChangeFlags polledChanged, const MpdStatus* polledStatus,
                                  ChangeFlags ownChanged, const MpdStatus* ownStatus)
{
    StatusPair merged;
    merged.status = ownStatus ? ownStatus : polledStatus;
    merged.changed = merged.status ? (polledChanged | ownChanged) : 0;
    return merged;
}
