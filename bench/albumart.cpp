// One pass of the album-art thread on a JPEG cover beside the song, 1000x1000
// and 3000x3000: the lookup, the decode at libjpeg's scale, zoomSurface to the
// default skin's art size (144x144) and SDL_DisplayFormat, under SDL's dummy
// video driver.
//
//   bench_albumart --write-jpeg FILE SIDE [progressive]
//                  writes a SIDExSIDE colour JPEG cover instead, row by row,
//                  for scripts/measure-cover-memory (ImageMagick holds a whole
//                  picture, so it cannot make the largest).

#include <SDL.h>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/JpegWriter.h"
#include "views/ArtBlock.h"
#include "views/ArtLoading.h"

namespace {

constexpr int kArtSize = 144;  // the default skin's sk_full_art_width and _height

// A scratch folder holding album/cover.jpg of the given side, removed at the end.
struct CoverFolder {
    explicit CoverFolder(int side)
    {
        char pattern[] = "/tmp/tarvu-bench-art-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("no scratch folder");
        dir = pattern;
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::string command = "mkdir -p '" + dir + "/album' && convert -size " + size +
                                    " -seed 7 plasma:fractal -quality 90 '" + dir + "/album/cover.jpg'";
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

// The folder of a side, made once: the benchmark's function runs several times.
const CoverFolder& coverFolder(int side)
{
    static std::map<int, std::unique_ptr<CoverFolder>> folders;
    std::unique_ptr<CoverFolder>& folder = folders[side];
    if (!folder)
        folder.reset(new CoverFolder(side));
    return *folder;
}

void BM_ArtPassJpeg(benchmark::State& state)
{
    const CoverFolder& folder = coverFolder(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_ArtPassJpeg)->ArgName("side")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// A smooth colour picture with some detail.
int writeJpeg(const char* path, int side, bool progressive)
{
    const auto fillRow = [side](int y, unsigned char* samples) {
        for (int x = 0; x < side; ++x) {
            samples[3 * x] = static_cast<unsigned char>(255 * x / side);
            samples[3 * x + 1] = static_cast<unsigned char>(255 * y / side);
            samples[3 * x + 2] = static_cast<unsigned char>(((x ^ y) >> 3) & 0xFF);
        }
    };
    return writeJpegByRows(path, side, JpegColours::Rgb, progressive, fillRow) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--write-jpeg") == 0)
        return writeJpeg(argv[2], std::atoi(argv[3]), argc >= 5 && std::strcmp(argv[4], "progressive") == 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE) == nullptr) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    const int status = runSelectedBenchmarks(argc, argv);
    SDL_Quit();
    return status;
}
