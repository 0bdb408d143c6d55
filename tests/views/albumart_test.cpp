#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/FakeMpd.h"
#include "support/JpegWriter.h"
#include "support/UiTestFixture.h"
#include "ui/SurfaceDraw.h"
#include "views/AlbumArt.h"
#include "views/ArtBlock.h"
#include "views/ArtButton.h"
#include "views/ArtLoading.h"
#include "views/ArtLoadingDecode.h"

using namespace uitest;

namespace {

const Rgb kRed{200, 0, 0};
const Rgb kGreen{0, 200, 0};
const Rgb kBlue{0, 0, 200};
const Rgb kYellow{200, 200, 0};
const Rgb kDefault{90, 0, 90};
const Rgb kGrey{100, 100, 100};

// The colour of a found picture, or black when none was found.
Rgb colourOf(SDL_Surface* art)
{
    if (art == nullptr)
        return kBlack;
    const Rgb colour = pixelAt(art, art->w / 2, art->h / 2);
    SDL_FreeSurface(art);
    return colour;
}

class AlbumArtTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        writePicture("./default.jpg", 4, 4, kDefault);
    }

    // Finds the picture of a song while capturing what the search prints.
    Rgb find(const std::string& songPath, int size = 8)
    {
        testing::internal::CaptureStdout();
        SDL_Surface* art = findAlbumArt(songPath, size, size);
        printed = testing::internal::GetCapturedStdout();
        if (art != nullptr) {
            EXPECT_EQ(size, art->w);
            EXPECT_EQ(size, art->h);
        }
        return colourOf(art);
    }

    std::string printed;
};

}  // namespace

// The fixed names beside the song come first, in their order (the song's
// own name ninth), then the folder's first "jpg" (case-sensitive; a name
// shorter than "jpg" never matches), then "default.jpg".
TEST_F(AlbumArtTest, LookupOrder)
{
    struct Picture {
        const char* name;
        Rgb colour;
    };
    struct Case {
        std::vector<Picture> pictures;
        Rgb want;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{{"cover.jpg", kRed}, {"folder.jpg", kGreen}}, kRed, "cover.jpg before folder.jpg"},
        {{{"Folder.png", kBlue}, {"AlbumArt.jpg", kGreen}}, kBlue, "Folder.png before AlbumArt.jpg"},
        {{{"01 Song.jpg", kYellow}, {"albumart.jpg", kGreen}}, kYellow, "the song's own name before AlbumArt"},
        {{{"Folder.png", kBlue}, {"01 Song.png", kYellow}}, kBlue, "Folder.png before the song's name"},
        {{{"albumartsmall.png", kGreen}}, kGreen, "the last name of the list"},
        {{{"front.JPG", kRed}}, kDefault, "the scan is case-sensitive"},
        {{{"front.jpg", kRed}}, kRed, "the scan finds front.jpg"},
        {{{"jp", kRed}, {"g", kRed}, {"pg", kRed}}, kDefault, "names shorter than jpg"},
        {{{".hidden.jpg", kRed}}, kDefault, "a name beginning with a dot"},
        {{}, kDefault, "nothing beside the song"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string dir = "music/case" + std::to_string(number++) + "/";
        writePicture(dir + "01 Song.flac", 1, 1, kBlack);
        for (const Picture& picture : c.pictures)
            writePicture(dir + picture.name, 16, 12, picture.colour);
        EXPECT_EQ(c.want, find(dir + "01 Song.flac")) << c.what << "\n" << printed;
    }
}

// Each miss is printed; the song's own name is the ninth name tried.
TEST_F(AlbumArtTest, MissesArePrintedInOrder)
{
    writePicture("music/A/B/AlbumArt.jpg", 4, 4, kGreen);
    EXPECT_EQ(kGreen, find("music/A/B/01 Song.mp3"));
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(printed.substr(start, end - start));
    ASSERT_EQ(10u, lines.size()) << printed;
    EXPECT_EQ("Can't find music/A/B/cover.jpg", lines[0]);
    EXPECT_EQ("Can't find music/A/B/01 Song.jpg", lines[8]);
    EXPECT_EQ("Can't find music/A/B/01 Song.png", lines[9]);
}

