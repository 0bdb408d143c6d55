#pragma once

#include <string>

struct MpdConnection;

// A request that a held key repeats every frame (a seek) would be refused
// alike at each repeat: its refusal is printed once a press or a hold.
struct HoldRefusal {
    long long lastHoldTime = 0;  // the hold time of the previous request; 0 for a press
    bool reported = false;       // this press's or hold's refusal was printed
};

// After the request and its reply: true when the daemon took it. Otherwise
// prints "unable to " + action + ": " and the daemon's error, unless it was
// printed already in this hold. holdTime: microseconds the key has been
// held, 0 for a press; a time within the hold threshold is a press too, and
// a hold's time only grows, so a smaller one is a new hold.
bool takenOrReportedOnce(const MpdConnection* conn, const std::string& action, long long holdTime,
                         HoldRefusal& refusal);
