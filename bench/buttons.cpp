// The button list's two costs in a frame: one where nothing changed while a
// song plays (the command 0, status flags 0, a draw neither forced nor
// dirty), and a forced draw of the default skin's buttons once the glyphs of
// the times are cached.
//
// Run plainly, it is a Google Benchmark of both. Run with --idle-frames=N
// and --forced-draws=M, it builds the list of the default skin, hands it a
// playing song's status, draws it forced once, then draws it forced M more
// times and runs N idle frames, for scripts/measure-buttons, which counts
// the instructions of those calls under callgrind.

#include <SDL.h>
#include <SDL_ttf.h>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "core/VolumeScale.h"
#include "mpdclient/MpdRecords.h"
#include "ui/ButtonList.h"
#include "ui/SurfaceDraw.h"

namespace {

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kFrameLength = 66666;

struct ButtonScene {
    SDL_Surface* screen = nullptr;
    SDL_Surface* bg = nullptr;
    std::unique_ptr<Config> config;
    VolumeScale scale;
    MpdStatus playing {};
    std::unique_ptr<ButtonList> list;

    bool open()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
            return false;
        screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        // The default skin's keys and pictures, from the source tree's assets.
        if (screen == nullptr || chdir(TARVU_SOURCE_DIR "/assets") != 0)
            return false;
        config.reset(new Config("skins/default/skin.conf"));
        config->setItem("skin", "default");
        config->setItem("sk_seek_font", kFontPath);
        bg = loadPicture("skins/default/bg.png");
        initVolumeScale(scale, "on");
        list.reset(new ButtonList(nullptr, nullptr, screen, bg, config.get(), scale));
        if (list->seek == nullptr || list->vol == nullptr)
            return false;

        playing.volume = 60;
        playing.random = 1;
        playing.repeat = 1;
        playing.state = 2;
        playing.song = 3;
        playing.elapsedTime = 75;
        playing.totalTime = 215;
        list->updateStatus(SongChanged | PlaylistChanged | RandomChanged | RepeatChanged | ElapsedChanged
                | VolumeChanged | StateChanged,
            &playing, 0, nullptr);
        list->draw(true, kFrameLength, false); // loads the glyphs of the times
        return true;
    }

    void idleFrame()
    {
        int touchPoint[2] = {0, 0};
        list->processCommand(0, touchPoint);
        list->updateStatus(0, &playing, 0, nullptr);
        list->draw(false, kFrameLength, false);
    }

    void forcedDraw() { list->draw(true, kFrameLength, false); }

    void close()
    {
        list.reset();
        config.reset();
        if (bg != nullptr)
            SDL_FreeSurface(bg);
        TTF_Quit();
        SDL_Quit();
    }
};

// Runs one of the scene's calls as the benchmark's loop.
void runScene(benchmark::State& state, void (ButtonScene::*call)())
{
    ButtonScene scene;
    if (!scene.open()) {
        state.SkipWithError("cannot open the screen or the default skin");
        scene.close();
        return;
    }
    for (auto _ : state)
        (scene.*call)();
    scene.close();
}

void BM_IdleFrame(benchmark::State& state)
{
    runScene(state, &ButtonScene::idleFrame);
}
BENCHMARK(BM_IdleFrame);

void BM_ForcedDraw(benchmark::State& state)
{
    runScene(state, &ButtonScene::forcedDraw);
}
BENCHMARK(BM_ForcedDraw);

int countOption(int argc, char** argv, const char* name)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0)
            return std::atoi(argv[i] + length);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const int idleFrames = countOption(argc, argv, "--idle-frames=");
    const int forcedDraws = countOption(argc, argv, "--forced-draws=");
    if (idleFrames >= 0 || forcedDraws >= 0) {
        ButtonScene scene;
        if (!scene.open()) {
            std::fprintf(stderr, "cannot open the screen or the default skin\n");
            scene.close();
            return 1;
        }
        for (int d = 0; d < forcedDraws; ++d)
            scene.forcedDraw();
        for (int f = 0; f < idleFrames; ++f)
            scene.idleFrame();
        scene.close();
        return 0;
    }
    return runSelectedBenchmarks(argc, argv);
}
