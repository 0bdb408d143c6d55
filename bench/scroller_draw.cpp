// One full redraw of a list as the default skin shows it: 12 rows of
// 30-character song titles in DejaVu Sans 12 pt, with the cursor row and both
// arrows, the glyph cache warm, on a 320x240 32-bit screen of SDL's dummy
// driver.
//
// Run plainly, it is a Google Benchmark. Run with --draws=N, it only draws N
// times, for scripts/measure-list-draw, which counts the instructions of
// Scroller::draw under callgrind.

#include <SDL.h>
#include <SDL_ttf.h>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Config.h"
#include "ui/Scroller.h"

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The song titles a playlist page shows: 30 characters each.
std::string titleOf(int index)
{
    static const char* const words[] = {"Morning", "Light", "Over", "The", "Harbour", "Quiet", "River",
                                        "Song", "Northern", "Skies", "Falling", "Slowly"};
    std::string title = std::to_string(index + 1) + " ";
    for (int w = index; title.size() < 30; ++w)
        title += std::string(words[w % 12]) + " ";
    return title.substr(0, 30);
}

// The screen, the font and a list of the default skin's geometry.
struct ListScene {
    SDL_Surface* screen = nullptr;
    TTF_Font* font = nullptr;
    std::unique_ptr<Config> config;
    SDL_Rect area;
    std::unique_ptr<Scroller> list;

    bool open()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
            return false;
        screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        font = TTF_OpenFont(kFontPath, 12);
        if (screen == nullptr || font == nullptr)
            return false;
        // The list reads its pictures from "skins/default/" of the run
        // directory: the assets of the source tree serve as one.
        if (chdir(TARVU_SOURCE_DIR "/assets") != 0)
            return false;
        config.reset(new Config("/dev/null"));
        config->setItem("skin", "default");

        const int skip = static_cast<int>(static_cast<float>(TTF_FontLineSkip(font)) * 1.1f);
        area.x = 0;
        area.y = 36;
        area.w = 320;
        area.h = 180;
        const int numRows = (area.h - 2 * skip) / skip + 1;
        list.reset(new Scroller(nullptr, screen, nullptr, font, &area, config.get(), skip, numRows));
        list->itemColor = {210, 210, 210, 0};
        list->curItemColor = {255, 255, 255, 0};
        for (int i = 0; i < 100; ++i)
            list->items.push_back({titleOf(i), 1});
        list->lastIndex = 99;
        list->top = 10;  // rows above and below the page: both arrows
        list->cursor = 13;

        // Warm everything outside the measured draws: the pictures and the
        // glyph cache of every title.
        list->loadImages();
        for (const auto& item : list->items)
            SDL_FreeSurface(TTF_RenderUTF8_Blended(font, item.first.c_str(), list->itemColor));
        return true;
    }

    void close()
    {
        list.reset();
        config.reset();
        if (font != nullptr)
            TTF_CloseFont(font);
        TTF_Quit();
        SDL_Quit();
    }
};

void BM_ListRedraw(benchmark::State& state)
{
    ListScene scene;
    if (!scene.open()) {
        state.SkipWithError("cannot open the screen, the font or the pictures");
        scene.close();
        return;
    }
    for (auto _ : state)
        scene.list->draw(0, false, -1, -1);
    scene.close();
}
BENCHMARK(BM_ListRedraw);

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--draws=", 8) == 0) {
            const int draws = std::atoi(argv[i] + 8);
            ListScene scene;
            if (!scene.open()) {
                std::fprintf(stderr, "cannot open the screen, the font or the pictures\n");
                scene.close();
                return 1;
            }
            for (int d = 0; d < draws; ++d)
                scene.list->draw(0, false, -1, -1);
            scene.close();
            return 0;
        }
    }
    return runSelectedBenchmarks(argc, argv);
}
