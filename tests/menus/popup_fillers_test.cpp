// The context popup of each view and the key-bindings help, filled into the
// one popup.

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/CommandCode.h"
#include "core/UiMode.h"
#include "support/UiTestFixture.h"
#include "ui/Popup.h"

using namespace uitest;

namespace {

// Each caption reads as its own key, so a row shows which key it came from.
const char* const kCaptionKeys[] = {
    "LANG_RET_TO_PLAYER", "LANG_MENU_MAIN", "LANG_TS_POPUP", "LANG_DISPLAY_OVERLAY", "LANG_GLOBAL_BINDINGS",
    "LANG_BINDINGS", "LANG_MENU", "BIND_RIGHT", "BIND_LEFT", "BIND_UP", "BIND_DOWN", "BIND_SHOW_CONTROLS",
    "BIND_VOL_UP", "BIND_VOL_DOWN", "BIND_SHOW_MENU", "BIND_LOCK", "BIND_TOGGLE_MODE", "BIND_LIB_SELECT",
    "BIND_LIB_PREV_DIR", "BIND_LIB_PLAY_PAUSE", "BIND_LIB_STOP", "BIND_LIB_ADD_TO_PL", "BIND_LIB_ADD_AS_PL",
    "BIND_LIB_QUEUE", "BIND_PL_PLAY_PAUSE", "BIND_PL_STOP", "BIND_PL_NEXT", "BIND_PL_FF", "BIND_PL_PREV",
    "BIND_PL_REW", "BIND_PL_TOGGLE_RND_RPT", "BIND_PL_RND", "BIND_PL_RPT", "BIND_PL_REMOVE_FROM_PL",
    "BIND_PL_MOVE_IN_PL", "BIND_PL_QUEUE_NEXT", "BIND_PLBROWSE_SELECT", "BIND_PLBROWSE_PLAY_PAUSE",
    "BIND_PLBROWSE_STOP", "BIND_PLBROWSE_APPEND", "BIND_PLBROWSE_DEL", "BIND_BOOKMRK_SELECT",
    "BIND_BOOKMRK_PLAY_PAUSE", "BIND_BOOKMRK_STOP", "BIND_BOOKMRK_DEL",
};

// One popup row flattened for comparison: the text and type come from the popup's items, the
// command from its separate command list at the same index.
struct Row {
    std::string text;
    int type;
    int command;
};

class PopupFillers : public UiTest {
protected:
    // The font settings and captions go into the config before the popup is built from it. Each
    // caption is set to its own key, so the expected rows below can be written without translated
    // text.
    void SetUp() override
    {
        UiTest::SetUp();
        config->setItem("sk_font_popup", kFontPath);
        config->setItem("sk_font_popup_size", "10");
        config->setItem("sk_font_popup_extra_spacing", "1.0");
        for (const char* key : kCaptionKeys)
            config->setItem(key, key);
        // The popup gets the address of popupRect and writes its place there when shown, which is
        // how the tests read the geometry. popupRect is declared before popup and so outlives it.
        popup.reset(new Popup(nullptr, screen, config.get(), &popupRect, 15, 4, nullptr, nullptr));
    }

    // The rows as shown, with the command at each row's index.
    std::vector<Row> rows() const
    {
        std::vector<Row> shown;
        for (std::size_t i = 0; i < popup->items.size(); ++i) {
            // A row past the end of the command list gets -1. The expected rows use 0 for "no
            // command", so a list that is too short fails the comparison instead of passing as 0.
            const int command = i < popup->commands.size() ? popup->commands[i].first : -1;
            shown.push_back({popup->items[i].first, popup->items[i].second, command});
        }
        return shown;
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> shown;
        for (const auto& item : popup->items)
            shown.push_back(item.first);
        return shown;
    }

