#pragma once

#include "ui/Button.h"

// Random and repeat in one place: nothing (neither), the back picture
// (repeat), both pictures (both) or the fore picture (random). It draws only
// when its back, fore and third pictures all loaded.
class RndRptButton final : public Button {
public:
    enum Mode : int {
        Neither = 0,
        RepeatOnly = 1,
        RandomAndRepeat = 2,
        RandomOnly = 3,
    };

    RndRptButton();

    // Button::init, then the third picture named by "sk_rndrpt_foreImage2".
    void init(Config* config) override;
    // Follows RandomChanged and RepeatChanged.
    void updateStatus(
        int changed, const MpdStatus* status, int localChanged, const MpdStatus* localStatus) override;
    void draw(SDL_Surface* screen, SDL_Surface* bg, bool force) override;
    // A tap inside gives PL_TOGGLE_RND_RPT, elsewhere TOUCH_TAP.
    int processCommand(int command, int xy[2]);

    SDL_Surface* thirdImage; // must load for the button to draw; no mode shows it
    bool enabled; // all three pictures loaded
    int mode;
};
