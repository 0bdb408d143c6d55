#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "support/UiTestFixture.h"
#include "ui/SurfaceDraw.h"
#include "views/NowPlaying.h"
#include "views/Playlist.h"

using namespace uitest;

namespace {

const Rgb kBackground{10, 20, 30};
constexpr std::int64_t kFifteenthOfASecond = 66666;
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

int textWidth(const std::string& text, int pointSize)
{
    TTF_Font* font = TTF_OpenFont(kBold, pointSize);
    int w = 0;
    int h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    TTF_CloseFont(font);
    return w;
}

class NowPlayingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        background.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0));
        SDL_FillRect(background.get(), nullptr,
                     SDL_MapRGB(background->format, kBackground.r, kBackground.g, kBackground.b));
        playlist.reset(new Playlist(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 20, 8));
        // A connection that failed to connect still counts as one.
        conn = linkOpen("127.0.0.1", 1, 0.5f);
    }

    void TearDown() override
    {
        pane.reset();
        linkClose(conn);
        UiTest::TearDown();
    }

    void make(int width = 320, int format = 1, const std::string& largeFont = kBold, bool connected = true)
    {
        std::ofstream("np.conf") << "sk_font_playing_lrg=" << largeFont
                                 << "\nsk_font_playing_lrg_size=13\nsk_font_playing_lrg_extra_spacing=1.0\n"
                                    "sk_font_playing_sm="
                                 << kFontPath << "\nsk_font_playing_sm_size=11\nsk_nP_itemColor=255,255,255\n"
                                 << "sk_nP_format=" << format << "\nLANG_MPD_NOT_STARTED=No daemon\n";
        config.reset(new Config("np.conf"));
        area = rect(0, 0, width, 34);
        pane.reset(new NowPlaying(connected ? conn : nullptr, screen, background.get(), config.get(), &area,
                                  playlist.get()));
    }

    void playSong(const std::string& title, const std::string& artist)
    {
        playlist->songs = {{title, artist, "a/song.mp3"}};
        MpdStatus status{};
        status.song = 0;
        pane->updateStatus(SongChanged, &status, 0, nullptr);
    }

    bool textShown() { return anyPixelOtherThan(screen, rect(0, 0, area.w, 34), kBackground); }

    SurfacePtr background;
    std::unique_ptr<Playlist> playlist;
    MpdConnection* conn = nullptr;
    SDL_Rect area;
    std::unique_ptr<NowPlaying> pane;
};

}  // namespace

// 15 pixels a second: a fifteenth of a second waits one frame between
// steps, longer frames make several steps; d x 15 must not overflow.
TEST(NowPlayingPacing, Table)
{
    struct Case {
        std::int64_t d;
        int before;
        int framesPerStep, steps;
    };
    const Case cases[] = {
        {0, 7, 7, 1},          {-5, 7, 7, 1},      {kFifteenthOfASecond, 0, 1, 1}, {10000, 0, 6, 1},
        {66667, 3, 0, 1},      {200000, 3, 0, 3},  {1000000, 3, 0, 15},
        {300000000, 3, 0, 4500},
    };
    for (const Case& c : cases) {
        const NowPlaying::Pacing pacing = NowPlaying::pacingFor(c.d, c.before);
        EXPECT_EQ(c.framesPerStep, pacing.framesPerStep) << c.d;
        EXPECT_EQ(c.steps, pacing.steps) << c.d;
    }
}

// At 15 fps a step comes every third frame; with frames of a fifth of a
// second three steps come every second frame.
TEST_F(NowPlayingTest, StepsFollowTheFrameLength)
{
    const std::string title(60, 'W');
    make(textWidth(title, 13) / 2);
    const struct {
        std::int64_t d;
        std::vector<int> offsets;
    } cases[] = {
        {kFifteenthOfASecond, {0, 0, 1, 1, 1, 2, 2, 2, 3}},
        {200000, {0, 3, 3, 6, 6, 9}},
    };
    for (const auto& c : cases) {
        playSong(title, "Artist");
        std::vector<int> offsets;
        for (size_t frame = 0; frame < c.offsets.size(); ++frame) {
            EXPECT_TRUE(pane->draw(false, c.d, false));
            offsets.push_back(pane->line(0).offset);
        }
        EXPECT_EQ(c.offsets, offsets) << c.d;
    }
}

// A title 40 pixels wider than the pane moves left until 40 pixels are cut
// off, then back to 0, and on again.
TEST_F(NowPlayingTest, TitleBounces)
{
    const std::string title = "A title that is wider than its pane";
    make(textWidth(title, 13) - 40);
    playSong(title, "");
    std::vector<int> offsets;
    int last = 0;
    for (int frame = 0; frame < 400 && offsets.size() < 82; ++frame) {
        pane->draw(false, 100000, false);  // one step every second frame
        if (pane->line(0).offset != last)
            offsets.push_back(last = pane->line(0).offset);
    }
    std::vector<int> want;
    for (int offset = 1; offset <= 40; ++offset)
        want.push_back(offset);
    for (int offset = 39; offset >= 0; --offset)
        want.push_back(offset);
    want.push_back(1);
    want.push_back(2);
    EXPECT_EQ(want, offsets);
    EXPECT_FALSE(pane->line(0).fixed);
}

