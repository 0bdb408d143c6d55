// Skin pictures as they load: every kind in its own colours and alpha.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/UiTestFixture.h"
#include "ui/SurfaceDraw.h"

using namespace uitest;

namespace {

class SkinPictures : public UiTest { };

Uint8 alphaAt(SDL_Surface* surface, int x, int y)
{
    return rgbaAt(surface, x, y) & 0xFF;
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
        drawOverGround(picture.get(), ground.get(), kGround);
        // Within what a 5-bit channel keeps.
        EXPECT_TRUE(showsNear(ground.get(), 30, 30, c.main, 8)) << c.what << ": the main colour";
        EXPECT_TRUE(showsNear(ground.get(), 10, 10, c.quarter, 8)) << c.what << ": the quarter";
    }
}
