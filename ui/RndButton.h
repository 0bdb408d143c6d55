#pragma once

#include "ui/Button.h"

// Shows whether the daemon plays in random order: the fore picture when on, else the back picture. A tap on
// it becomes the command that toggles the setting.
class RndButton final : public Button {
public:
    RndButton();

    // Follows RandomChanged.
    void updateStatus(
        int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus) override;
    void draw(SDL_Surface* screen, SDL_Surface* bg, bool force) override;
    // A tap inside gives PL_RND, elsewhere TOUCH_TAP.
    int processCommand(int command, int xy[2]);

    bool on; // the setting as last reported
};
