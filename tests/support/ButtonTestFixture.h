#pragma once

// The skinned buttons' tests: a background of one colour, skin pictures and
// rectangles in the scratch run directory, and status records.

#include <SDL.h>

#include <string>

#include "core/Config.h"
#include "mpdclient/MpdRecords.h"
#include "support/UiTestFixture.h"

namespace uitest {

const Rgb kBackground {10, 20, 30};

class ButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        bg = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(bg, nullptr, SDL_MapRGB(bg->format, kBackground.r, kBackground.g, kBackground.b));
    }

    void TearDown() override
    {
        SDL_FreeSurface(bg);
        UiTest::TearDown();
    }

    // A picture of the test skin ("skins/test/" + file).
    static void skinPicture(const std::string& file, int w, int h, Rgb color)
    {
        writePicture("skins/test/" + file, w, h, color);
    }

    // The rectangle keys prefix + "_x" ... "_height".
    void skinRect(const std::string& prefix, int x, int y, int w, int h)
    {
        config->setItem(prefix + "_x", std::to_string(x));
        config->setItem(prefix + "_y", std::to_string(y));
        config->setItem(prefix + "_width", std::to_string(w));
        config->setItem(prefix + "_height", std::to_string(h));
    }

    // The colour at (x, y) of the screen.
    static Rgb at(int x, int y) { return pixelAt(screen, x, y); }

    SDL_Surface* bg = nullptr;
};

// A status with the fields the buttons read; volume -1 like a reply without it.
inline MpdStatus statusOf(
    int volume, int random = 0, int repeat = 0, int elapsed = 0, int total = 0, int song = 0)
{
    MpdStatus status {};
    status.volume = volume;
    status.random = random;
    status.repeat = repeat;
    status.elapsedTime = elapsed;
    status.totalTime = total;
    status.song = song;
    return status;
}

} // namespace uitest