// A picture that does not decode is passed over: the scan and then the
// default picture follow. Without a song the names are tried in the
// current directory; a path without an extension drops the song's names.
TEST_F(AlbumArtTest, FailuresFallBack)
{
    std::filesystem::create_directories("music/bad");
    std::ofstream("music/bad/cover.jpg") << "not a picture";
    writePicture("music/bad/folder.png", 4, 4, kGreen);
    EXPECT_EQ(kDefault, find("music/bad/x.mp3"));
    EXPECT_NE(std::string::npos, printed.find("Failed Image Load of music/bad/cover.jpg"));
    EXPECT_NE(std::string::npos, printed.find("Can't find any jpg in the directory"));
    EXPECT_NE(std::string::npos, printed.find("no art found, loading default"));

    EXPECT_EQ(kDefault, find(""));
    EXPECT_NE(std::string::npos, printed.find("Can't find cover.jpg"));
    EXPECT_EQ(kDefault, find("http://radio.example/stream"));
    EXPECT_EQ(std::string::npos, printed.find("Can't find http://radio.example/stream"));

    // Zero target sizes still give a picture (the scaler keeps one pixel).
    testing::internal::CaptureStdout();
    SDL_Surface* tiny = findAlbumArt("", 0, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(nullptr, tiny);
    SDL_FreeSurface(tiny);

    std::remove("default.jpg");
    EXPECT_EQ(kBlack, find(""));
}

namespace {

// A picture made by ImageMagick from `source` (its input and options), in
// the format its name says unless `format` is given.
void convertPicture(const std::string& source, const std::string& path, const std::string& format = "")
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string command = "convert " + source + " " + (format.empty() ? "" : format + ":") + "'" + path + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// A small progressive JPEG whose second scan asks for coefficients past the
// last one: libjpeg gives up only once decoding has begun.
void writeBrokenProgressiveJpeg(const std::string& path)
{
    convertPicture("-size 40x30 -seed 3 plasma:fractal -interlace JPEG", path, "jpg");
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string::size_type scan = bytes.find("\xFF\xDA", bytes.find("\xFF\xDA") + 2);
    ASSERT_NE(std::string::npos, scan);
    const int components = static_cast<unsigned char>(bytes[scan + 4]);
    file.seekp(scan + 5 + 2 * components);  // the scan's first coefficient
    file.put('\x50');
}

}  // namespace

// A large cover is decoded at a scale or passed over like a corrupt one,
// from what its header says: a baseline JPEG at a scale, a progressive one
// (whole-size coefficients), a PNG, GIF or BMP at the bytes a pixel of its
// decoded surface, and of zoomSurface's 32-bit copy where it makes one,
// against the 16 MB cap. Each other kind has a picture the old flat price of
// 4 bytes a pixel got wrong. Corrupt JPEGs, before and after decoding began,
// are passed over with libjpeg's reason and the program goes on.
TEST_F(AlbumArtTest, LargeCoversAreScaledOrPassedOver)
{
    const auto made = [](const std::string& source, const std::string& format = "jpg") {
        return [source, format](const std::string& path) { convertPicture(source, path, format); };
    };
    // A flat picture with one transparent pixel: a palette or grey PNG
    // with a transparency chunk.
    const auto transparentDot = [](const std::string& side, const std::string& colour = "rgb(200,0,0)") {
        return "-size " + side + "x" + side + " xc:'" + colour + "' -fill black -draw 'point 0,0' -transparent black";
    };
    const auto junkAfterStart = [](const std::string& path) { std::ofstream(path) << "\xFF\xD8 not a picture"; };
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const std::string&)> make;
        Rgb want;
        const char* printed;  // the start of a line the search prints, "" for none
    };
    const std::vector<Case> cases = {
        {"3000x3000 baseline JPEG", "cover.jpg", made("-size 3000x3000 xc:'rgb(200,0,0)'"), kRed, ""},
        {"3000x3000 progressive JPEG", "cover.jpg",
         made("-size 3000x3000 xc:'rgb(200,0,0)' -sampling-factor 2x2 -interlace JPEG"), kDefault,
         "Cover too large to decode: "},
        {"2000x2000 RGB PNG, 24 bits and a copy", "cover.png", made("-size 2000x2000 gradient:navy-orange", "png"),
         kGreen, "Cover too large to decode: "},
        {"1400x1400 RGB PNG", "cover.png", made("-size 1400x1400 xc:'rgb(0,0,200)'", "png24"), kBlue, ""},
        {"2000x2000 palette PNG", "cover.png", made("-size 2000x2000 xc:'rgb(0,0,200)'", "png"), kBlue, ""},
        {"2100x2100 palette PNG with transparency, 32 bits at worst", "cover.png", made(transparentDot("2100"), "png8"),
         kGreen, "Cover too large to decode: "},
        {"2100x2100 grey PNG", "cover.png", made("-size 2100x2100 xc:'gray(100)'", "png"), kGrey, ""},
        {"1700x1700 grey PNG with transparency, 16 bits and a copy", "cover.png",
         made(transparentDot("1700", "gray(100)"), "png"), kGreen, "Cover too large to decode: "},
        {"2100x2100 GIF", "cover.png", made("-size 2100x2100 xc:'rgb(200,0,0)'", "gif"), kRed, ""},
        {"4100x4100 GIF", "cover.png", made("-size 4100x4100 xc:'rgb(200,0,0)'", "gif"), kGreen,
         "Cover too large to decode: "},
        {"small GIF", "cover.png", made("-size 64x64 xc:'rgb(200,200,0)'", "gif"), kYellow, ""},
        {"2100x2100 BMP of 1 bit a pixel", "cover.png", made("-size 2100x2100 xc:'rgb(200,0,0)' -type palette", "bmp3"),
         kRed, ""},
        {"1700x1700 BMP of 16 bits, and a copy", "cover.png",
         made("-size 1700x1700 xc:'rgb(200,0,0)' -define bmp:subtype=RGB565", "bmp"), kGreen,
         "Cover too large to decode: "},
        {"2000x2000 BMP of 24 bits, and a copy", "cover.png", made("-size 2000x2000 xc:'rgb(200,0,0)'", "bmp"), kGreen,
         "Cover too large to decode: "},
        {"JPEG with junk after its start", "cover.png", junkAfterStart, kGreen, "Failed Image Load of "},
        {"JPEG broken in its second scan", "cover.png", writeBrokenProgressiveJpeg, kGreen, "Failed Image Load of "},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string dir = "music/large" + std::to_string(number++) + "/";
        // Beside a "cover.png", the folder's one jpg, which the scan finds
        // when the cover is passed over.
        if (c.name == std::string("cover.png"))
            writePicture(dir + "front.jpg", 8, 8, kGreen);
        c.make(dir + c.name);
        const Rgb shown = find(dir + "01 Song.flac", 144);
        EXPECT_TRUE(withinLevels(c.want, shown, 4)) << c.what << ": " << shown << "\n" << printed;
        const std::string line = std::string(c.printed) + dir + c.name;
        if (*c.printed != '\0')
            EXPECT_NE(std::string::npos, printed.find(line)) << c.what << "\n" << printed;
        else
            EXPECT_EQ(std::string::npos, printed.find(dir + c.name)) << c.what << "\n" << printed;
    }
}

