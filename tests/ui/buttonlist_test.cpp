// The button list: what "sk_btn_list" builds, the order commands take
// through the buttons, its draws and the elapsed time it reports.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ChangeFlags.h"
#include "core/CommandCode.h"
#include "core/VolumeScale.h"
#include "mpdclient/MpdClient.h"
#include "support/ButtonTestFixture.h"
#include "support/FakeMpd.h"
#include "ui/ButtonList.h"
#include "ui/RndButton.h"
#include "ui/RndRptButton.h"
#include "ui/RptButton.h"
#include "ui/SeekButton.h"
#include "ui/VolButton.h"

using namespace uitest;

namespace {

const Rgb kBack {0, 0, 200};
const Rgb kFore {0, 200, 0};

using Lines = std::vector<std::string>;

// Every button of the list in the bottom band; the random button lies over
// the seek bar's right end.
class ButtonListTest : public ButtonTest {
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        for (const char* name : {"vol", "rnd", "rpt", "rndrpt"}) {
            skinPicture(std::string(name) + "_back.png", 20, 10, kBack);
            skinPicture(std::string(name) + ".png", 20, 10, kFore);
        }
        skinPicture("third.png", 2, 2, kFore);
        config->setItem("sk_rndrpt_foreImage2", "third.png");
        skinPicture("seek_back.png", 200, 10, kBack);
        skinPicture("seek.png", 200, 10, kFore);
        skinRect("sk_seek", 0, 220, 240, 20);
        config->setItem("sk_seek_timeType", "1");
        skinRect("sk_rnd", 180, 220, 20, 10);
        skinRect("sk_vol", 240, 220, 20, 10);
        skinRect("sk_rpt", 260, 220, 20, 10);
        skinRect("sk_rndrpt", 290, 220, 20, 10);
        initVolumeScale(scale, "on");
        conn = linkOpen("127.0.0.1", fake.port(), 2.0f);
        ASSERT_EQ(ErrNone, conn->errorKind) << conn->errorText;
    }

    // The list was built with the connection, so it goes before the connection is closed; the base
    // class cleans up last.
    void TearDown() override
    {
        list.reset();
        linkClose(conn);
        ButtonTest::TearDown();
    }

    // The names must be in the store before the constructor runs, as it builds the buttons from
    // them. Each call gives a new list, so no button state carries over from the previous one.
    ButtonList& makeList(const std::string& names)
    {
        config->setItem("sk_btn_list", names);
        list.reset(new ButtonList(conn, nullptr, screen, bg, config.get(), scale));
        return *list;
    }

    // Which buttons the list holds, in its fixed order.
    std::string built() const
    {
        std::string names;
        names += list->vol ? "vol," : "";
        names += list->rndrpt ? "rndrpt," : "";
        names += list->rnd ? "rnd," : "";
        names += list->rpt ? "rpt," : "";
        names += list->seek ? "seek," : "";
        return names;
    }

    // The requests sent so far, up to a closing marker.
    Lines sentRequests()
    {
        // This status request is the closing marker. Waiting for at least one request makes sure
        // that there is a last line to remove, and clearing afterwards lets the next call report
        // only what was sent since this one.
        reqStatus(conn);
        linkFinish(conn);
        fake.waitForRequests(1);
        Lines lines = fake.requests();
        lines.pop_back();
        fake.clearRequests();
        return lines;
    }

    VolumeScale scale;
    FakeMpd fake;
    MpdConnection* conn = nullptr;
    std::unique_ptr<ButtonList> list;
};

} // namespace

