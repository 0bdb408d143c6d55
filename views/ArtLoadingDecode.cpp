#include "views/ArtLoadingDecode.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <jpeglib.h>

#include "core/Print.h"
#include "ui/SurfaceDraw.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr double kJpegBytesPerPixel = 4;  // the 32-bit surface below, which zoomSurface zooms as it is

// libjpeg writes the decoded pixels straight into a 32-bit surface, in the
// byte order that makes them 0x00RRGGBB words.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
constexpr J_COLOR_SPACE kRgbWords = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgbWords = JCS_EXT_XRGB;
#endif
constexpr Uint32 kRedMask = 0x00FF0000;
constexpr Uint32 kGreenMask = 0x0000FF00;
constexpr Uint32 kBlueMask = 0x000000FF;

std::uint32_t littleEndian16(const unsigned char* at)
{
    return at[0] | at[1] << 8;
}

std::uint32_t littleEndian32(const unsigned char* at)
{
    return littleEndian16(at) | littleEndian16(at + 2) << 16;
}

std::uint32_t bigEndian32(const unsigned char* at)
{
    return std::uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

bool readExactly(std::FILE* file, unsigned char* into, std::size_t count)
{
    return std::fread(into, 1, count, file) == count;
}

// What IMG_Load makes of a picture, as its header tells: the pixels and the
// depth of the surface that holds them.
struct PictureHeader {
    double pixels;
    int surfaceBits;
};

// The peak bytes a pixel of decoding and zooming a picture: its surface, and
// the 32-bit copy that zoomSurface makes of a surface neither 32 nor 8 bits
// deep before it zooms (for a grey PNG with a transparent grey, the 32-bit
// surface it is widened to, which zoomSurface then zooms as it is).
double peakBytesPerPixel(int surfaceBits)
{
    const double surfaceBytes = (surfaceBits + 7) / 8;
    return surfaceBits == 8 || surfaceBits == 32 ? surfaceBytes : surfaceBytes + 4;
}

// Whether a PNG has a transparency chunk (tRNS), which counts only before the
// image data; the file stands at the end of the header's data.
bool pngHasTransparency(std::FILE* file, std::uint32_t headerLeft)
{
    unsigned char chunk[8];
    if (std::fseek(file, long(headerLeft) + 4, SEEK_CUR) != 0)  // and the header's CRC
        return false;
    while (readExactly(file, chunk, sizeof chunk)) {
        if (std::memcmp(chunk + 4, "tRNS", 4) == 0)
            return true;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
            return false;
        if (std::fseek(file, long(bigEndian32(chunk)) + 4, SEEK_CUR) != 0)  // the chunk's data and CRC
            return false;
    }
    return false;
}

// The depth IMG_Load decodes a PNG at, by its colour type, with 16-bit
// samples cut to 8: grey at 8 bits, or 16 with a transparent grey; RGB at 24
// with or without one; a palette at 8, or 32 when its transparency has
// partial alpha, so any transparency counts as 32; grey with alpha and RGBA
// at 32, as any other type would be, which libpng refuses anyway.
int pngSurfaceBits(int colourType, bool transparency)
{
    switch (colourType) {
    case 0:
        return transparency ? 16 : 8;
    case 2:
        return 24;
    case 3:
        return transparency ? 32 : 8;
    default:
        return 32;
    }
}

// A PNG's header, from its first chunk, which must be the header, and the
// chunks before its image data.
std::optional<PictureHeader> pngHeader(std::FILE* file)
{
    unsigned char header[26];
    if (!readExactly(file, header, sizeof header) || std::memcmp(header + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t headerLength = bigEndian32(header + 8);
    const bool transparency = headerLength >= 10 && pngHasTransparency(file, headerLength - 10);
    return PictureHeader{double(bigEndian32(header + 16)) * bigEndian32(header + 20),
                         pngSurfaceBits(header[25], transparency)};
}

// A BMP's header, from its info header (the old 12-byte one or a later one);
// a negative height is a picture stored top down. IMG_Load widens 1 and 4
// bits a pixel to 8, refuses the other depths under 8 and keeps the rest.
std::optional<PictureHeader> bmpHeader(std::FILE* file)
{
    unsigned char header[30];
    if (!readExactly(file, header, 18))
        return std::nullopt;
    const std::uint32_t infoSize = littleEndian32(header + 14);
    const auto surfaceBits = [](int bits) { return bits > 0 && bits < 8 ? 8 : bits; };
    if (infoSize == 12 && readExactly(file, header + 18, 8))
        return PictureHeader{double(littleEndian16(header + 18)) * littleEndian16(header + 20),
                             surfaceBits(littleEndian16(header + 24))};
    if (infoSize >= 40 && readExactly(file, header + 18, 12))
        return PictureHeader{double(std::int32_t(littleEndian32(header + 18))) *
                                 std::abs(double(std::int32_t(littleEndian32(header + 22)))),
                             surfaceBits(littleEndian16(header + 28))};
    return std::nullopt;
}

// Skips a GIF's chain of data sub-blocks up to its terminator.
bool skipSubBlocks(std::FILE* file)
{
    int length;
    while ((length = std::fgetc(file)) > 0)
        if (std::fseek(file, length, SEEK_CUR) != 0)
            return false;
    return length == 0;
}

// A GIF's header: the larger of its screen and its first image, whose size
// is what gets decoded, at 8 bits a pixel.
std::optional<PictureHeader> gifHeader(std::FILE* file)
{
    unsigned char screen[13];
    if (!readExactly(file, screen, sizeof screen))
        return std::nullopt;
    const double screenPixels = double(littleEndian16(screen + 6)) * littleEndian16(screen + 8);
    if ((screen[10] & 0x80) != 0 && std::fseek(file, 3L << ((screen[10] & 7) + 1), SEEK_CUR) != 0)
        return std::nullopt;
    for (;;) {
        const int block = std::fgetc(file);
        if (block == 0x21) {  // an extension: its label, then its sub-blocks
            if (std::fgetc(file) == EOF || !skipSubBlocks(file))
                return std::nullopt;
            continue;
        }
        unsigned char image[9];
        if (block != 0x2C || !readExactly(file, image, sizeof image))
            return std::nullopt;
        const double imagePixels = double(littleEndian16(image + 4)) * littleEndian16(image + 6);
        return PictureHeader{std::max(screenPixels, imagePixels), 8};
    }
}

bool withinCap(const std::string& file, double bytes)
{
    if (bytes <= kCoverDecodeCap)
        return true;
    const auto megabytes = [](double count) { return std::to_string(std::int64_t(std::ceil(count / (1 << 20)))); };
    printLine("Cover too large to decode: " + file + " (about " + megabytes(bytes) + " MB, at most " +
              megabytes(kCoverDecodeCap) + ")");
    return false;
}

struct JpegErrorExit {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf jump;
};

[[noreturn]] void leaveJpegDecode(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->jump, 1);
}

// A bad file is told once, when the decode gives up; warnings stay quiet.
void keepQuiet(j_common_ptr) {}

// The smallest of libjpeg's scales whose picture is at least width x height,
// or the whole picture when even that is smaller.
void chooseJpegScale(jpeg_decompress_struct& info, int width, int height)
{
    info.scale_num = 1;
    for (unsigned denominator : {8u, 4u, 2u, 1u}) {
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= width && int(info.output_height) >= height)
            return;
    }
}

// The decoded pixels, and with more than one scan the whole picture's
// coefficients, which libjpeg keeps at any scale.
double jpegDecodeCost(jpeg_decompress_struct& info)
{
    double bytes = double(info.output_width) * info.output_height * kJpegBytesPerPixel;
    if (!jpeg_has_multiple_scans(&info))
        return bytes;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](double blocks, int factor) { return std::ceil(blocks / factor) * factor; };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// libjpeg hands a four-channel file over as CMYK, one row at a time, which
// becomes a row of 0x00RRGGBB words. A file with an Adobe marker (nearly
// every CMYK file has one) holds its values inverted.
void cmykRowToRgbWords(const JSAMPLE* cmyk, Uint32* words, unsigned width, bool adobe)
{
    for (unsigned x = 0; x < width; ++x, cmyk += 4) {
        const unsigned black = cmyk[3];
        const auto channel = [&](int c) -> Uint32 {
            return adobe ? cmyk[c] * black / 255 : (255 - cmyk[c]) * (255 - black) / 255;
        };
        words[x] = channel(0) << 16 | channel(1) << 8 | channel(2);
    }
}

// Decodes a JPEG at its chosen scale into a 32-bit RGB surface. Orientation
// is that of IMG_Load (no EXIF rotation); a CMYK file is turned into RGB,
// where IMG_Load would keep its raw channels. libjpeg's errors jump back
// here, so that no destructor may stand between; a surface being filled is
// freed on the way out, and the CMYK row with libjpeg's own memory.
SDL_Surface* decodeJpeg(std::FILE* file, const std::string& name, int width, int height)
{
    jpeg_decompress_struct info{};
    JpegErrorExit error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leaveJpegDecode;
    error.manager.output_message = keepQuiet;
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(error.jump) != 0) {
        char message[JMSG_LENGTH_MAX];
        error.manager.format_message(reinterpret_cast<j_common_ptr>(&info), message);
        printLine(name + ": " + message);
        jpeg_destroy_decompress(&info);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.num_components == 4;
    info.out_color_space = cmyk ? JCS_CMYK : kRgbWords;
    chooseJpegScale(info, width, height);
    if (!withinCap(name, jpegDecodeCost(info))) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, info.output_width, info.output_height, 32, kRedMask, kGreenMask,
                                   kBlueMask, 0);
    if (surface == nullptr) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    const JSAMPARRAY cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                                info.output_width * 4, 1)
                                    : nullptr;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = static_cast<JSAMPROW>(surface->pixels) + info.output_scanline * surface->pitch;
        if (cmykRow == nullptr) {
            jpeg_read_scanlines(&info, &row, 1);
            continue;
        }
        jpeg_read_scanlines(&info, cmykRow, 1);
        cmykRowToRgbWords(cmykRow[0], reinterpret_cast<Uint32*>(row), info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

}  // namespace