// A JPEG decodes at the smallest of libjpeg's scales that still covers the
// panel, or whole when it is smaller.
TEST_F(AlbumArtTest, JpegScaleCoversThePanel)
{
    convertPicture("-size 3000x3000 gradient:red-blue", "big/square.jpg");
    convertPicture("-size 3000x1000 gradient:red-blue", "big/wide.jpg");
    convertPicture("-size 100x80 gradient:red-blue", "big/small.jpg");
    struct Case {
        const char* file;
        int panel;
        int wantWidth;
        int wantHeight;
    };
    const Case cases[] = {
        {"big/square.jpg", 144, 375, 375}, {"big/square.jpg", 375, 375, 375}, {"big/square.jpg", 376, 750, 750},
        {"big/square.jpg", 1000, 1500, 1500}, {"big/wide.jpg", 144, 750, 250}, {"big/small.jpg", 144, 100, 80},
    };
    for (const Case& c : cases) {
        SurfacePtr decoded(decodeCover(c.file, c.panel, c.panel));
        ASSERT_NE(nullptr, decoded) << c.file;
        EXPECT_EQ(c.wantWidth, decoded->w) << c.file << " for " << c.panel;
        EXPECT_EQ(c.wantHeight, decoded->h) << c.file << " for " << c.panel;
    }
}

