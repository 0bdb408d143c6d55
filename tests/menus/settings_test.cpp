#include "menus/SettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace uitest;

namespace {

std::set<std::string> asSet(const std::vector<std::string>& list)
{
    return std::set<std::string>(list.begin(), list.end());
}

// Geometry of the fixture's view: list area (0, 36, 320, 180), rows 15
// pixels, so the touch table starts at y 71 (title band above it), offset 0
// spans 31 lines, every later offset 30, and the table ends at y 211.
constexpr int kFirstRowY = 80;
constexpr int kRowPitch = 30;
int rowY(int offset)
{
    return kFirstRowY + offset * kRowPitch + (offset > 0 ? 1 : 0);
}

}  // namespace

TEST_F(SettingsTest, OptionListsComeFromTheDirectoriesAndSkipWhatCannotBeUsed)
{
    writeFile("languages/de", "LANG_SAVE=Speichern\n");
    mkdir("languages/dir", 0755);
    writeFile("languages/.hidden", "");
    ASSERT_EQ(symlink("nowhere", "languages/broken"), 0);
    writeSkin("red", "");
    mkdir("skins/noconf", 0755);                  // no settings: its reload would fail
    std::filesystem::create_directories("skins/dirconf/skin.conf");  // "skin.conf" that cannot be read
    // Skins the next start would end on.
    writeFile("skins/broken/skin.conf", "");
    writeSkin("nospacing", "sk_font_main_extra_spacing=0\n");
    writeSkin("nofont", "sk_font_main=skins/none.ttf\n");
    writeFile("skins/default_dark/skin.conf", "");
    writeFile("skins/fonts2/skin.conf", "");
    writeFile("skins/afile", "");
    ASSERT_EQ(symlink("nowhere", "skins/gone"), 0);

    loadStore();
    testing::internal::CaptureStdout();
    makeView();
    std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(asSet(view->optionLists[2]), (std::set<std::string>{"us-en", "de", "dir"}));
    EXPECT_EQ(asSet(view->optionLists[3]), (std::set<std::string>{"blue", "red"}));
    EXPECT_NE(output.find("error calling stat on languages/broken\n"), std::string::npos) << output;
    EXPECT_NE(output.find("error calling stat on skins/gone\n"), std::string::npos) << output;
    // Each skin left out is named once, with the reason start-up would give.
    for (const std::string line :
         {"The skin broken is not offered: CONFIG: skins/broken/skin.conf does not set sk_screen_width\n",
          "The skin dirconf is not offered: CONFIG: skins/dirconf/skin.conf does not set sk_screen_width\n",
          "The skin noconf is not offered: CONFIG: Unable to open config file: skins/noconf/skin.conf\n",
          "The skin nospacing is not offered: The main font gives a row height of 0: check "
          "sk_font_main_extra_spacing\n",
          "The skin nofont is not offered: Unable to open the main font \"skins/none.ttf\": "}) {
        const std::string::size_type at = output.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << output;
        EXPECT_EQ(output.find(line, at + 1), std::string::npos) << line;
    }
    ASSERT_EQ(view->optionLists[0].size(), 44u);
    EXPECT_EQ(view->optionLists[0].front(), "65");
    EXPECT_EQ(view->optionLists[0].back(), "280");
    EXPECT_EQ(view->optionLists[1], view->optionLists[0]);
    EXPECT_EQ(view->optionLists[4], (std::vector<std::string>{"off", "on"}));
    EXPECT_EQ(chosen(2), "us-en");
    EXPECT_EQ(chosen(3), "blue");
    EXPECT_EQ(view->items.size(), 12u);
    EXPECT_EQ(view->items[10], std::make_pair(std::string(" Save"), int(SaveRow)));
}

TEST_F(SettingsTest, StoredValuesOutsideTheListsShowTheFirstEntryOrUndefined)
{
    settings["cpuSpeed"] = "133";
    settings["language"] = "";
    settings["musicRoot"] = "";
    writeFile("skins/default/skin.conf", "sk_resource_dir=blue\n");
    settings["skin"] = "default";  // a skin the list never offers
    loadStore();
    makeView();

    EXPECT_EQ(chosen(0), "65");
    EXPECT_EQ(chosen(1), "100");
    EXPECT_EQ(chosen(2), view->optionLists[2].front());
    EXPECT_EQ(chosen(3), "blue");
    EXPECT_EQ(chosen(6), "Undefined");
    EXPECT_EQ(chosen(5), "/p/");
}