    // Moves the cursor to a row and chooses it as main does.
    int choose(int row)
    {
        // Counts the steps from row 0, so the popup must have been freshly opened: choose(4) sends
        // DOWN four times and then selects. The select itself returns MENU_SELECT; what the row
        // stands for comes from selectedAction().
        int xy[2] = {0, 0};
        for (int step = 0; step < row; ++step)
            popup->processCommand(DOWN, xy);
        EXPECT_EQ(MENU_SELECT, popup->processCommand(MENU_SELECT, xy));
        return popup->selectedAction();
    }

    // Opens the key help with standard output captured. The text replaces helpOutput at each call,
    // so a test sees the messages of its latest opening and not those of earlier ones.
    int showHelp(int mode)
    {
        testing::internal::CaptureStdout();
        int opened = popup->showBindingsPopup(screen, config.get(), mode);
        helpOutput = testing::internal::GetCapturedStdout();
        return opened;
    }

    SDL_Rect popupRect = rect(85, 70, 150, 100);
    std::unique_ptr<Popup> popup;
    std::string helpOutput;
};

// Lets EXPECT_EQ compare whole vectors of rows; the operator below prints them when they differ.
// Both stand in Row's own namespace, where argument-dependent lookup finds them from inside the
// test library.
bool operator==(const Row& a, const Row& b)
{
    return a.text == b.text && a.type == b.type && a.command == b.command;
}

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{\"" << row.text << "\", " << row.type << ", " << row.command << "}";
}

// The rows that open the context popup. The three leading spaces are the prefix put before a
// caption, and the plain rows carry command 0.
const Row kReturn{"   LANG_RET_TO_PLAYER", PlainItem, 0};
const Row kMainMenu{"   LANG_MENU_MAIN", CommandItem, SHOW_MENU};
const Row kBlank{" ", PlainItem, 0};

}  // namespace

// The cases run on the same popup, so rows left over from the mode before would also fail the
// comparison. MenuMode differs from the others in having no row for the main menu, and mode 7 gets
// just the common rows.
TEST_F(PopupFillers, ContextPopupRowsCommandsAndPlaceByMode)
{
    struct Case {
        int mode;
        std::vector<Row> want;
    } cases[] = {
        {BrowserMode,
         {kReturn, kMainMenu, kBlank, {"   BIND_LIB_PLAY_PAUSE", CommandItem, LIB_PLAY_PAUSE},
          {"   BIND_LIB_STOP", CommandItem, LIB_STOP}, {"   BIND_LIB_ADD_TO_PL", CommandItem, LIB_ADD_TO_PL},
          {"   BIND_LIB_ADD_AS_PL", CommandItem, LIB_ADD_AS_PL}, {"   BIND_LIB_QUEUE", CommandItem, LIB_QUEUE}}},
        {PlaylistMode,
         {kReturn, kMainMenu, kBlank, {"   LANG_DISPLAY_OVERLAY", CommandItem, SHOW_CONTROLS},
          {"   BIND_PL_REMOVE_FROM_PL", CommandItem, PL_REMOVE_FROM_PL},
          {"   BIND_PL_MOVE_IN_PL", CommandItem, PL_MOVE_IN_PL},
          {"   BIND_PL_QUEUE_NEXT", CommandItem, PL_QUEUE_NEXT}}},
        {FullPlayingMode, {kReturn, kMainMenu, kBlank}},
        {PLBrowserMode,
         {kReturn, kMainMenu, kBlank, {"   BIND_PLBROWSE_PLAY_PAUSE", CommandItem, PLBROWSE_PLAY_PAUSE},
          {"   BIND_PLBROWSE_STOP", CommandItem, PLBROWSE_STOP}, {"   BIND_PLBROWSE_DEL", CommandItem, PLBROWSE_DEL},
          {"   BIND_PLBROWSE_APPEND", CommandItem, PLBROWSE_APPEND}}},
        {BookmarksMode,
         {kReturn, kMainMenu, kBlank, {"   BIND_BOOKMRK_PLAY_PAUSE", CommandItem, BOOKMRK_PLAY_PAUSE},
          {"   BIND_BOOKMRK_STOP", CommandItem, BOOKMRK_STOP}, {"   BIND_BOOKMRK_DEL", CommandItem, BOOKMRK_DEL}}},
        {MenuMode, {kReturn, kBlank}},
        {PlayerSettingsMode, {kReturn, kMainMenu, kBlank}},
        {7, {kReturn, kMainMenu, kBlank}},
    };
    const int skip = popup->rowHeight();
    for (const Case& c : cases) {
        ASSERT_EQ(1, popup->showContextPopup(screen, config.get(), c.mode));
        EXPECT_EQ(c.want, rows()) << "mode " << c.mode;
        EXPECT_EQ(MenuPopup, popup->type);
        EXPECT_EQ("   LANG_TS_POPUP", popup->title);
        EXPECT_EQ(0, popup->cursor);
        // The box is two row heights plus 10 pixels higher than its rows: the 8 rows of
        // BrowserMode give 10 * skip + 10. It is centred on the 320x240 screen, so a width of 140
        // puts x at (320 - 140) / 2 = 90.
        const int height = (int(c.want.size()) + 2) * skip + 10;
        EXPECT_EQ(140, popupRect.w);
        EXPECT_EQ(height, popupRect.h) << "mode " << c.mode;
        EXPECT_EQ(90, popupRect.x);
        EXPECT_EQ((240 - height) / 2, popupRect.y) << "mode " << c.mode;
    }
}

