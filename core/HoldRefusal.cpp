#include "core/HoldRefusal.h"

#include "core/KeyBindings.h"
#include "core/QueueRefusal.h"

bool takenOrReportedOnce(const MpdConnection* conn, const std::string& action, long long holdTime,
                         HoldRefusal& refusal)
{
    // A press fires within the hold threshold (a navigation key on its way
    // down, after a few microseconds of its timer); only a hold's repeats
    // come later, each with a longer time than the one before.
    const bool sameHold = holdTime > KeyBindings::HoldThresholdMicros && refusal.lastHoldTime > 0 &&
                          holdTime > refusal.lastHoldTime;
    refusal.lastHoldTime = holdTime;
    if (!sameHold)
        refusal.reported = false;
    QueueRefusal answer;
    const bool taken = takenByDaemon(conn, action, answer);
    if (!taken && !refusal.reported) {
        printRefusal(answer);
        refusal.reported = true;
    }
    return taken;
}