namespace {

// IMG_Load's raw channels of a CMYK file (C in blue, M in green, Y in red,
// K in alpha), held inverted as its Adobe marker says, as opaque RGB.
Uint32 rgbOfAdobeCmyk(Uint32 raw)
{
    const Uint32 y = raw >> 24, m = raw >> 16 & 0xFF, c = raw >> 8 & 0xFF, k = raw & 0xFF;
    return (c * k / 255) << 24 | (m * k / 255) << 16 | (y * k / 255) << 8 | 0xFF;
}

}  // namespace

// A JPEG decoded whole has IMG_Load's every pixel, the right way up:
// colour, grey and CMYK files, odd sizes, both chroma samplings; a CMYK
// file's in RGB.
TEST_F(AlbumArtTest, JpegDecodesAsImgLoadDid)
{
    const char* const sources[] = {
        "-size 45x31 -seed 3 plasma:fractal",
        "-size 45x31 -seed 3 plasma:fractal -sampling-factor 1x1",
        "-size 45x31 -seed 3 plasma:fractal -interlace JPEG",
        "-size 45x31 -seed 3 plasma:fractal -colorspace Gray",
        "-size 45x31 -seed 3 plasma:fractal -colorspace CMYK",
    };
    for (const char* source : sources) {
        convertPicture(source, "pictures/cover.jpg");
        SurfacePtr expected(IMG_Load("pictures/cover.jpg"));
        SurfacePtr decoded(decodeCover("pictures/cover.jpg", 45, 31));
        ASSERT_NE(nullptr, expected) << source;
        ASSERT_NE(nullptr, decoded) << source;
        ASSERT_EQ(expected->w, decoded->w);
        ASSERT_EQ(expected->h, decoded->h);
        const bool cmyk = std::strstr(source, "CMYK") != nullptr;
        int differing = 0;
        for (int y = 0; y < expected->h; ++y)
            for (int x = 0; x < expected->w; ++x) {
                const Uint32 raw = rgbaAt(expected.get(), x, y);
                differing += (cmyk ? rgbOfAdobeCmyk(raw) : raw) != rgbaAt(decoded.get(), x, y);
            }
        EXPECT_EQ(0, differing) << source;
    }
}

