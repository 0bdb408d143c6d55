#pragma once

// Bits of what changed in the daemon's status between two polls, or through
// main's own request in this frame.
using ChangeFlags = int;

enum ChangeFlagBits : int {
    SongChanged = 0x1,
    PlaylistChanged = 0x2,
    RepeatChanged = 0x4,
    RandomChanged = 0x8,
    BitRateChanged = 0x10,
    ElapsedChanged = 0x20,
    VolumeChanged = 0x40,
    StateChanged = 0x80,
    UpdatingDbChanged = 0x100,
};
