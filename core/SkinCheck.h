#pragma once

// What a skin must give before the program can draw with it. Start-up makes
// these checks as it goes; the settings view offers only the skins that pass
// them all, so that a Save can never choose a skin the next start ends on.

#include <SDL_ttf.h>

#include <string>

class Config;

// Throws std::runtime_error naming the first of the screen size, the main
// font and its size that the settings lack ("skins/" + skinName +
// "/skin.conf" is the file named).
void requireSkinSettings(const Config& config, const std::string& skinName);

// Opens "sk_font_main" at "sk_font_main_size" points; throws when it cannot.
TTF_Font* openMainFont(const Config& config);

// The font's line skip times "sk_font_main_extra_spacing"; throws when that
// is not above 0, since every list divides by it.
int mainRowHeight(TTF_Font* font, const Config& config);

// All of the above for "skins/" + skinName + "/skin.conf" alone; throws with
// the reason when the skin could not start. SDL_ttf must be started.
void requireStartableSkin(const std::string& skinName);
