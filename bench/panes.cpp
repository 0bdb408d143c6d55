// The now-playing pane's two frame costs with the default skin (the stats
// bar is off there): a marquee step of a title and an artist twice the
// pane's width, and a frame in which the title fits and nothing changed.
//
// Run plainly, it is a Google Benchmark of both. Run with
// --marquee-frames=N or --idle-frames=N, it builds the pane and runs N such
// frames (a moving frame steps every second frame at 100 ms frames) for
// scripts/measure-panes, which counts their instructions under callgrind.

#include <SDL.h>
#include <SDL_ttf.h>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "ui/SurfaceDraw.h"
#include "views/NowPlaying.h"
#include "views/Playlist.h"

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kPaneWidth = 320;              // the default skin's now-playing pane
constexpr std::int64_t kStepFrame = 100000;  // 100 ms frames: one step every second frame
constexpr std::int64_t kFifteenFps = 66666;

// A text at least twice the pane's width in the font.
std::string twiceThePane(const char* fontFile, int pointSize, const std::string& word)
{
    TTF_Font* font = TTF_OpenFont(fontFile, pointSize);
    std::string text = word;
    int w = 0;
    int h = 0;
    while (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 && w < 2 * kPaneWidth)
        text += " " + word;
    TTF_CloseFont(font);
    return text;
}

// The pane on the default skin's keys over a grey background, with one song.
struct PaneRig {
    PaneRig(const std::string& title, const std::string& artist)
    {
        const std::string settings = "/tmp/tarvu-bench-panes-" + std::to_string(getpid()) + ".conf";
        std::ofstream(settings) << "sk_font_playing_lrg=" << kBold << "\nsk_font_playing_lrg_size=13\n"
                                << "sk_font_playing_lrg_extra_spacing=1.0\nsk_font_playing_sm=" << kSans
                                << "\nsk_font_playing_sm_size=11\nsk_nP_itemColor=255,255,255\nsk_nP_format=1\n";
        config.reset(new Config(settings));
        std::remove(settings.c_str());
        screen = SDL_GetVideoSurface();
        background.reset(SDL_DisplayFormat(screen));
        SDL_FillRect(background.get(), nullptr, SDL_MapRGB(background->format, 40, 40, 48));
        conn = linkOpen("127.0.0.1", 1, 0.5f);  // only tested for null
        playlist.reset(new Playlist(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 15, 10));
        playlist->songs = {{title, artist, "a/b.flac"}};
        pane.reset(new NowPlaying(conn, screen, background.get(), config.get(), &area, playlist.get()));
        MpdStatus status{};
        pane->updateStatus(SongChanged, &status, 0, nullptr);
    }
    ~PaneRig()
    {
        pane.reset();
        linkClose(conn);
    }

    // What the frame asks of the pane when no status changed.
    void frame(std::int64_t frameLength)
    {
        pane->updateStatus(0, nullptr, 0, nullptr);
        pane->draw(false, frameLength, false);
    }

    SDL_Rect area = makeRect(0, 0, kPaneWidth, 34);
    std::unique_ptr<Config> config;
    SDL_Surface* screen = nullptr;
    SurfacePtr background;
    MpdConnection* conn = nullptr;
    std::unique_ptr<Playlist> playlist;
    std::unique_ptr<NowPlaying> pane;
};

std::unique_ptr<PaneRig> marqueeRig()
{
    return std::unique_ptr<PaneRig>(
        new PaneRig(twiceThePane(kBold, 13, "Marquee"), twiceThePane(kSans, 11, "Artist")));
}

std::unique_ptr<PaneRig> idleRig()
{
    std::unique_ptr<PaneRig> rig(new PaneRig("Short title", "Band"));
    for (int f = 0; f < 10; ++f)  // until both lines stand still and the pane is clean
        rig->frame(kFifteenFps);
    return rig;
}

// Two frames: one counting, one stepping both lines.
void BM_MarqueeStep(benchmark::State& state)
{
    std::unique_ptr<PaneRig> rig = marqueeRig();
    for (auto _ : state) {
        rig->frame(kStepFrame);
        rig->frame(kStepFrame);
    }
}
BENCHMARK(BM_MarqueeStep);

void BM_IdleFrame(benchmark::State& state)
{
    std::unique_ptr<PaneRig> rig = idleRig();
    for (auto _ : state)
        rig->frame(kFifteenFps);
}
BENCHMARK(BM_IdleFrame);

int framesArgument(const char* arg, const char* name)
{
    const size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 ? std::atoi(arg + length) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE) == nullptr
        || TTF_Init() < 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const int marquee = framesArgument(argv[i], "--marquee-frames=");
        const int idle = framesArgument(argv[i], "--idle-frames=");
        if (marquee < 0 && idle < 0)
            continue;
        std::unique_ptr<PaneRig> rig = marquee >= 0 ? marqueeRig() : idleRig();
        for (int f = 0; f < (marquee >= 0 ? marquee : idle); ++f)
            rig->frame(marquee >= 0 ? kStepFrame : kFifteenFps);
        return 0;
    }
    const int status = runSelectedBenchmarks(argc, argv);
    TTF_Quit();
    SDL_Quit();
    return status;
}
