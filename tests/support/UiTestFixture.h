#pragma once

// A headless screen, a scratch run directory with solid-colour pictures and
// a settings store for the ui tests.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Config.h"

namespace uitest {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

const Rgb kBlack{0, 0, 0};

// Writes an opaque picture of one colour; SDL_image finds the format from the
// content, so a BMP under a ".png" name loads like the real pictures.
inline void writePicture(const std::string& path, int w, int h, Rgb color)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, color.r, color.g, color.b));
    SDL_SaveBMP(picture, path.c_str());
    SDL_FreeSurface(picture);
}

inline Rgb pixelAt(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    Rgb c{0, 0, 0};
    SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
    return c;
}

// The lines of printed text (captured standard output) that begin with start.
inline std::vector<std::string> linesStarting(const std::string& printed, const std::string& start)
{
    std::istringstream text(printed);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    return lines;
}

// True when each channel of a lies within `levels` of b's.
inline bool withinLevels(Rgb a, Rgb b, int levels)
{
    return std::abs(a.r - b.r) <= levels && std::abs(a.g - b.g) <= levels && std::abs(a.b - b.b) <= levels;
}

// Whether the pixel at (x, y) lies within `levels` of want; tells the colour
// it has when not.
inline ::testing::AssertionResult showsNear(SDL_Surface* surface, int x, int y, Rgb want, int levels)
{
    const Rgb shown = pixelAt(surface, x, y);
    if (withinLevels(shown, want, levels))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") shows " << shown << ", not " << want;
}

// Fills ground with colour and draws picture at its top left, so that the
// ground shows wherever a colour key or the alpha lets it through.
inline void drawOverGround(SDL_Surface* picture, SDL_Surface* ground, Rgb colour)
{
    SDL_FillRect(ground, nullptr, SDL_MapRGB(ground->format, colour.r, colour.g, colour.b));
    SDL_Rect at{0, 0, 0, 0};
    SDL_BlitSurface(picture, nullptr, ground, &at);
}

// The pixel at (x, y) as 0xRRGGBBAA.
inline Uint32 rgbaAt(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    const Uint8* pixel = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch
        + x * surface->format->BytesPerPixel;
    Uint32 value = 0;
    std::memcpy(&value, pixel, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return Uint32(r) << 24 | g << 16 | b << 8 | a;
}

// True when some pixel of the area differs from colour c.
inline bool anyPixelOtherThan(SDL_Surface* surface, SDL_Rect area, Rgb c)
{
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (!(pixelAt(surface, x, y) == c))
                return true;
    return false;
}

inline SDL_Rect rect(int x, int y, int w, int h)
{
    SDL_Rect r;
    r.x = Sint16(x);
    r.y = Sint16(y);
    r.w = Uint16(w);
    r.h = Uint16(h);
    return r;
}

// One SDL screen for the whole test program; each test gets a fresh scratch
// run directory as the current directory and a store with the given keys.
class UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        ASSERT_EQ(0, TTF_Init());
        screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        ASSERT_NE(nullptr, screen);
    }

    static void TearDownTestSuite()
    {
        TTF_Quit();
        SDL_Quit();
        screen = nullptr;
    }

    void SetUp() override
    {
        char pattern[] = "/tmp/tarvu-ui-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        runDir = pattern;
        char* previous = getcwd(nullptr, 0);
        oldDir = previous;
        std::free(previous);
        ASSERT_EQ(0, chdir(runDir.c_str()));
        std::ofstream("settings.conf") << "skin=test\n";
        config.reset(new Config("settings.conf"));
        clearScreen();
    }

    void TearDown() override
    {
        config.reset();
        if (chdir(oldDir.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << oldDir;
        std::filesystem::remove_all(runDir);
    }

    void clearScreen()
    {
        SDL_SetClipRect(screen, nullptr);
        SDL_FillRect(screen, nullptr, 0);
    }

    static SDL_Surface* screen;
    std::string runDir;
    std::string oldDir;
    std::unique_ptr<Config> config;
};

inline SDL_Surface* UiTest::screen = nullptr;

}  // namespace uitest