SDL_Surface* decodeCover(const std::string& name, int width, int height)
{
    FilePtr file(std::fopen(name.c_str(), "rb"));
    unsigned char magic[4];
    if (!file || !readExactly(file.get(), magic, sizeof magic))
        return nullptr;
    std::rewind(file.get());
    if (magic[0] == 0xFF && magic[1] == 0xD8)
        return decodeJpeg(file.get(), name, width, height);

    std::optional<PictureHeader> header;
    if (std::memcmp(magic, "\x89PNG", 4) == 0)
        header = pngHeader(file.get());
    else if (std::memcmp(magic, "GIF8", 4) == 0)
        header = gifHeader(file.get());
    else if (std::memcmp(magic, "BM", 2) == 0)
        header = bmpHeader(file.get());
    if (!header) {
        // SDL_image knows more formats, but none that tells its size here is decoded.
        printLine("Cannot tell the size of " + name + ": only JPEG, PNG, GIF and BMP covers are read");
        return nullptr;
    }
    if (!withinCap(name, header->pixels * peakBytesPerPixel(header->surfaceBits)))
        return nullptr;
    std::rewind(file.get());
    SDL_RWops* source = SDL_RWFromFP(file.get(), SDL_FALSE);
    return source != nullptr ? widenGreyAlpha(SurfacePtr(IMG_Load_RW(source, 1))).release() : nullptr;
}
