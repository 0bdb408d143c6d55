// Run directories laid out by scripts/layout for the built program, the
// benchmarks and the end-to-end tests.
#pragma once

#include "support/MpdDaemon.h"

#include <cstddef>
#include <string>
#include <vector>

// A new directory /tmp/PREFIX-XXXXXX (mkdtemp); throws when it cannot be made.
std::string makeScratchDir(const std::string& prefix);

// A port of 127.0.0.1 that nothing listens on just now.
int freeLoopbackPort();

// scripts/layout DIR --port P --music MUSIC; false when the script failed.
bool layOutRunDir(const std::string& dir, int port, const std::string& musicDir);

// Replaces DIR/mpd/mpd with a launcher that only exits with `status`, for a
// daemon that runs already (0) or one the program must do without.
void stubDaemonLauncher(const std::string& dir, int status);

// Sets one line of DIR/tarvu.conf to key=value; false when it cannot.
bool setRunSetting(const std::string& dir, const std::string& key, const std::string& value);

// Peak resident size of this process (VmHWM), in kB; -1 when unknown.
long peakResidentKb();

// A library of `songs` generated songs, made once in the build folder.
std::string generatedLibrary(int songs);

// Rebuilds the song database file from the daemon in a child process, so
// that the rebuild's own memory is not counted in this one's peak.
void fillSongDbInChild(int port, const std::string& dbFile);

// Empties the daemon's queue and adds the first `count` songs.
void fillQueue(int port, const std::vector<LibrarySong>& songs, std::size_t count);

struct App;

// In the library's top list of a running App: opens the all-songs list,
// prints the queue's and the list's lengths and the peak resident size
// (VmHWM) on standard error, and returns 0 when both lists are whole.
int openAllSongsAndReportPeak(App& app, int queueEntries, int librarySongs);
