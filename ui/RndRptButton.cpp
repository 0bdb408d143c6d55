/*
 * Merges the random and repeat settings into one mode and shows it by layering two pictures. init
 * decides whether the button can draw at all, updateStatus sets the mode and marks it dirty, and
 * draw paints only when dirty or forced.
 */
#include "ui/RndRptButton.h"

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "core/Print.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdRecords.h"
#include "ui/SurfaceDraw.h"

RndRptButton::RndRptButton()
    : Button("rndrpt", "skin")
    , thirdImage(nullptr)
    , enabled(true)
    , mode(Neither)
{
}

void RndRptButton::init(Config* config)
{
    Button::init(config);
    thirdImage = loadPicture(skinPicturePath(config, config->getItem(buttonKeyPrefix(name) + "_foreImage2")));
    if (thirdImage == nullptr)
        printLine(std::string("Unable to load alt 2 button image: ") + SDL_GetError());
    // enabled is only ever cleared here. A disabled button still restores its background and still
    // answers taps.
    if (!hasBack || !hasFore || thirdImage == nullptr)
        enabled = false;
}

void RndRptButton::updateStatus(
    int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus)
{
    const StatusPair pair = mergeStatusPair(changed, status, localChanged, localStatus);
    // Other status changes leave the mode and the dirty mark alone.
    if (!(pair.changed & (RandomChanged | RepeatChanged)))
        return;
    const bool repeat = pair.status->repeat == 1;
    const bool random = pair.status->random == 1;
    if (random)
        mode = repeat ? RandomAndRepeat : RandomOnly;
    else
        mode = repeat ? RepeatOnly : Neither;
    dirty = true;
}

void RndRptButton::draw(SDL_Surface* screen, SDL_Surface* bg, bool force)
{
    if (!force && !dirty)
        return;
    // The background goes first, because Neither paints nothing and a picture from the previous
    // mode would otherwise stay visible.
    restoreBackground(screen, bg);
    if (enabled) {
        if (mode == RepeatOnly || mode == RandomAndRepeat)
            blitAtDest(backImage, screen);
        if (mode == RandomAndRepeat || mode == RandomOnly)
            blitAtDest(foreImage, screen);
    }
    dirty = false;
}

int RndRptButton::processCommand(int command, int xy[2])
{
    return tapCommand(command, xy, PL_TOGGLE_RND_RPT);
}
