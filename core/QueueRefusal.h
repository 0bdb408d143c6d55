#pragma once

#include <string>

struct MpdConnection;

// What the daemon answered to the adds, addids and loads of one command. A
// refusal is printed once for the command, not once a song: a full queue
// refuses every song after the first.
struct QueueRefusal {
    std::string line;        // the first refusal as printed; empty while every request was taken
    bool queueFull = false;  // the daemon's queue is full: later adds would be refused too
};

// After an add, addid or load and its reply: true when the daemon took it.
// Otherwise keeps the first refusal, "unable to " + action + ": " and the
// daemon's error, and notes a full queue.
bool takenByDaemon(const MpdConnection* conn, const std::string& action, QueueRefusal& refusal);
// Prints the kept refusal, when there is one.
void printRefusal(const QueueRefusal& refusal);
// For a command of one request (an add, a load, a setvol, a seek, an rm):
// takenByDaemon, and a refusal printed at once.
bool takenOrReported(const MpdConnection* conn, const std::string& action);