TEST_F(PopupFillers, ContextPopupRunsTheCommandOfTheViewItWasOpenedFor)
{
    // Two openings in a row without a choice between them. Index 4 holds LIB_STOP in BrowserMode
    // and PL_REMOVE_FROM_PL in PlaylistMode, so a command kept from the first opening would show
    // in the result.
    popup->showContextPopup(screen, config.get(), BrowserMode);
    popup->showContextPopup(screen, config.get(), PlaylistMode);
    EXPECT_EQ(PL_REMOVE_FROM_PL, choose(4));  // the library's add row stood there before

    for (int row : {0, 2}) {  // the return row and the blank row send nothing
        // Opened again for each row because choose() counts from a cursor at 0.
        popup->showContextPopup(screen, config.get(), PlaylistMode);
        EXPECT_EQ(0, choose(row)) << "row " << row;
    }
    popup->showContextPopup(screen, config.get(), PlaylistMode);
    EXPECT_EQ(SHOW_MENU, choose(1));
}

TEST_F(PopupFillers, ContextPopupIsCentredOnTheScreenItIsGiven)
{
    // A surface larger than the fixture's screen tells the two apart: with a width of 140, x is
    // (400 - 140) / 2 = 130 here and 90 on the fixture's screen.
    SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, 400, 300, 32, 0, 0, 0, 0);
    config.reset(new Config("settings.conf"));  // no captions at all
    config->setItem("sk_font_popup", kFontPath);
    // Replacing the config destroys the one the fixture's popup was built with, so the popup is
    // built anew before it is used again.
    popup.reset(new Popup(nullptr, screen, config.get(), &popupRect, 15, 4, nullptr, nullptr));
    popup->showContextPopup(wide, config.get(), BookmarksMode);
    // Six rows in BookmarksMode plus two row heights: the three common rows, then play/pause, stop
    // and delete, which puts delete at index 5.
    const int height = 8 * popup->rowHeight() + 10;
    EXPECT_EQ(130, popupRect.x);
    EXPECT_EQ((300 - height) / 2, popupRect.y);
    // A missing caption leaves the prefix; the row still runs its command.
    EXPECT_EQ("   ", popup->items[5].first);
    EXPECT_EQ(BOOKMRK_DEL, choose(5));
    SDL_FreeSurface(wide);
}

