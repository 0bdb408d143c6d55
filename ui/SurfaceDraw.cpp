/*
 * Loads pictures into display-format surfaces and copies, fills and compares areas of SDL
 * surfaces. A skin picture is looked for in the chosen folder and then in the default one; each
 * try decodes the file, widens grey-alpha pairs and converts the result to the screen's format.
 * The loaders return raw surfaces that the caller must free, while intermediate ones sit in a
 * SurfacePtr and go away on every return path. Loading needs the video mode set first, because the
 * conversion takes its format from the display.
 */
#include "ui/SurfaceDraw.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/Print.h"

namespace {

// The masks SDL_image gives a picture of RGB bytes, in this machine's order.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
constexpr Uint32 kRgbBytesRed = 0x000000FF;
constexpr Uint32 kRgbBytesBlue = 0x00FF0000;
#else
constexpr Uint32 kRgbBytesRed = 0x00FF0000;
constexpr Uint32 kRgbBytesBlue = 0x000000FF;
#endif
constexpr Uint32 kRgbBytesGreen = 0x0000FF00;

// Two bytes a pixel under the masks of three RGB bytes: no real 16-bit
// picture has these, only SDL_image's grey and alpha pairs.
bool holdsGreyAlphaPairs(const SDL_PixelFormat* format)
{
    return format->BitsPerPixel == 16 && format->Rmask == kRgbBytesRed && format->Gmask == kRgbBytesGreen
        && format->Bmask == kRgbBytesBlue && format->Amask == 0;
}

} // namespace

SurfacePtr widenGreyAlpha(SurfacePtr loaded)
{
    // A null surface passes straight through, so loadPicture can hand over IMG_Load's result
    // unchecked.
    if (!loaded || !holdsGreyAlphaPairs(loaded->format))
        return loaded;
    SurfacePtr wide(SDL_CreateRGBSurface(
        SDL_SWSURFACE, loaded->w, loaded->h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    if (!wide)
        return nullptr;
    SDL_LockSurface(loaded.get());
    for (int y = 0; y < loaded->h; ++y) {
        // libpng writes each pixel's grey byte, then its alpha byte.
        const Uint8* pair = static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch;
        Uint32* word = reinterpret_cast<Uint32*>(static_cast<Uint8*>(wide->pixels) + y * wide->pitch);
        // Grey 0x80 with alpha 0x40 becomes 0x40808080: the multiplication repeats the grey byte
        // in red, green and blue, and the shift puts alpha on top.
        for (int x = 0; x < loaded->w; ++x, pair += 2)
            word[x] = Uint32(pair[1]) << 24 | pair[0] * 0x010101u;
    }
    SDL_UnlockSurface(loaded.get());
    return wide;
}

void blitAt(SDL_Surface* src, SDL_Surface* dst, SDL_Rect at)
{
    if (src == nullptr || dst == nullptr)
        return;
    SDL_BlitSurface(src, nullptr, dst, &at);
}

void blitAt(SDL_Surface* src, SDL_Surface* dst, int x, int y)
{
    blitAt(src, dst, makeRect(x, y, 0, 0));
}

void clipTo(SDL_Surface* dst, SDL_Rect area)
{
    if (dst != nullptr)
        SDL_SetClipRect(dst, &area);
}

void restoreArea(SDL_Surface* bg, SDL_Surface* dst, SDL_Rect area)
{
    if (dst == nullptr)
        return;
    // The clip stays set after the return, so whatever is drawn next on dst is confined to this
    // area until another clip replaces it.
    clipTo(dst, area);
    if (bg != nullptr)
        SDL_BlitSurface(bg, &area, dst, &area);
}

void fillArea(SDL_Surface* dst, SDL_Rect area, SDL_Color color)
{
    if (dst == nullptr)
        return;
    // SDL_FillRect honours dst's clip rectangle, so a clip left by restoreArea also limits this
    // fill.
    SDL_FillRect(dst, &area, SDL_MapRGB(dst->format, color.r, color.g, color.b));
}

SDL_Surface* loadPicture(const std::string& path)
{
    SurfacePtr loaded = widenGreyAlpha(SurfacePtr(IMG_Load(path.c_str())));
    if (!loaded)
        return nullptr;
    // The conversion makes a new surface; the decoded one is freed on return.
    return SDL_DisplayFormatAlpha(loaded.get());
}

SDL_Surface* loadWithDefault(const std::string& folder, const std::string& chosen, const std::string& name)
{
    SDL_Surface* picture = loadPicture(folder + chosen + "/" + name);
    if (picture == nullptr)
        picture = loadPicture(folder + "default/" + name);
    return picture;
}

SDL_Surface* loadSkinPicture(const std::string& skin, const std::string& name)
{
    SDL_Surface* picture = loadWithDefault("skins/", skin, name);
    if (picture == nullptr)
        reportMissingPicture();
    return picture;
}

void reportMissingPicture()
{
    // SDL keeps only its latest error, so this has to run before another failing SDL call replaces
    // the message.
    printLine(std::string("Unable to load image: ") + SDL_GetError());
}

SDL_Rect makeRect(int x, int y, int w, int h)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
    // A negative size would wrap in the unsigned field, -5 turning into 65531, so it becomes 0.
    r.w = static_cast<Uint16>(w < 0 ? 0 : w);
    r.h = static_cast<Uint16>(h < 0 ? 0 : h);
    return r;
}

SDL_Rect overlapOf(SDL_Rect a, SDL_Rect b)
{
    const int left = std::max<int>(a.x, b.x);
    const int top = std::max<int>(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    // For x 0, width 10 against x 20, width 5, left is 20 and right is 10; the width of -10
    // becomes 0 in makeRect.
    return makeRect(left, top, right - left, bottom - top);
}

SurfacePtr copyOfArea(SDL_Surface* src, SDL_Rect area)
{
    const SDL_PixelFormat* format = src->format;
    SurfacePtr copy(SDL_CreateRGBSurface(SDL_SWSURFACE, area.w, area.h, format->BitsPerPixel, format->Rmask,
                                         format->Gmask, format->Bmask, format->Amask));
    if (copy)
        SDL_BlitSurface(src, &area, copy.get(), nullptr);
    return copy;
}

bool areaEquals(SDL_Surface* surface, SDL_Rect area, SDL_Surface* copy)
{
    if (copy == nullptr || copy->w != area.w || copy->h != area.h)
        return false;
    // One pixel size serves both surfaces because the copy shares the format; the area must lie
    // within surface, as nothing clips it here.
    const int bytesPerPixel = surface->format->BytesPerPixel;
    SDL_LockSurface(surface);
    SDL_LockSurface(copy);
    bool same = true;
    for (int row = 0; row < area.h && same; ++row) {
        const Uint8* shown = static_cast<const Uint8*>(surface->pixels) + (area.y + row) * surface->pitch
            + area.x * bytesPerPixel;
        const Uint8* kept = static_cast<const Uint8*>(copy->pixels) + row * copy->pitch;
        // Only the pixels' bytes are compared, 40 for a 32-bit row of 10 pixels, since the padding
        // up to pitch may differ.
        same = std::memcmp(shown, kept, static_cast<std::size_t>(area.w) * bytesPerPixel) == 0;
    }
    SDL_UnlockSurface(copy);
    SDL_UnlockSurface(surface);
    return same;
}
