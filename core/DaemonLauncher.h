#pragma once

// Starts the music daemon "mpd/mpd" of the current directory from a forked
// child, when the settings' music, playlist and program paths exist.
enum class LaunchOutcome {
    Started,     // the child exited normally with status 0 or 1
    NotStarted,  // any other status, a signal, bad paths, a failed exec
    ForkFailed,
    WaitFailed,
};

LaunchOutcome launchDaemon();