TEST_F(PopupFillers, HelpListsTheViewsLinesThenTheGlobalOnesAndKeepsTheChoice)
{
    // The lines cover the parsing: a comment, a key given twice, where the first value stays,
    // spaces around "=" and at the line's end, which are cut off, and values with a comma, which
    // are kept whole. The temporary stream closes at the end of the statement, so the file is
    // complete before the help reads it.
    std::ofstream("keys") << "# bindings\nRIGHT=GAME_RIGHT,Right\nLIB_SELECT=GAME_B\nLIB_SELECT=x\n"
                             "PL_NEXT = GAME_R,HOLD_GAME_B \nBOOKMRK_DEL=HOLD_GAME_X,d\n";
    ASSERT_EQ(1, showHelp(BrowserMode));
    // The head row names the other list, the one it switches to. An action without a key in the
    // file keeps its caption and the three separating spaces, with nothing after them.
    std::vector<std::string> library = {"  LANG_GLOBAL_BINDINGS", "  LANG_RET_TO_PLAYER", " ",
                                        "  BIND_LIB_SELECT   GAME_B", "  BIND_LIB_PREV_DIR   ",
                                        "  BIND_LIB_PLAY_PAUSE   ", "  BIND_LIB_STOP   ", "  BIND_LIB_ADD_TO_PL   ",
                                        "  BIND_LIB_ADD_AS_PL   ", "  BIND_LIB_QUEUE   "};
    EXPECT_EQ(library, texts());
    EXPECT_EQ(ToggleBindingsItem, popup->items[0].second);
    for (std::size_t row = 1; row < popup->items.size(); ++row)
        EXPECT_EQ(PlainItem, popup->items[row].second) << "row " << row;
    EXPECT_EQ("  LANG_MENU      tarvu v0.4.6", popup->title);
    EXPECT_EQ("", helpOutput);

    // The head row asks main to open the help again, now with the other list.
    EXPECT_EQ(MENU_HELP, choose(0));
    // The choice above only switched the list; the rows change with this opening, although the
    // mode is the same.
    showHelp(BrowserMode);
    std::vector<std::string> global = {"  LANG_BINDINGS", "  LANG_RET_TO_PLAYER", " ",
                                       "  BIND_RIGHT   GAME_RIGHT,Right", "  BIND_LEFT   ", "  BIND_UP   ",
                                       "  BIND_DOWN   ", "  BIND_SHOW_CONTROLS   ", "  BIND_VOL_UP   ",
                                       "  BIND_VOL_DOWN   ", "  BIND_SHOW_MENU   ", "  BIND_LOCK   ",
                                       "  BIND_TOGGLE_MODE   "};
    EXPECT_EQ(global, texts());

    // Another row only closes it; the next opening, in any view, keeps the global list.
    EXPECT_EQ(0, choose(1));
    showHelp(BookmarksMode);
    EXPECT_EQ(global, texts());
    // Choosing the head row switches back to the view's own lines, and that choice then holds for
    // BookmarksMode and for FullPlayingMode too.
    EXPECT_EQ(MENU_HELP, choose(0));
    showHelp(BookmarksMode);
    EXPECT_EQ("  BIND_BOOKMRK_DEL   HOLD_GAME_X,d", popup->items.back().first);
    showHelp(FullPlayingMode);
    // Index 5 is the third line after the head row, the return row and the blank one: play/pause,
    // stop, next.
    EXPECT_EQ("  BIND_PL_NEXT   GAME_R,HOLD_GAME_B", popup->items[5].first);
}