// Every kind of cover shows its own colours through the program's decode,
// zoom and display format, drawn over a ground of another colour: 40x40 of
// one colour with the top-left quarter in another, zoomed to 80x80. 8-bit
// pictures lose no palette entry to a stray colour key, a grey PNG with a
// transparent grey shows grey (its transparent grey as that grey, the art
// being opaque), a CMYK JPEG its RGB colours; a palette PNG's or a GIF's own
// transparent colour still shows the ground.
TEST_F(AlbumArtTest, EveryKindOfCoverShowsItsColours)
{
    const Rgb kMain{200, 100, 50};
    const Rgb kQuarter{0, 0, 255};
    const Rgb kGround{255, 0, 255};
    const std::string twoColours = "-size 40x40 xc:'rgb(200,100,50)' -fill 'rgb(0,0,255)' -draw 'rectangle 0,0 19,19'";
    const std::string twoGreys = "-size 40x40 xc:'gray(150)' -fill 'gray(60)' -draw 'rectangle 0,0 19,19'";
    const auto made = [](const std::string& source, const std::string& format) {
        return [source, format](const std::string& path) { convertPicture(source, path, format); };
    };
    // The colours' plain CMYK values, without an Adobe marker.
    const auto plainCmyk = [](const std::string& path) {
        const unsigned char main[4] = {55, 155, 205, 0};
        const unsigned char quarter[4] = {255, 255, 0, 0};
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(writeJpegByRows(path, 40, JpegColours::PlainCmyk, false, [&](int y, unsigned char* samples) {
            for (int x = 0; x < 40; ++x)
                std::memcpy(samples + 4 * x, x < 20 && y < 20 ? quarter : main, 4);
        }));
    };
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        Rgb main;
        Rgb quarter;
    };
    const std::vector<Case> cases = {
        {"RGB PNG", made(twoColours, "png24"), kMain, kQuarter},
        {"RGB JPEG", made(twoColours, "jpg"), kMain, kQuarter},
        {"palette PNG", made(twoColours, "png8"), kMain, kQuarter},
        {"GIF", made(twoColours, "gif"), kMain, kQuarter},
        {"1-bit BMP", made(twoColours + " -type palette", "bmp3"), kMain, kQuarter},
        {"1-bit grey PNG", made("-size 40x40 xc:black -fill white -draw 'rectangle 0,0 19,19'", "png"), kBlack,
         Rgb{255, 255, 255}},
        {"grey PNG, a transparent grey elsewhere",
         made(twoGreys + " -fill 'gray(10)' -draw 'point 39,0' -transparent 'gray(10)'", "png"), Rgb{150, 150, 150},
         Rgb{60, 60, 60}},
        {"grey PNG, the quarter's grey transparent", made(twoGreys + " -transparent 'gray(60)'", "png"),
         Rgb{150, 150, 150}, Rgb{60, 60, 60}},
        {"CMYK JPEG (Adobe)", made(twoColours + " -colorspace CMYK", "jpg"), kMain, kQuarter},
        {"CMYK JPEG without an Adobe marker", plainCmyk, kMain, kQuarter},
        {"palette PNG, the quarter transparent", made(twoColours + " -transparent 'rgb(0,0,255)'", "png8"), kMain,
         kGround},
        {"GIF, the quarter transparent", made(twoColours + " -transparent 'rgb(0,0,255)'", "gif"), kMain, kGround},
    };
    SurfacePtr ground(SDL_DisplayFormat(screen));
    ASSERT_NE(nullptr, ground);
    int number = 0;
    for (const Case& c : cases) {
        const std::string dir = "music/kind" + std::to_string(number++) + "/";
        c.make(dir + "cover.png");
        testing::internal::CaptureStdout();
        SurfacePtr art(findAlbumArt(dir + "01 Song.flac", 80, 80));
        printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, art) << c.what << "\n" << printed;
        ASSERT_NE(std::string::npos, printed.find("Can't find " + dir + "cover.jpg")) << c.what;
        ASSERT_EQ(std::string::npos, printed.find("no art found")) << c.what << "\n" << printed;
        drawOverGround(art.get(), ground.get(), kGround);
        EXPECT_TRUE(showsNear(ground.get(), 60, 60, c.main, 4)) << c.what << ": the main colour";
        EXPECT_TRUE(showsNear(ground.get(), 20, 20, c.quarter, 4)) << c.what << ": the quarter";
    }
}

// A request made while the thread loads an earlier one is not lost.
TEST(ArtBlockHandOff, NewerRequestIsLoadedAgain)
{
    ArtBlock block(8, 8);
    block.request("a");
    EXPECT_TRUE(block.load);
    unsigned first = 0;
    EXPECT_EQ("a", block.takeRequest(first));
    block.request("b");
    EXPECT_FALSE(block.finish(first));
    EXPECT_TRUE(block.load);
    unsigned second = 0;
    EXPECT_EQ("b", block.takeRequest(second));
    EXPECT_TRUE(block.finish(second));
    EXPECT_FALSE(block.load);
}

