#pragma once

#include "core/VolumeScale.h"
#include "ui/Button.h"

// The volume bar: the fore picture covers the back picture from the left
// over step twentieths of the bar.
class VolButton final : public Button {
public:
    VolButton();

    // In place of Button::init: also builds the step table from the scale,
    // whose last entry must be 100.
    void init(Config* config, const VolumeScale& scale);
    // Follows VolumeChanged.
    void updateStatus(
        int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus) override;
    // The bar does not react to touches.
    int processCommand(int command, int xy[2]);

    VolumeStepTable stepForPercent; // volume step shown for each percentage
    int fullWidth; // destRect's width after Button::init
    SDL_Surface* backBigImage; // loaded, drawn by nothing
    SDL_Surface* foreBigImage;

private:
    using Button::init;
};
