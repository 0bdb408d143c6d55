/*
 * Ties the shared Button code to the daemon's random setting: status changes set the flag, the
 * flag picks the picture, and a tap becomes PL_RND.
 */
#include "ui/RndButton.h"

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "mpdclient/MpdRecords.h"

// The flag starts as on until a status is reported.
RndButton::RndButton()
    : Button("rnd", "skin")
    , on(true)
{
}

void RndButton::updateStatus(
    int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus)
{
    followSetting(changed, status, localChanged, localStatus, RandomChanged, &MpdStatus::random, on);
}

void RndButton::draw(SDL_Surface* screen, SDL_Surface* bg, bool force)
{
    drawOnOff(screen, bg, force, on);
}

int RndButton::processCommand(int command, int xy[2])
{
    return tapCommand(command, xy, PL_RND);
}
