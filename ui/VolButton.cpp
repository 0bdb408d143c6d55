/*
 * Turns the reported volume into the width of the fore picture's visible part. The init taking a
 * scale must run before the first status update, since it supplies both the full width and the
 * step table used there.
 */
#include "ui/VolButton.h"

#include "core/ChangeFlags.h"
#include "core/Print.h"
#include "core/StatusPair.h"
#include "mpdclient/MpdRecords.h"
#include "ui/SurfaceDraw.h"

namespace {

SDL_Surface* loadBigPicture(const std::string& path)
{
    SDL_Surface* picture = loadPicture(path);
    if (picture == nullptr)
        printLine(std::string("Unable to load big vol button image: ") + SDL_GetError());
    return picture;
}

} // namespace

VolButton::VolButton()
    : Button("vol", "skin")
    , stepForPercent {}
    , fullWidth(0)
    , backBigImage(nullptr)
    , foreBigImage(nullptr)
{
}

void VolButton::init(Config* config, const VolumeScale& scale)
{
    Button::init(config);
    // Read only after Button::init, which sets destRect.
    fullWidth = destRect.w;
    stepForPercent = volumeStepTable(scale);

    backBigImage = loadBigPicture(skinPicturePath(config, name + "_backBig.png"));
    foreBigImage = loadBigPicture(skinPicturePath(config, name + "_foreBig.png"));
}

void VolButton::updateStatus(
    int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus)
{
    const StatusPair pair = mergeStatusPair(changed, status, localChanged, localStatus);
    if (!(pair.changed & VolumeChanged))
        return;
    // No mixer reports -1: the bar stays as it is.
    const int percent = pair.status->volume;
    // The upper bound also keeps the table index below in range.
    if (percent < 0 || percent >= kVolumePercents)
        return;
    // Multiplying first keeps the precision: step 7 of a 30 pixel bar gives 210 / 20 = 10, while
    // dividing first would give 7.
    srcRect.w = Uint16(stepForPercent[percent] * fullWidth / 20);
    dirty = true;
}

int VolButton::processCommand(int command, int[2])
{
    return command;
}