TEST_F(PopupFillers, HelpLinesAndPlaceInEveryMode)
{
    std::ofstream("keys") << "UP=GAME_UP\n";
    struct Case {
        int mode;
        std::size_t lines;
        const char* first;
    } cases[] = {{BrowserMode, 7, "  BIND_LIB_SELECT   "},           {PlaylistMode, 12, "  BIND_PL_PLAY_PAUSE   "},
                 {FullPlayingMode, 12, "  BIND_PL_PLAY_PAUSE   "},   {PLBrowserMode, 5, "  BIND_PLBROWSE_SELECT   "},
                 {BookmarksMode, 4, "  BIND_BOOKMRK_SELECT   "},     {MenuMode, 0, ""},
                 {PlayerSettingsMode, 0, ""}};
    // The height does not follow the number of lines. The longest list has 3 + 12 = 15 rows, and
    // the two extra row heights make 17, so shorter lists get the same box and MenuMode's three
    // rows do as well.
    const int height = 17 * popup->rowHeight() + 10;
    for (const Case& c : cases) {
        showHelp(c.mode);
        ASSERT_EQ(3 + c.lines, popup->items.size()) << "mode " << c.mode;
        // Without lines of its own a mode has just the three rows at the top, and there is no
        // items[3] to read.
        if (c.lines > 0) {
            EXPECT_EQ(c.first, popup->items[3].first) << "mode " << c.mode;
        }
        EXPECT_EQ(0, popup->cursor);
        EXPECT_EQ(220, popupRect.w);
        EXPECT_EQ(height, popupRect.h);
        // From the width of 220: (320 - 220) / 2 = 50.
        EXPECT_EQ(50, popupRect.x);
        EXPECT_EQ((240 - height) / 2, popupRect.y);
    }
}

TEST_F(PopupFillers, HelpRereadsTheKeysFileAndOutlivesItsLoss)
{
    std::ofstream("keys") << "LIB_SELECT=GAME_B\n";
    showHelp(BrowserMode);
    EXPECT_EQ("  BIND_LIB_SELECT   GAME_B", popup->items[3].first);

    // Same mode and same popup, so the new keys can come only from reading the file again at this
    // opening.
    std::ofstream("keys", std::ios::trunc) << "LIB_SELECT=GAME_X,HOLD_GAME_Y\n";
    showHelp(BrowserMode);
    EXPECT_EQ("  BIND_LIB_SELECT   GAME_X,HOLD_GAME_Y", popup->items[3].first);

    ASSERT_EQ(0, std::remove("keys"));
    // Without the file the help still opens and returns 1. Its 3 + 7 rows stay, but the keys shown
    // before are gone rather than kept from the last reading.
    ASSERT_EQ(1, showHelp(BrowserMode));
    EXPECT_EQ("CONFIG: Unable to open config file: keys: the key help shows no keys\n", helpOutput);
    EXPECT_EQ(10u, popup->items.size());
    EXPECT_EQ("  BIND_LIB_SELECT   ", popup->items[3].first);
}

// The shipped skin's popup font must keep the help, always 17 rows high,
// on the 240-pixel screen.
TEST_F(PopupFillers, ShippedPopupFontFitsTheHelpOnTheScreen)
{
    // Takes the size and spacing from the skin itself, while the font file remains the one set in
    // SetUp. The popup is then rebuilt so that it is made with these values.
    Config skin(std::string(TARVU_SOURCE_DIR) + "/assets/skins/default/skin.conf");
    config->setItem("sk_font_popup_size", skin.getItem("sk_font_popup_size"));
    config->setItem("sk_font_popup_extra_spacing", skin.getItem("sk_font_popup_extra_spacing"));
    popup.reset(new Popup(nullptr, screen, config.get(), &popupRect, 15, 4, nullptr, nullptr));
    std::ofstream("keys") << "UP=GAME_UP\n";
    showHelp(PlaylistMode);
    // 17 rows of 12 pixels plus 10 make 214, which leaves y at (240 - 214) / 2 = 13. A row height
    // of 13 would still fit with 231, but 14 would need 248.
    EXPECT_EQ(12, popup->rowHeight());
    EXPECT_EQ(214, popupRect.h);
    EXPECT_GE(popupRect.y, 0);
    EXPECT_LE(popupRect.y + popupRect.h, 240);
}
