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

#include <jpeglib.h>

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

// A smooth colour picture with some detail, a row at a time, so that even a
// huge cover costs this program only one row.
int writeJpeg(const char* path, int side, bool progressive)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr || side <= 0) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = side;
    info.image_height = side;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(3 * side);
    while (info.next_scanline < info.image_height) {
        const int y = info.next_scanline;
        for (int x = 0; x < side; ++x) {
            row[3 * x] = JSAMPLE(255 * x / side);
            row[3 * x + 1] = JSAMPLE(255 * y / side);
            row[3 * x + 2] = JSAMPLE(((x ^ y) >> 3) & 0xFF);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0 ? 0 : 1;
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
