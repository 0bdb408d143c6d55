// The checks a skin must pass before the program can draw with it, shared by
// start-up and the settings view's Skin row.
#include "core/SkinCheck.h"

#include "core/Config.h"
#include "support/CoreTestDirs.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const std::string kWholeSkin = "sk_screen_width=320\n"
                               "sk_screen_height=240\n"
                               "sk_font_main=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
                               "sk_font_main_size=12\n"
                               "sk_font_main_extra_spacing=1.1\n";

// The whole skin with the line of `key` taken out.
std::string skinWithout(const std::string& key)
{
    std::string text = kWholeSkin;
    const std::string::size_type at = text.find(key + "=");
    text.erase(at, text.find('\n', at) + 1 - at);
    return text;
}

struct SkinCase {
    const char* what;
    std::string skinConf;  // "-": the skin's directory without the file
    std::string reason;    // how the reason begins; "" when the skin can start
};

class SkinCheck : public ::testing::TestWithParam<SkinCase> {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
    void TearDown() override { TTF_Quit(); }
    TempRunDir dir;
};

TEST_P(SkinCheck, ASkinStartsOnlyWithItsSettingsAFontAndARowHeight)
{
    const SkinCase& c = GetParam();
    if (c.skinConf == "-")
        writeFile("skins/s/other", "");
    else
        writeFile("skins/s/skin.conf", c.skinConf);
    try {
        requireStartableSkin("s");
        EXPECT_EQ(c.reason, "") << c.what;
    } catch (const std::runtime_error& error) {
        EXPECT_FALSE(c.reason.empty()) << c.what << ": " << error.what();
        EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << c.what << ": " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkinCheck,
    ::testing::Values(
        SkinCase{"whole", kWholeSkin, ""},
        SkinCase{"no skin.conf", "-", "CONFIG: Unable to open config file: skins/s/skin.conf"},
        SkinCase{"empty", "", "CONFIG: skins/s/skin.conf does not set sk_screen_width"},
        SkinCase{"no height", skinWithout("sk_screen_height"), "CONFIG: skins/s/skin.conf does not set sk_screen_height"},
        SkinCase{"no font size", skinWithout("sk_font_main_size"),
                 "CONFIG: skins/s/skin.conf does not set sk_font_main_size"},
        SkinCase{"no spacing", skinWithout("sk_font_main_extra_spacing"),
                 "The main font gives a row height of 0: check sk_font_main_extra_spacing"},
        SkinCase{"spacing too small for a row", skinWithout("sk_font_main_extra_spacing") + "sk_font_main_extra_spacing=0.01\n",
                 "The main font gives a row height of 0: check sk_font_main_extra_spacing"},
        SkinCase{"a font that is not there", "sk_font_main=skins/none.ttf\n" + kWholeSkin,
                 "Unable to open the main font \"skins/none.ttf\": "}));

// Start-up checks the settings before SDL starts, with the store's own skin
// name; the store holds tarvu.conf's keys too, which win over the skin's.
TEST(SkinSettings, NameTheFirstSettingTheStoreLacks)
{
    TempRunDir dir;
    writeFile("single", "sk_screen_width=320\nsk_screen_height=240\nsk_font_main=f.ttf\n");
    Config store("single");
    try {
        requireSkinSettings(store, "plain");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CONFIG: skins/plain/skin.conf does not set sk_font_main_size");
    }
    store.setItem("sk_font_main_size", "12");
    EXPECT_NO_THROW(requireSkinSettings(store, "plain"));
}

}  // namespace
