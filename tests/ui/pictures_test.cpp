// Skin pictures as they load: every kind in its own colours and alpha.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/UiTestFixture.h"
#include "ui/SurfaceDraw.h"

using namespace uitest;

namespace {

class SkinPictures : public UiTest { };

Uint8 alphaAt(SDL_Surface* surface, int x, int y)
{
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return a;
}

// Within what a 5-bit channel keeps.
bool near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

} // namespace

// A grey PNG with a transparent grey (ImageMagick writes a grey picture
// with one transparent colour so) loads in its greys, its transparent grey
// with no alpha and no colour key; drawn over another colour, the ground
// shows there. 16-bit BMPs, which also load two bytes a pixel, keep their
// colours.
TEST_F(SkinPictures, EachKindLoadsInItsColours)
{
    struct Case {
        const char* what;
        const char* source;
        Rgb main;
        Rgb quarter; // over the ground
        Uint8 quarterAlpha;
    };
    const Rgb kGround {255, 0, 255};
    const Case cases[] = {
        {"grey PNG, the quarter's grey transparent",
            "-size 40x40 xc:'gray(150)' -fill 'gray(60)' -draw 'rectangle 0,0 19,19' -transparent 'gray(60)' "
            "png:",
            Rgb {150, 150, 150}, kGround, 0},
        {"16-bit BMP, 5-6-5", "-size 40x40 xc:'rgb(200,100,48)' -define bmp:subtype=RGB565 bmp:",
            Rgb {200, 100, 48}, Rgb {200, 100, 48}, 255},
        {"16-bit BMP, 5-5-5", "-size 40x40 xc:'rgb(200,96,48)' -define bmp:subtype=RGB555 bmp:",
            Rgb {200, 96, 48}, Rgb {200, 96, 48}, 255},
    };
    SurfacePtr ground(SDL_DisplayFormat(screen));
    ASSERT_NE(nullptr, ground);
    for (const Case& c : cases) {
        const std::string command = std::string("convert ") + c.source + "picture.png";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        SurfacePtr picture(loadPicture("picture.png"));
        ASSERT_NE(nullptr, picture) << c.what;
        EXPECT_EQ(0u, picture->flags & SDL_SRCCOLORKEY) << c.what;
        EXPECT_EQ(255, alphaAt(picture.get(), 30, 30)) << c.what;
        EXPECT_EQ(c.quarterAlpha, alphaAt(picture.get(), 10, 10)) << c.what;
        fillArea(ground.get(), rect(0, 0, 40, 40), SDL_Color {kGround.r, kGround.g, kGround.b, 0});
        blitAt(picture.get(), ground.get(), 0, 0);
        const Rgb main = pixelAt(ground.get(), 30, 30);
        const Rgb quarter = pixelAt(ground.get(), 10, 10);
        EXPECT_TRUE(near(c.main, main)) << c.what << ": main " << main;
        EXPECT_TRUE(near(c.quarter, quarter)) << c.what << ": quarter " << quarter;
    }
}