// A title that fits becomes fixed, is drawn whole and then not again until
// the next song change or a redraw; covered, nothing is drawn without a redraw.
TEST_F(NowPlayingTest, FittingTitleIsDrawnOnce)
{
    make();
    playSong("Short", "Band");
    int frames = 0;
    while (!pane->line(0).fixed && frames++ < 10)
        pane->draw(false, kFifteenthOfASecond, false);
    ASSERT_TRUE(pane->line(0).fixed);
    EXPECT_TRUE(pane->draw(false, kFifteenthOfASecond, false));
    EXPECT_TRUE(textShown());
    EXPECT_FALSE(pane->draw(false, kFifteenthOfASecond, false));

    clearScreen();
    EXPECT_FALSE(pane->draw(false, kFifteenthOfASecond, true));
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, 0, 320, 34), kBlack));
    EXPECT_TRUE(pane->draw(true, kFifteenthOfASecond, false));
    EXPECT_TRUE(textShown());

    playSong("Next", "Band");
    EXPECT_FALSE(pane->line(0).fixed);
    EXPECT_TRUE(pane->draw(false, kFifteenthOfASecond, false));
}

// Redrawn while covered (the overlay or the keyboard shown), a moving title
// is drawn whole and holds still; once the cover goes it moves on from where
// it stood, without waiting for the next song.
TEST_F(NowPlayingTest, CoveredTitleIsDrawnWholeAndMovesOnceUncovered)
{
    const std::string title(60, 'W');
    make(textWidth(title, 13) / 2);
    playSong(title, "Band");
    for (int frame = 0; frame < 6; ++frame)
        pane->draw(false, 0, false);  // a step every frame
    const int offsetBefore = pane->line(0).offset;
    ASSERT_GT(offsetBefore, 0);

    clearScreen();
    EXPECT_TRUE(pane->draw(true, 0, true));
    EXPECT_TRUE(textShown());
    EXPECT_FALSE(pane->line(0).fixed);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(pane->draw(false, 0, true));
    EXPECT_EQ(offsetBefore, pane->line(0).offset);

    for (int frame = 0; frame < 4; ++frame)
        EXPECT_TRUE(pane->draw(false, 0, false));
    EXPECT_GT(pane->line(0).offset, offsetBefore);
}

// The artist keeps moving on line 2 while a title that fits stands still.
TEST_F(NowPlayingTest, ArtistMovesUnderAFixedTitle)
{
    const std::string artist(60, 'W');
    make(textWidth(artist, 11) / 2);
    playSong("T", artist);
    for (int frame = 0; frame < 30; ++frame)
        pane->draw(false, 100000, false);
    EXPECT_TRUE(pane->line(0).fixed);
    EXPECT_FALSE(pane->line(1).fixed);
    EXPECT_GE(pane->line(1).offset, 10);
}

TEST_F(NowPlayingTest, LineTexts)
{
    make(320, 0);
    playSong("Title", "");
    EXPECT_EQ(" - Title", pane->firstLineText());
    playSong("Title", "Band");
    EXPECT_EQ("Band - Title", pane->firstLineText());

    make(320, 1, kBold, false);
    for (int frame = 0; frame < 5; ++frame)
        pane->draw(false, kFifteenthOfASecond, false);
    EXPECT_EQ("No daemon", pane->firstLineText());
    EXPECT_TRUE(pane->line(0).fixed);
    EXPECT_TRUE(textShown());
}

// A font that did not open never reaches SDL_ttf: the pane draws no text.
// A text too long to render leaves its line empty, rendered once only.
TEST_F(NowPlayingTest, MissingFontAndUnrenderableText)
{
    testing::internal::CaptureStdout();
    make(320, 1, "no-such-font.ttf");
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("no-such-font.ttf"));
    playSong("Title", "");
    for (int frame = 0; frame < 5; ++frame)
        pane->draw(true, kFifteenthOfASecond, false);
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, 0, 320, 17), kBackground));

    make();
    playSong(std::string(20000, 'W'), "");
    EXPECT_EQ(nullptr, pane->line(0).surface);
    EXPECT_TRUE(pane->line(0).renderTried);
    for (int frame = 0; frame < 5; ++frame)
        pane->draw(false, kFifteenthOfASecond, false);
    EXPECT_TRUE(pane->line(0).fixed);
    EXPECT_FALSE(pane->draw(false, kFifteenthOfASecond, false));
}
