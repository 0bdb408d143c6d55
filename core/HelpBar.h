#pragma once

#include "core/UiMode.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

class Config;

// A pane of fixed English key help for the library, playlist, stored-playlist
// and bookmark views: the texts in a row when the pane is under 20 pixels
// high, else one under the other. The start-up builds none; a skin may.
class HelpBar {
public:
    HelpBar(SDL_Surface* screen, SDL_Surface* background, Config* config, const SDL_Rect& rect);
    ~HelpBar();
    HelpBar(const HelpBar&) = delete;
    HelpBar& operator=(const HelpBar&) = delete;

    // The help of that mode's view; none for the other modes.
    static const std::vector<std::string>& textsFor(UiMode mode);
    // Restores the pane from the background and draws the mode's help.
    void draw(UiMode mode);

private:
    SDL_Surface* screen;
    SDL_Surface* background;
    SDL_Rect rect;
    TTF_Font* font;  // "sk_font_help"; null when it does not open
    SDL_Color color;
};
