#include "views/ArtLoading.h"

#include <SDL_rotozoom.h>
#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "core/Print.h"
#include "ui/SurfaceDraw.h"
#include "views/ArtBlock.h"
#include "views/ArtLoadingDecode.h"

namespace {

constexpr int kPassPauseMs = 500;
constexpr int kQuitCheckMs = 50;  // the pause is sliced so that shutdown need not wait it out
const char* const kDefaultArt = "default.jpg";

// The names tried beside the song, in order; the song's own name with "jpg"
// and "png" comes ninth and tenth when it has an extension.
const char* const kNamesBefore[] = {"cover.jpg",  "cover.png",  "folder.jpg", "folder.png",
                                    "Cover.jpg",  "Cover.png",  "Folder.jpg", "Folder.png"};
const char* const kNamesAfter[] = {"AlbumArt.jpg",      "albumart.jpg",      "AlbumArt.png",
                                   "albumart.png",      "AlbumArtSmall.jpg", "albumartsmall.jpg",
                                   "AlbumArtSmall.png", "albumartsmall.png"};

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A picture file scaled to the target size in the display format; null when
// it does not decode, is too large to decode, or a step gives no surface.
SDL_Surface* loadScaled(const std::string& file, int width, int height)
{
    SurfacePtr picture(decodeCover(file, width, height));
    if (!picture || picture->w <= 0 || picture->h <= 0)
        return nullptr;
    SurfacePtr scaled(zoomSurface(picture.get(), static_cast<double>(width) / picture->w,
                                  static_cast<double>(height) / picture->h, SMOOTHING_ON));
    if (!scaled)
        return nullptr;
    // zoomSurface keys the zoom of an 8-bit picture with the picture's key
    // value, which is 0 when it has no key: palette index 0 would vanish.
    if (picture->format->BitsPerPixel == 8 && (picture->flags & SDL_SRCCOLORKEY) == 0)
        SDL_SetColorKey(scaled.get(), 0, 0);
    return SDL_DisplayFormat(scaled.get());
}

std::vector<std::string> candidateNames(const std::string& fileName)
{
    std::vector<std::string> names(std::begin(kNamesBefore), std::end(kNamesBefore));
    const std::string::size_type dot = fileName.rfind('.');
    if (dot != std::string::npos) {
        const std::string base = fileName.substr(0, dot + 1);
        names.push_back(base + "jpg");
        names.push_back(base + "png");
    }
    names.insert(names.end(), std::begin(kNamesAfter), std::end(kNamesAfter));
    return names;
}

// The first candidate that exists beside the song; "" when none does.
std::string firstCandidate(const std::string& dir, const std::string& fileName)
{
    for (const std::string& name : candidateNames(fileName)) {
        const std::string candidate = dir + name;
        if (exists(candidate))
            return candidate;
        printLine("Can't find " + candidate);
    }
    return "";
}

bool endsInJpg(const std::string& name)
{
    // A name shorter than the suffix never matches.
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "jpg") == 0;
}

// The first "jpg" the folder lists, scaled; the folder is not searched further.
SDL_Surface* scanFolder(const std::string& dir, int width, int height)
{
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(dir.c_str()), closedir);
    if (!folder)
        return nullptr;
    while (dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !endsInJpg(name))
            continue;
        const std::string file = dir + name;
        SDL_Surface* art = loadScaled(file, width, height);
        printLine(art != nullptr ? "loaded " + file : std::string("Can't find any jpg in the directory"));
        return art;
    }
    return nullptr;
}

}  // namespace

SDL_Surface* findAlbumArt(const std::string& songPath, int width, int height)
{
    const std::string::size_type slash = songPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : songPath.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? songPath : songPath.substr(slash + 1);

    SDL_Surface* art = nullptr;
    const std::string hit = firstCandidate(dir, fileName);
    if (!hit.empty()) {
        art = loadScaled(hit, width, height);
        if (art == nullptr)
            printLine("Failed Image Load of " + hit);
    }
    if (art == nullptr && !songPath.empty())
        art = scanFolder(dir, width, height);
    if (art == nullptr) {
        printLine("no art found, loading default");
        art = loadScaled(kDefaultArt, width, height);
    }
    return art;
}

void artLoadingPass(ArtBlock& block)
{
    if (!block.load.load(std::memory_order_acquire))
        return;
    for (;;) {
        SDL_FreeSurface(block.art);
        block.art = nullptr;
        unsigned number = 0;
        const std::string path = block.takeRequest(number);
        block.art = findAlbumArt(path, block.width, block.height);
        if (block.finish(number))
            return;
    }
}

int artLoadingThread(void* data)
{
    ArtBlock& block = *static_cast<ArtBlock*>(data);
    while (!block.quit.load(std::memory_order_acquire)) {
        artLoadingPass(block);
        for (int waited = 0; waited < kPassPauseMs && !block.quit.load(std::memory_order_acquire);
             waited += kQuitCheckMs)
            SDL_Delay(kQuitCheckMs);
    }
    printLine("End art-loading thread");
    return 0;
}