// Quick skips end on the last song's picture; the thread ends on quit.
TEST_F(AlbumArtTest, RapidSongChangesEndOnTheLastPicture)
{
    const Rgb colours[] = {kRed, kGreen, kBlue, kYellow};
    for (int album = 0; album < 4; ++album)
        writePicture("music/" + std::to_string(album) + "/cover.jpg", 900, 900, colours[album]);
    ArtBlock block(144, 144);
    testing::internal::CaptureStdout();
    SDL_Thread* thread = SDL_CreateThread(artLoadingThread, &block);
    ASSERT_NE(nullptr, thread);
    for (int round = 0; round < 3; ++round) {
        for (int album = 0; album < 4; ++album) {
            block.request("music/" + std::to_string(album) + "/song.mp3");
            SDL_Delay(round * 120);
        }
        for (int wait = 0; wait < 200 && block.load; ++wait)
            SDL_Delay(20);
        ASSERT_FALSE(block.load);
        ASSERT_NE(nullptr, block.art);
        EXPECT_EQ(kYellow, pixelAt(block.art, 72, 72)) << round;
    }
    block.quit = true;
    SDL_WaitThread(thread, nullptr);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("End art-loading thread\n"));
}

namespace {

const char* const kCurrentSong =
    "file: Band/Album/03 Song.flac\nArtist: Band\nAlbum: Album\nGenre: Rock\nTrack: 3\nPos: 0\nId: 1\nOK\n";

class ArtButtonTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::ofstream("art.conf") << "sk_font_main=" << kFontPath
                                  << "\nsk_full_art_x=10\nsk_full_art_y=44\nsk_full_art_width=144\n"
                                     "sk_full_art_height=144\nsk_art_flip_itemColor=255,255,255\n"
                                     "albumArtRoot=/music/\n";
        config.reset(new Config("art.conf"));
        conn = linkOpen("127.0.0.1", fake.port(), 2.0f);
        button.reset(new ArtButton(&block, "", "full_art"));
        button->initFromSkin(config.get(), NP_FLIP_ART);
    }

    void TearDown() override
    {
        button.reset();
        linkClose(conn);
        UiTest::TearDown();
    }

    bool songChange(int flags = SongChanged)
    {
        MpdStatus status{};
        status.bitRate = 256;
        return button->updateSong(flags, &status, 0, nullptr, conn, config.get());
    }

    int touch(int command, int x, int y)
    {
        const int xy[2] = {x, y};
        return button->processCommand(command, xy);
    }

    FakeMpd fake;
    MpdConnection* conn = nullptr;
    ArtBlock block{144, 144};
    std::unique_ptr<ArtButton> button;
};

}  // namespace

// A song change asks for the song's picture under the album-art root and
// fills the information side; absent tags show as one blank.
TEST_F(ArtButtonTest, SongChangeRequestsThePicture)
{
    fake.reply("currentsong", kCurrentSong);
    fake.reply("currentsong", "OK\n");
    EXPECT_TRUE(songChange(SongChanged | BitRateChanged));
    EXPECT_TRUE(block.load);
    unsigned number = 0;
    EXPECT_EQ("/music/Band/Album/03 Song.flac", block.takeRequest(number));
    EXPECT_EQ(" ", button->dateText);
    EXPECT_EQ("3", button->trackText);
    EXPECT_EQ("FLAC", button->fileTypeText);
    EXPECT_NE(nullptr, button->dateLine);
    EXPECT_NE(nullptr, button->bitrateLine);

    songChange();
    EXPECT_EQ("", block.takeRequest(number));

    const std::pair<const char*, const char*> types[] = {
        {"x.mp3", " MP3"}, {"x.ogg", " OGG"}, {"x.m4a", " AAC"}, {"x.flac", "FLAC"}, {"x.MP3", " "}, {"x", " "}};
    for (const auto& t : types)
        EXPECT_EQ(t.second, ArtButton::fileTypeOf(t.first)) << t.first;
}

// While the picture is awaited nothing is drawn and the owner is told to
// draw again; the bit rate alone does not mark the panel.
TEST_F(ArtButtonTest, DrawsOnceThePictureIsThere)
{
    fake.reply("currentsong", kCurrentSong);
    songChange();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(button->drawPanel(screen, nullptr, true));
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(10, 44, 144, 144), kBlack));

    unsigned number = 0;
    block.takeRequest(number);
    block.art = SDL_CreateRGBSurface(SDL_SWSURFACE, 144, 144, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(block.art, nullptr, SDL_MapRGB(block.art->format, 0, 200, 0));
    block.finish(number);
    EXPECT_FALSE(button->drawPanel(screen, nullptr, false));
    EXPECT_EQ(kGreen, pixelAt(screen, 80, 110));
    EXPECT_EQ(kBlack, pixelAt(screen, 5, 110));
    EXPECT_EQ("here 10\n", testing::internal::GetCapturedStdout());

    EXPECT_FALSE(songChange(BitRateChanged));
    EXPECT_FALSE(button->drawPanel(screen, nullptr, false));
}

