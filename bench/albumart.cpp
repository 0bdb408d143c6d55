// One pass of the album-art thread on a 1000x1000 JPEG cover beside the
// song: the lookup, IMG_Load, zoomSurface to the default skin's art size
// (144x144) and SDL_DisplayFormat, under SDL's dummy video driver.

#include <SDL.h>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "views/ArtBlock.h"
#include "views/ArtLoading.h"

namespace {

constexpr int kArtSize = 144;  // the default skin's sk_full_art_width and _height

// A scratch folder holding album/cover.jpg, removed at the end.
struct CoverFolder {
    CoverFolder()
    {
        char pattern[] = "/tmp/tarvu-bench-art-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("no scratch folder");
        dir = pattern;
        const std::string command = "mkdir -p '" + dir + "/album' && convert -size 1000x1000 -seed 7 "
                                    "plasma:fractal -quality 90 '" + dir + "/album/cover.jpg'";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("convert failed: " + command);
    }
    ~CoverFolder()
    {
        const std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
    std::string dir;
};

void BM_ArtPass1000x1000Jpeg(benchmark::State& state)
{
    CoverFolder folder;
    ArtBlock block(kArtSize, kArtSize);
    const std::string song = folder.dir + "/album/01 Song.flac";
    for (auto _ : state) {
        block.request(song);
        artLoadingPass(block);
        if (block.art == nullptr || block.art->w != kArtSize) {
            state.SkipWithError("the cover did not load");
            break;
        }
    }
}
BENCHMARK(BM_ArtPass1000x1000Jpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE) == nullptr) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    const int status = runSelectedBenchmarks(argc, argv);
    SDL_Quit();
    return status;
}
