#include "core/HoldRefusal.h"

#include "core/QueueRefusal.h"

bool takenOrReportedOnce(const MpdConnection* conn, const std::string& action, long long holdTime,
                         HoldRefusal& refusal)
{
    const bool sameHold = holdTime > 0 && refusal.lastHoldTime > 0 && holdTime > refusal.lastHoldTime;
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
