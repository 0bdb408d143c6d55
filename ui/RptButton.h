#pragma once

#include "ui/Button.h"

// Shows whether the daemon repeats the playlist: the fore picture when on, else the back picture. A tap on
// it becomes the command that toggles the setting.
class RptButton final : public Button {
public:
    RptButton();

    // Follows RepeatChanged.
    void updateStatus(
        int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus) override;
    void draw(SDL_Surface* screen, SDL_Surface* bg, bool force) override;
    // A tap inside gives PL_RPT, elsewhere TOUCH_TAP.
    int processCommand(int command, int xy[2]);

    bool on; // the setting as last reported
};