// A name counts only when a comma ends it, so "vol,seek" gives just the volume button. Blanks are
// not trimmed: in "vol, seek," the second name starts with a space and matches nothing. Unknown
// and empty names are skipped, a repeated name still gives one button, and the order of the names
// has no effect on built().
TEST_F(ButtonListTest, BuildsWhatTheListNamesWhenACommaFollows)
{
    struct Case {
        const char* names;
        const char* built;
    } cases[] = {
        {"seek,vol,rndrpt,", "vol,rndrpt,seek,"},
        {"vol,seek,", "vol,seek,"},
        {"vol,seek", "vol,"},
        {"vol, seek,", "vol,"},
        {"rnd,rnd,", "rnd,"},
        {"rpt,bogus,,rnd,", "rnd,rpt,"},
        {"vol", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        makeList(c.names);
        EXPECT_EQ(c.built, built()) << c.names;
    }
    makeList("seek,seek,");
    EXPECT_EQ(200, list->seek->barWidth) << "the seek bar built again is set up too";
}

TEST_F(ButtonListTest, TheFirstButtonThatChangesTheCommandWins)
{
    makeList("seek,rnd,rpt,vol,");
    // Volume 50, random and repeat off, second 10 of 100, song 2; the seek bar needs the length
    // and the song for its request.
    const MpdStatus playing = statusOf(50, 0, 0, 10, 100, 2);
    list->updateStatus(SongChanged | ElapsedChanged, &playing, 0, nullptr);
    list->draw(true, 66666, false);

    // Inside both the random button (x from 180 to 200) and the seek bar (x from 0 to 240). Random
    // is asked first and changes the command, so the bar no longer sees a tap.
    int onRandomAndSeek[2] = {190, 225};
    EXPECT_EQ(PL_RND, list->processCommand(TOUCH_TAP, onRandomAndSeek));
    int onRepeat[2] = {270, 225};
    EXPECT_EQ(PL_RPT, list->processCommand(TOUCH_TAP, onRepeat));
    int onVolume[2] = {250, 225};
    EXPECT_EQ(TOUCH_TAP, list->processCommand(TOUCH_TAP, onVolume));
    EXPECT_EQ(Lines(), sentRequests()) << "the seek bar was not asked";

    // x = 100 is half of the 200 pixel bar, so the request asks for second 50 of the 100 in song
    // 2. Unlike the random and repeat buttons, the bar acts by itself and leaves the command as it
    // was.
    int onSeekOnly[2] = {100, 225};
    EXPECT_EQ(TOUCH_TAP, list->processCommand(TOUCH_TAP, onSeekOnly)) << "the tap goes on down the chain";
    EXPECT_EQ(Lines({"seek \"2\" \"50\""}), sentRequests());

    // The point is still on the seek bar, so only the kind of command keeps it from seeking. The
    // last check of the requests covers this loop as well as the tap on the empty list.
    for (int command : {0, -1, int(UP), int(PL_NEXT)})
        EXPECT_EQ(command, list->processCommand(command, onSeekOnly));
    makeList("");
    EXPECT_EQ(TOUCH_TAP, list->processCommand(TOUCH_TAP, onSeekOnly));
    EXPECT_EQ(Lines(), sentRequests());
}

TEST_F(ButtonListTest, StatusAndDrawsReachEveryButton)
{
    makeList("seek,vol,rndrpt,rnd,rpt,");
    const MpdStatus status = statusOf(50, 1, 1, 50, 100, 0);
    // The first pair is empty and the second carries everything, so each button has to take its
    // value from the second status. Volume 50 is step 10 of 20, half of the 20 pixel picture;
    // second 50 of 100 fills 100 of the 200 pixel seek bar.
    list->updateStatus(
        0, nullptr, VolumeChanged | RandomChanged | RepeatChanged | SongChanged | ElapsedChanged, &status);
    EXPECT_EQ(10, list->vol->srcRect.w);
    EXPECT_EQ(RndRptButton::RandomAndRepeat, list->rndrpt->mode);
    EXPECT_TRUE(list->rnd->on);
    EXPECT_TRUE(list->rpt->on);
    EXPECT_EQ(100, list->seek->srcRect.w);

    list->draw(true, 66666, false);
    EXPECT_EQ(kFore, at(245, 225)) << "volume, fore half";
    EXPECT_EQ(kBack, at(255, 225)) << "volume, back half";
    EXPECT_EQ(kFore, at(265, 225));
    EXPECT_EQ(kFore, at(295, 225));
    // The fill ends at x = 100, so the bar's back picture lies over the random button at 180. No
    // pixel can show that it was drawn; its cleared dirty flag does.
    EXPECT_FALSE(list->rnd->dirty) << "drawn, then covered by the seek bar that draws last";
    EXPECT_EQ(kFore, at(50, 225)) << "the seek bar's fill";
}

TEST_F(ButtonListTest, ElapsedTimeForBookmarks)
{
    // Without a seek bar there is no elapsed time to ask for, and both getters fall back to zero.
    makeList("vol,");
    EXPECT_EQ(0, list->elapsedSeconds());
    EXPECT_EQ("000_00", list->elapsedForFileName());

    makeList("seek,");
    struct Case {
        int seconds;
        const char* name;
    } cases[] = {{0, "000_00"}, {125, "002_05"}, {3600, "060_00"}, {60000, "1000_00"}};
    // Minutes are padded to three digits and seconds to two: 125 s is 2 min 5 s, "002_05". The
    // padding is a minimum width, so 60000 s keeps all four digits of its 1000 minutes. The song
    // length is 0 here, which must not keep the elapsed time from being taken.
    for (const Case& c : cases) {
        const MpdStatus status = statusOf(50, 0, 0, c.seconds, 0, 0);
        list->updateStatus(ElapsedChanged, &status, 0, nullptr);
        EXPECT_EQ(c.seconds, list->elapsedSeconds());
        EXPECT_EQ(c.name, list->elapsedForFileName());
    }
}