TEST_F(SettingsTest, RowsWithoutAnyOptionShowAndKeepTheStoredSetting)
{
    std::filesystem::remove_all("languages");
    writeFile("skins/blue/skin.conf", "");
    std::filesystem::rename("skins/blue", "skins/default");  // the only skin is not offered
    settings["skin"] = "default";
    settings["language"] = "fr";
    loadStore();
    makeView();

    EXPECT_TRUE(view->optionLists[2].empty());
    EXPECT_TRUE(view->optionLists[3].empty());
    view->cursor = 2;
    EXPECT_EQ(command(RIGHT), NO_COMMAND);
    EXPECT_EQ(command(LEFT), NO_COMMAND);
    view->cursor = 3;
    EXPECT_EQ(tap(400, rowY(3)), NO_COMMAND);
    tap(100, rowY(3));
    EXPECT_EQ(view->currentValue(), "");
    ASSERT_TRUE(view->draw(true, 0, false));
    EXPECT_EQ(view->values[2], "fr");
    EXPECT_EQ(view->values[3], "default");

    view->cursor = 10;
    command(MENU_SELECT);  // Save; its reload then reads the same settings
    std::string saved = readFile("tarvu.conf");
    EXPECT_NE(saved.find("language=fr\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("skin=default\n"), std::string::npos) << saved;
}

TEST_F(SettingsTest, UpAndDownWrapWithTopNeverBelowZero)
{
    makeView();  // 11 rows of the list area: 5 two-line rows a page
    EXPECT_EQ(view->numRows, 5);
    EXPECT_EQ(command(UP), NO_COMMAND);
    EXPECT_EQ(view->cursor, 11);
    EXPECT_EQ(view->top, 7);
    EXPECT_EQ(command(DOWN), NO_COMMAND);
    EXPECT_EQ(view->cursor, 0);
    EXPECT_EQ(view->top, 0);

    view.reset();
    makeView(40);  // every row fits
    command(UP);
    EXPECT_EQ(view->cursor, 11);
    EXPECT_EQ(view->top, 0);
}

TEST_F(SettingsTest, CommandsByRow)
{
    makeView();
    // LEFT on the first clock wraps to the last; RIGHT on "on" wraps to "off".
    view->chosenOptions[0] = &view->optionLists[0].front();
    command(LEFT);
    EXPECT_EQ(chosen(0), "280");
    view->cursor = 4;
    command(RIGHT);
    EXPECT_EQ(chosen(4), "off");

    struct Case {
        int row;
        int command;
        int want;
    } cases[] = {
        {0, MENU_SELECT, MENU_SELECT},     {4, MENU_SELECT, MENU_SELECT},
        {9, MENU_SELECT, MENU_SELECT},     {5, MENU_SELECT, KEYBOARD_SHOWN},
        {8, MENU_SELECT, KEYBOARD_SHOWN},  {11, MENU_SELECT, SHOW_SETTINGS_PAGE},
        {3, TOUCH_DRAG_UP, TOUCH_DRAG_UP}, {3, TOUCH_DRAG_DOWN, TOUCH_DRAG_DOWN},
        {3, TOUCH_HOLD, TOUCH_HOLD},       {3, KEYBOARD_HIDDEN, KEYBOARD_HIDDEN},
        {9, RIGHT, NO_COMMAND},            {11, LEFT, NO_COMMAND},
    };
    for (const Case& c : cases) {
        view->cursor = c.row;
        view->top = 2;
        const std::vector<std::string*> before = view->chosenOptions;
        EXPECT_EQ(command(c.command), c.want) << "row " << c.row << " command " << c.command;
        EXPECT_EQ(view->chosenOptions, before) << "row " << c.row;
        if (c.want == SHOW_SETTINGS_PAGE) {
            EXPECT_EQ(view->cursor, 0);
            EXPECT_EQ(view->top, 0);
        } else {
            EXPECT_EQ(view->cursor, c.row);
        }
    }
}

TEST_F(SettingsTest, Taps)
{
    makeView();
    const std::string firstClock = chosen(0);

    // A first tap only selects an option row; a second one steps its choice.
    EXPECT_EQ(tap(100, rowY(1)), NO_COMMAND);
    EXPECT_EQ(view->cursor, 1);
    EXPECT_EQ(chosen(1), "100");
    EXPECT_EQ(tap(55, rowY(1)), NO_COMMAND);
    EXPECT_EQ(chosen(1), "105");
    EXPECT_EQ(tap(54, rowY(1)), NO_COMMAND);
    EXPECT_EQ(chosen(1), "100");
    // Right of the list, only the cursor row steps forward.
    EXPECT_EQ(tap(321, rowY(1)), NO_COMMAND);
    EXPECT_EQ(chosen(1), "105");
    EXPECT_EQ(tap(321, rowY(0)), NO_COMMAND);
    EXPECT_EQ(view->cursor, 1);
    EXPECT_EQ(chosen(0), firstClock);
    // The title band belongs to the top row.
    EXPECT_EQ(tap(100, 50), NO_COMMAND);
    EXPECT_EQ(view->cursor, 0);

    // Ignored, without a redraw: on the list's top or bottom edge, exactly on
    // its right edge, and in the last lines below the touch table.
    const std::pair<int, int> ignored[] = {{100, 36}, {100, 216}, {320, rowY(1)}, {100, 211}, {100, 215}, {321, 213}};
    for (const auto& point : ignored) {
        view->redraw = false;
        EXPECT_EQ(tap(point.first, point.second), NO_COMMAND) << point.first << "," << point.second;
        EXPECT_FALSE(view->redraw) << point.first << "," << point.second;
        EXPECT_EQ(view->cursor, 0);
    }

    // One tap on a path row opens the keyboard.
    view->top = 5;
    view->cursor = 0;
    EXPECT_EQ(tap(100, rowY(1)), KEYBOARD_SHOWN);
    EXPECT_EQ(view->cursor, 6);
    // A row past Cancel, on the empty space of a list scrolled to its end, is Cancel.
    view->top = 9;
    EXPECT_EQ(tap(100, rowY(4)), SHOW_SETTINGS_PAGE);
    EXPECT_EQ(view->cursor, 0);
    view->top = 7;
    EXPECT_EQ(tap(100, rowY(2)), NO_COMMAND);  // the spacer
    EXPECT_EQ(view->cursor, 9);
}

TEST_F(SettingsTest, KeyboardRoundTripOnAPathRow)
{
    settings["musicRoot"] = "";
    loadStore();
    makeView();
    view->cursor = 6;
    ASSERT_EQ(command(MENU_SELECT), KEYBOARD_SHOWN);
    EXPECT_EQ(keyboard->getText(), "Undefined");
    EXPECT_EQ(keyboard->returnCommand, SETTING_TEXT_DONE);

    keyboard->text = "/mnt/sd/music";
    EXPECT_EQ(command(SETTING_TEXT_DONE), SETTING_TEXT_DONE);
    EXPECT_EQ(chosen(6), "/mnt/sd/music");
    EXPECT_EQ(view->cursor, 6);

    // Cancel keeps the choices for the next visit.
    view->cursor = 11;
    EXPECT_EQ(command(MENU_SELECT), SHOW_SETTINGS_PAGE);
    EXPECT_EQ(chosen(6), "/mnt/sd/music");
}

// An emptied folder would be saved as "/": the daemon's whole file system.
TEST_F(SettingsTest, AFolderEmptiedOnTheKeyboardKeepsItsValue)
{
    struct Case {
        int row;
        const char* key;
        const char* stored;  // "" shows as "Undefined"
        const char* kept;
    } cases[] = {
        {6, "musicRoot", "/m/", "/m/"},
        {5, "programRoot", "/p/", "/p/"},
        {7, "playlistRoot", "", "Undefined"},
    };
    for (const Case& c : cases) {
        settings[c.key] = c.stored;
        loadStore();
        makeView();
        view->cursor = c.row;
        ASSERT_EQ(command(MENU_SELECT), KEYBOARD_SHOWN);
        keyboard->text.clear();  // the keyboard's Clear
        testing::internal::CaptureStdout();
        EXPECT_EQ(command(SETTING_TEXT_DONE), SETTING_TEXT_DONE);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(chosen(c.row), c.kept) << c.key;
        EXPECT_EQ(output, std::string("A folder cannot be empty: ") + c.key + " stays " + c.kept + "\n");
    }

    // Saved, the folder is the one it was: "mpd.conf" is not rewritten.
    writeFile("mpd.conf", "port \"1\"\n");
    settings["playlistRoot"] = "/l/";
    loadStore();
    makeView();
    view->cursor = 6;
    command(MENU_SELECT);
    keyboard->text.clear();
    testing::internal::CaptureStdout();
    command(SETTING_TEXT_DONE);
    view->cursor = 10;
    EXPECT_EQ(command(MENU_SELECT), SHOW_SETTINGS_PAGE);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(readFile("tarvu.conf").find("\nmusicRoot=/m/\n"), std::string::npos) << readFile("tarvu.conf");
    EXPECT_EQ(readFile("mpd.conf"), "port \"1\"\n");
}

TEST_F(SettingsTest, DrawsWhenForcedOrWhenUncoveredAndChanged)
{
    makeView();
    const SDL_Rect band = rect(0, 36 + 30, 320, 30);  // the first row's two lines
    EXPECT_TRUE(view->draw(false, 0, false));          // never drawn yet
    EXPECT_TRUE(anyPixelOtherThan(screen, band, kBlack));
    // A page of two-line rows runs past the list area: nothing shows below it.
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(0, 186, 320, 30), kBlack));
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(0, 216, 320, 24), kBlack));
    EXPECT_FALSE(view->draw(false, 0, false));
    command(DOWN);
    EXPECT_FALSE(view->draw(false, 0, true));  // covered
    EXPECT_TRUE(view->redraw);
    EXPECT_TRUE(view->draw(true, 0, true));
    EXPECT_EQ(view->values.size(), 9u);
    EXPECT_EQ(view->values[0], "200");
}