// A tap inside flips and gives 69, a hold gives 71 without flipping; the
// border is outside; once flipped, MENU_SELECT gives the flip command too.
TEST_F(ArtButtonTest, TouchesAndCommands)
{
    EXPECT_EQ(MENU_SELECT, touch(MENU_SELECT, 0, 0));
    EXPECT_EQ(SHOW_CONTEXT_POPUP, touch(TOUCH_HOLD, 50, 50));
    EXPECT_FALSE(button->flipped);
    EXPECT_EQ(TOUCH_TAP, touch(TOUCH_TAP, 10, 50));
    EXPECT_EQ(NP_FLIP_ART, touch(TOUCH_TAP, 11, 187));
    EXPECT_TRUE(button->flipped);
    EXPECT_EQ(NP_FLIP_ART, touch(MENU_SELECT, 0, 0));
    EXPECT_TRUE(button->flipped);
    EXPECT_EQ(NP_FLIP_ART, touch(NP_FLIP_ART, 0, 0));
    EXPECT_FALSE(button->flipped);
    EXPECT_EQ(PL_NEXT, touch(PL_NEXT, 50, 50));
    EXPECT_EQ(-1, touch(-1, 50, 50));
}

// The information side: the lines stand at their rows of line skips.
TEST_F(ArtButtonTest, FlippedShowsTheInformation)
{
    fake.reply("currentsong", kCurrentSong);
    songChange(SongChanged | BitRateChanged);
    unsigned number = 0;
    block.finish((block.takeRequest(number), number));
    touch(NP_FLIP_ART, 0, 0);
    testing::internal::CaptureStdout();
    button->drawPanel(screen, nullptr, false);
    testing::internal::GetCapturedStdout();
    const int skip = button->lineSkip;
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(10, 44, 144, 2 * skip), kBlack));
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(10, 44 + 2 * skip, 144, skip), kBlack));
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(10, 44 + 4 * skip + 2, 144, skip - 4), kBlack));
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(10, 44 + 9 * skip, 144, skip), kBlack));
}

// The pane over the same record asks for the song's picture too.
TEST_F(ArtButtonTest, AlbumArtPaneRequests)
{
    SDL_Rect area = rect(10, 44, 144, 144);
    AlbumArt pane(conn, screen, nullptr, config.get(), &area, &block);
    fake.reply("currentsong", kCurrentSong);
    MpdStatus status{};
    pane.updateStatus(SongChanged, &status, 0, nullptr);
    unsigned number = 0;
    EXPECT_EQ("/music/Band/Album/03 Song.flac", block.takeRequest(number));
    EXPECT_FALSE(pane.draw(false));
    block.finish(number);
    EXPECT_TRUE(pane.draw(false));
    EXPECT_FALSE(pane.draw(false));
}

// A font that does not open leaves the information lines empty, never a crash.
TEST_F(ArtButtonTest, MissingFontDrawsNoLines)
{
    std::ofstream("art.conf") << "sk_font_main=no-such-font.ttf\nsk_full_art_x=10\nsk_full_art_y=44\n"
                                 "sk_full_art_width=144\nsk_full_art_height=144\n";
    config.reset(new Config("art.conf"));
    testing::internal::CaptureStdout();
    button.reset(new ArtButton(&block, "", "full_art"));
    button->initFromSkin(config.get(), NP_FLIP_ART);
    fake.reply("currentsong", kCurrentSong);
    songChange(SongChanged | BitRateChanged);
    unsigned number = 0;
    block.finish((block.takeRequest(number), number));
    touch(NP_FLIP_ART, 0, 0);
    button->drawPanel(screen, nullptr, true);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("no-such-font.ttf"));
    EXPECT_EQ(nullptr, button->albumLine);
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(10, 44, 144, 144), kBlack));
}
