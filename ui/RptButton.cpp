/*
 * Ties the shared Button code to the daemon's repeat setting: status changes set the flag, the
 * flag picks the picture, and a tap becomes PL_RPT.
 */
#include "ui/RptButton.h"

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "mpdclient/MpdRecords.h"

// The flag starts as on until a status is reported.
RptButton::RptButton()
    : Button("rpt", "skin")
    , on(true)
{
}

void RptButton::updateStatus(
    int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus)
{
    followSetting(changed, status, localChanged, localStatus, RepeatChanged, &MpdStatus::repeat, on);
}

void RptButton::draw(SDL_Surface* screen, SDL_Surface* bg, bool force)
{
    drawOnOff(screen, bg, force, on);
}

int RptButton::processCommand(int command, int xy[2])
{
    return tapCommand(command, xy, PL_RPT);
}
