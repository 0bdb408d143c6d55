/*
 * Checks how KeyBindings reads key lines into press, hold and combination tables, and how it turns
 * buttons, touches and frame ticks into commands. Both parts are driven by tables: a row is either
 * a piece of key file with the lists it must give, or a series of timed events with the command
 * expected from each. Time and pointer come from a fake source that the test moves, so no test has
 * to wait. The last part loads the key file from the assets and checks it against lists of the
 * commands each view looks up, for commands out of reach and for gestures that would mean two
 * things.
 */
#include "core/KeyBindings.h"

#include "support/CoreTestDirs.h"

#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Combos = std::vector<std::pair<int, int>>;
using Buttons = std::vector<int>;

// A clock and a pointer that the test moves by hand. The clock starts far
// beyond the range of 32 bits, as the wall clock does.
struct FakeInput : InputSource {
    // Microseconds, about 1.7e15. A time cut to 32 bits anywhere in the mapping would spoil the
    // differences that the sequences rely on.
    std::int64_t now = 1700000000LL * 1000000;
    int pointerX = 0;
    int pointerY = 0;
    std::int64_t nowMicros() const override { return now; }
    void pointerPosition(int& x, int& y) const override
    {
        x = pointerX;
        y = pointerY;
    }
};

// ---------------------------------------------------------------------------
// Reading the file

struct ParseCase {
    // The three lists are compared as vectors, so the order of the codes counts, and empty braces
    // require that nothing was bound in that table.
    const char* what;
    const char* lines;
    const char* command;  // whose lists are checked
    Buttons press;
    Buttons hold;
    Combos combo;
};

// GoogleTest finds this overload by its name and argument type and prints the row's title instead
// of the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.what; }

class ParseRules : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRules, FillTheThreeTables)
{
    const ParseCase& c = GetParam();
    std::istringstream keys(c.lines);
    // The constructor reads the whole stream, so the lookups below see the finished tables.
    KeyBindings bindings(keys);
    EXPECT_EQ(bindings.pressButtons(c.command), c.press) << c.what;
    EXPECT_EQ(bindings.holdButtons(c.command), c.hold) << c.what;
    EXPECT_EQ(bindings.comboButtons(c.command), c.combo) << c.what;
}

// Known names give fixed codes, other names their first byte, so "stop" gives 115. The first item
// that binds decides which lists a line opens; later items only join open lists. Thus
// "GAME_B,HOLD_GAME_X" gives press {13} and loses the hold. The item that would open a list
// already there is dropped: "UP=GAME_UP" followed by "UP=Up,Down" gives {0, 274}, without 273.
// Navigation and volume commands fill press and hold alike.
const ParseCase parseCases[] = {
    {"plain item: press only", "MENU_SELECT=GAME_B", "MENU_SELECT", {13}, {}, {}},
    {"navigation: press and hold", "UP=GAME_UP,Up", "UP", {0, 273}, {0, 273}, {}},
    {"navigation hold item: press and hold", "DOWN=HOLD_GAME_DOWN", "DOWN", {4}, {4}, {}},
    {"hold item: hold only", "PL_FF=HOLD_GAME_R", "PL_FF", {}, {11}, {}},
    {"hold mark carries on", "LOCK=HOLD_GAME_SELECT,GAME_START", "LOCK", {}, {9, 8}, {}},
    {"combination", "SHOW_MENU=GAME_L+GAME_R", "SHOW_MENU", {}, {}, {{10, 11}}},
    {"combination mark carries on", "SHOW_MENU=GAME_L+GAME_R,GAME_A+a", "SHOW_MENU", {}, {}, {{10, 11}, {12, 97}}},
    {"trailing comma adds nothing", "LIB_SELECT=GAME_B,GAME_X,", "LIB_SELECT", {13, 14}, {}, {}},
    {"a later hold finds no hold list", "LIB_SELECT=GAME_B,HOLD_GAME_X", "LIB_SELECT", {13}, {}, {}},
    {"other names: first byte", "LIB_STOP=a,A,stop,\xE9t\xE9", "LIB_STOP", {97, 65, 115, 0xE9}, {}, {}},
    {"every button name", "X=GAME_UP,GAME_LEFT,GAME_DOWN,GAME_RIGHT,GAME_START,GAME_SELECT,GAME_L,GAME_R,"
                          "GAME_A,GAME_B,GAME_X,GAME_Y,GAME_VOL_UP,GAME_VOL_DOWN,Escape,Space,Up,Down,Right,Left",
     "X", {0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 27, 32, 273, 274, 275, 276}, {}, {}},
    {"names match case and all", "X=game_b,Gamepad", "X", {103, 71}, {}, {}},
    {"blank before a name belongs to the item", "LIB_SELECT=GAME_X, GAME_B", "LIB_SELECT", {14, 32}, {}, {}},
    {"blanks and tabs around name and value", "  \tLIB_STOP \t= \t s  \t", "LIB_STOP", {115}, {}, {}},
    {"Windows line end: the carriage return goes", "LIB_STOP=GAME_B\r", "LIB_STOP", {13}, {}, {}},
    {"comment line", "#LIB_STOP=s\n\nLIB_PREV_DIR=x", "LIB_STOP", {}, {}, {}},
    {"a blank before # is no comment", " #LIB_STOP=s", "#LIB_STOP", {115}, {}, {}},
    {"line without =: name and value", "LIB_STOP", "LIB_STOP", {76}, {}, {}},
    {"later line adds its later items", "UP=GAME_UP\nUP=Up,Down", "UP", {0, 274}, {0, 274}, {}},
    {"later line opens another kind", "LIB_STOP=s\nLIB_STOP=HOLD_GAME_A,GAME_Y", "LIB_STOP", {115}, {12, 15}, {}},
    {"first = splits, later ones belong to the value", "VOL_UP==,-", "VOL_UP", {61, 45}, {61, 45}, {}},
    // An empty name would bind code 0, the GAME_UP button: it is skipped.
    {"empty hold name still sets the mark", "LOCK=HOLD_,GAME_START", "LOCK", {}, {8}, {}},
    {"first item that binds opens the lists", "LIB_SELECT=,GAME_B", "LIB_SELECT", {13}, {}, {}},
    {"empty item between commas", "LIB_SELECT=GAME_B,,GAME_X", "LIB_SELECT", {13, 14}, {}, {}},
    {"bare HOLD_", "LIB_SELECT=HOLD_", "LIB_SELECT", {}, {}, {}},
    {"combination without a side", "SHOW_MENU=GAME_L+,+GAME_R,GAME_L+GAME_R", "SHOW_MENU", {}, {}, {{10, 11}}},
    {"single button after a combination", "SHOW_MENU=GAME_L+GAME_R,GAME_A", "SHOW_MENU", {}, {}, {{10, 11}}},
    {"empty value binds nothing", "LIB_STOP=", "LIB_STOP", {}, {}, {}},
};

// Each row becomes a test of its own with a fresh KeyBindings, so a new rule needs only a new row.
INSTANTIATE_TEST_SUITE_P(KeysFile, ParseRules, ::testing::ValuesIn(parseCases));

TEST(KeysFile, SkippedEmptyNameNamesTheLine)
{
    ::testing::internal::CaptureStdout();
    // One line with an empty name and one good line: the message has to quote the first and must
    // not mention the second.
    std::istringstream keys("LOCK=HOLD_,GAME_START\nUP=GAME_UP\n");
    KeyBindings bindings(keys);
    // The capture works on the file descriptor, so text still held in the stream's buffer must be
    // pushed out before it is read.
    std::cout.flush();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LOCK=HOLD_,GAME_START"), std::string::npos) << out;
    EXPECT_EQ(out.find("UP=GAME_UP"), std::string::npos) << out;
}

TEST(KeysFile, MissingKeysFileEndsStartUp)
{
    // The new run directory holds no "keys", which is the name the default constructor opens.
    TempRunDir dir;
    try {
        KeyBindings bindings;
        // Reached only if the constructor returns. The handler takes runtime_error alone, so an
        // exception of another type fails the test too.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CONFIG: Unable to open key config file: keys");
    }
}

TEST(KeysFile, ReadsKeysFromTheCurrentDirectory)
{
    TempRunDir dir;
    // Besides the default path this checks that a last line without a line end still counts.
    writeFile("keys", "LIB_STOP=s\nUP=GAME_UP");  // last line without a newline
    KeyBindings bindings;
    EXPECT_EQ(bindings.pressButtons("LIB_STOP"), Buttons{115});
    EXPECT_EQ(bindings.holdButtons("UP"), Buttons{0});
}

// ---------------------------------------------------------------------------
// Input mapping over an injected clock

const char* const mappingKeys =
    "UP=GAME_UP,Up\n"
    "DOWN=GAME_DOWN\n"
    "MENU_SELECT=GAME_B\n"
    "MENU_SELECT=HOLD_GAME_A\n"
    "LIB_SELECT=GAME_B\n"
    "LIB_STOP=s\n"
    "PL_NEXT=GAME_R\n"
    "PL_FF=HOLD_GAME_R\n"
    "LOCK=HOLD_GAME_SELECT\n"
    "SHOW_MENU=GAME_L+GAME_R\n"
    "BOOKMRK_DEL=d\n"
    "PLBROWSE_DEL=x\n"
    "NP_FLIP_ART=i\n"
    "PL_QUEUE_NEXT=e\n";

// The kinds of event the mapping is fed. A release has two forms because an open popup takes it
// through another method, which is also handed the popup's own command.
enum class Act { Down, Up, UpInPopup, TouchDown, TouchUp, Tick };

struct Step {
    // Counted from the start of the sequence, not from the step before, so inserting a step
    // doesn't shift the later ones.
    std::int64_t at;  // microseconds after the sequence start
    Act act;
    int a;            // button; x for touches and for the pointer at a tick
    int b;            // y for touches and ticks; the command passed in a popup
    CommandCode expected;
};

// The steps share one KeyBindings and one mode, so what an earlier step leaves held or already
// fired shapes the later results.
struct Sequence {
    const char* what;
    UiMode mode;
    std::vector<Step> steps;
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.what; }

class InputMapping : public ::testing::TestWithParam<Sequence> {};

TEST_P(InputMapping, GivesTheCommandsOfEachStep)
{
    const Sequence& sequence = GetParam();
    // Declared before the bindings, which are given its address, and therefore destroyed after
    // them.
    FakeInput input;
    std::istringstream keys(mappingKeys);
    KeyBindings bindings(keys, &input);
    const std::int64_t start = input.now;
    int index = 0;
    for (const Step& step : sequence.steps) {
        // The clock moves before the event is delivered, since the mapping asks for the time
        // during the call.
        input.now = start + step.at;
        CommandCode got = NO_COMMAND;
        // A tick may write the pointer here. The sequences check commands only; the point has its
        // own test below.
        int point[2] = {-1, -1};
        switch (step.act) {
        case Act::Down: got = bindings.buttonDown(step.a, sequence.mode); break;
        case Act::Up: got = bindings.buttonUp(step.a, sequence.mode); break;
        case Act::UpInPopup: got = bindings.buttonUpInPopup(step.a, sequence.mode, step.b); break;
        case Act::TouchDown: got = bindings.touchDown(sequence.mode, step.a, step.b); break;
        case Act::TouchUp: got = bindings.touchUp(sequence.mode, step.a, step.b); break;
        case Act::Tick:
            // A tick gets no coordinates as arguments, unlike the touch calls, so the pointer must
            // be in place before it runs.
            input.pointerX = step.a;
            input.pointerY = step.b;
            got = bindings.tick(NO_COMMAND, sequence.mode, point);
            break;
        }
        // Not fatal, so the remaining steps still run. One wrong state can therefore fail several
        // steps, and the lowest step number is the one to look at.
        EXPECT_EQ(got, step.expected) << sequence.what << ", step " << index;
        ++index;
    }
}

// The codes that the key file's button names stand for, as in the parse table: GAME_B is 13,
// GAME_UP is 0. Keyboard keys appear in the sequences as character literals.
constexpr int B = 13, A = 12, R = 11, L = 10, Select = 9, GameUp = 0;
// Roughly a fifteenth of a second, the spacing of most ticks in the sequences.
constexpr std::int64_t Frame = 66666;
// Taken from the class, so most sequences follow a change of the threshold. The row with fixed
// times of 900000 and 950000 counts on a threshold shorter than that.
constexpr std::int64_t Hold = KeyBindings::HoldThresholdMicros;

// A press fires on release, navigation on the way down. A hold needs more than the threshold: a
// tick at exactly Hold gives nothing, Hold + 1 fires. Navigation and PL_FF then repeat on each
// tick, LOCK fires once, and the release after a hold is silent. A horizontal drag moves its
// reference with each command: from 100, x = 140 gives nothing, 141 gives right, 182 right again,
// and back to 141 gives left. A vertical drag keeps its start, so y = 141 gives down on two ticks
// running.
const Sequence sequences[] = {
    {"press fires on release, in the mode's list first", BrowserMode,
     {{0, Act::Down, B, 0, 0}, {Frame, Act::Tick, 0, 0, 0}, {2 * Frame, Act::Up, B, 0, LIB_SELECT}}},
    {"the same button outside the library gives the global command", PlaylistMode,
     {{0, Act::Down, B, 0, 0}, {Frame, Act::Up, B, 0, MENU_SELECT}}},
    {"a press-only button held gives nothing, also on release", BrowserMode,
     {{0, Act::Down, B, 0, 0}, {900000, Act::Tick, 0, 0, 0}, {950000, Act::Up, B, 0, 0}}},
    {"navigation fires on the way down and repeats after the threshold", BrowserMode,
     {{0, Act::Down, GameUp, 0, UP},
      {Frame, Act::Tick, 0, 0, 0},
      {Hold, Act::Tick, 0, 0, 0},
      {Hold + 1, Act::Tick, 0, 0, UP},
      {Hold + 1 + Frame, Act::Tick, 0, 0, UP},
      {Hold + 1 + 2 * Frame, Act::Tick, 0, 0, UP},
      {Hold + 2 + 2 * Frame, Act::Up, GameUp, 0, 0}}},
    {"the same button again gives nothing", BrowserMode,
     {{0, Act::Down, GameUp, 0, UP}, {10, Act::Down, GameUp, 0, 0}, {20, Act::Up, GameUp, 0, 0}}},
    {"a hold fires once, even right after a repeating hold", PlaylistMode,
     {{0, Act::Down, GameUp, 0, UP},
      {Hold + 1, Act::Tick, 0, 0, UP},
      {Hold + 2, Act::Up, GameUp, 0, 0},
      {Hold + 3, Act::Down, Select, 0, 0},
      {2 * Hold + 4, Act::Tick, 0, 0, LOCK},
      {2 * Hold + 4 + Frame, Act::Tick, 0, 0, 0},
      {2 * Hold + 4 + 2 * Frame, Act::Up, Select, 0, 0}}},
    {"fast forward repeats every frame after the threshold; a tap is next", PlaylistMode,
     {{0, Act::Down, R, 0, 0},
      {Hold + 1, Act::Tick, 0, 0, PL_FF},
      {Hold + 1 + Frame, Act::Tick, 0, 0, PL_FF},
      {Hold + 1 + 2 * Frame, Act::Up, R, 0, 0},
      {3 * Hold, Act::Down, R, 0, 0},
      {3 * Hold + Frame, Act::Up, R, 0, PL_NEXT}}},
    {"fast forward repeats in the full-screen player too", FullPlayingMode,
     {{0, Act::Down, R, 0, 0}, {Hold + 1, Act::Tick, 0, 0, PL_FF}, {Hold + Frame, Act::Tick, 0, 0, PL_FF}}},
    {"full-screen player: its own list", FullPlayingMode,
     {{0, Act::Down, 'i', 0, 0}, {1, Act::Up, 'i', 0, NP_FLIP_ART},
      {2, Act::Down, 'e', 0, 0}, {3, Act::Up, 'e', 0, 0}}},
    {"bookmarks: its delete, not the stored playlists'", BookmarksMode,
     {{0, Act::Down, 'd', 0, 0}, {1, Act::Up, 'd', 0, BOOKMRK_DEL},
      {2, Act::Down, 'x', 0, 0}, {3, Act::Up, 'x', 0, 0}}},
    {"settings view: global and navigation only", PlayerSettingsMode,
     {{0, Act::Down, 's', 0, 0}, {1, Act::Up, 's', 0, 0},
      {2, Act::Down, B, 0, 0}, {3, Act::Up, B, 0, MENU_SELECT},
      {4, Act::Down, GameUp, 0, UP}, {5, Act::Up, GameUp, 0, 0}}},
    {"menu: the select button, and a button of its hold list", MenuMode,
     {{0, Act::Down, B, 0, 0}, {1, Act::Up, B, 0, MENU_SELECT},
      {2, Act::Down, A, 0, 0}, {3, Act::Up, A, 0, MENU_ITEM_SELECT},
      {4, Act::Down, A, 0, 0}, {5 + Hold, Act::Tick, 0, 0, MENU_ITEM_SELECT}, {6 + Hold, Act::Up, A, 0, 0}}},
    {"popup: only select on release, navigation on the way down", BrowserMode,
     {{0, Act::Down, B, 0, 0}, {1, Act::UpInPopup, B, 0, MENU_SELECT},
      {2, Act::Down, 's', 0, 0}, {3, Act::UpInPopup, 's', 7, 7},
      {4, Act::Down, GameUp, 0, UP}, {5, Act::UpInPopup, GameUp, 0, 0},
      {6, Act::Down, B, 0, 0}, {7 + Hold, Act::Tick, 0, 0, 0}, {8 + Hold, Act::UpInPopup, B, 0, 0}}},
    {"combination fires on its second button; releases give nothing", BrowserMode,
     {{0, Act::Down, L, 0, 0}, {1, Act::Down, R, 0, SHOW_MENU}, {2, Act::Up, R, 0, 0}, {3, Act::Up, L, 0, 0},
      {4, Act::Down, R, 0, 0}, {5, Act::Down, L, 0, SHOW_MENU}, {6, Act::Up, L, 0, 0}, {7, Act::Up, R, 0, 0},
      {8 + Hold, Act::Tick, 0, 0, 0}}},
    {"two buttons that form no combination give nothing", PlaylistMode,
     {{0, Act::Down, GameUp, 0, UP}, {1, Act::Down, B, 0, 0}, {2, Act::Up, B, 0, 0}, {3, Act::Up, GameUp, 0, 0}}},
    {"tap within 18 pixels", BrowserMode,
     {{0, Act::TouchDown, 100, 100, 0}, {Frame, Act::Tick, 118, 82, 0}, {2 * Frame, Act::TouchUp, 118, 82, TOUCH_TAP}}},
    {"no tap 19 pixels away", BrowserMode,
     {{0, Act::TouchDown, 100, 100, 0}, {Frame, Act::TouchUp, 119, 100, 0},
      {2 * Frame, Act::TouchDown, 100, 100, 0}, {3 * Frame, Act::TouchUp, 100, 81, 0}}},
    {"touch hold repeats while the finger stays; no tap after it", PlaylistMode,
     {{0, Act::TouchDown, 50, 50, 0},
      {Hold, Act::Tick, 60, 60, 0},
      {Hold + 1, Act::Tick, 60, 60, TOUCH_HOLD},
      {Hold + 1 + Frame, Act::Tick, 90, 90, TOUCH_HOLD},
      {Hold + 2 + Frame, Act::TouchUp, 50, 50, 0}}},
    {"horizontal drag: one command per 41-pixel step", BrowserMode,
     {{0, Act::TouchDown, 100, 100, 0},
      {Frame, Act::Tick, 140, 100, 0},
      {2 * Frame, Act::Tick, 141, 100, TOUCH_DRAG_RIGHT},
      {3 * Frame, Act::Tick, 141, 100, 0},
      {4 * Frame, Act::Tick, 182, 100, TOUCH_DRAG_RIGHT},
      {5 * Frame, Act::Tick, 141, 100, TOUCH_DRAG_LEFT},
      {Hold + 1, Act::Tick, 141, 100, 0},
      {Hold + 2, Act::TouchUp, 141, 100, 0}}},
    {"vertical drag repeats every frame beyond the band", BrowserMode,
     {{0, Act::TouchDown, 100, 100, 0},
      {Frame, Act::Tick, 100, 141, TOUCH_DRAG_DOWN},
      {2 * Frame, Act::Tick, 100, 141, TOUCH_DRAG_DOWN},
      {3 * Frame, Act::Tick, 100, 59, TOUCH_DRAG_UP},
      {4 * Frame, Act::Tick, 100, 100, 0},
      {5 * Frame, Act::TouchUp, 100, 100, 0}}},
    {"a button during a touch ends it without a tap", BrowserMode,
     {{0, Act::TouchDown, 10, 10, 0}, {1, Act::Down, B, 0, 0}, {2, Act::TouchUp, 10, 10, 0}, {3, Act::Up, B, 0, 0}}},
    {"a touch while a button is held is ignored", BrowserMode,
     {{0, Act::Down, B, 0, 0}, {1, Act::TouchDown, 10, 10, 0}, {2, Act::Up, B, 0, LIB_SELECT}}},
};

// The test body builds its own clock and bindings for each sequence, so nothing stays pressed from
// one row to the next.
INSTANTIATE_TEST_SUITE_P(Sequences, InputMapping, ::testing::ValuesIn(sequences));

TEST(InputMappingTick, PassesTheFrameCommandWhenNothingFires)
{
    FakeInput input;
    std::istringstream keys(mappingKeys);
    KeyBindings bindings(keys, &input);
    int point[2] = {5, 6};
    // With nothing held or touched the tick hands back what it was given, even -1, and leaves the
    // point alone.
    EXPECT_EQ(bindings.tick(-1, BrowserMode, point), -1);
    EXPECT_EQ(bindings.tick(DETACH_CLIENT, BrowserMode, point), DETACH_CLIENT);
    EXPECT_EQ(point[0], 5);

    // The pointer then moves 5 and 3 pixels within one frame, too little for a drag and too early
    // for a hold, so the given command still passes through.
    bindings.touchDown(BrowserMode, 20, 30);
    input.pointerX = 25;
    input.pointerY = 33;
    input.now += Frame;
    EXPECT_EQ(bindings.tick(TOUCH_TAP, BrowserMode, point), TOUCH_TAP);
    EXPECT_EQ(point[0], 25);  // a touch tick reads the pointer into main's point
    EXPECT_EQ(point[1], 33);
}

TEST(InputMappingTick, HoldTimeGrowsWhileARepeatingHoldRuns)
{
    FakeInput input;
    std::istringstream keys(mappingKeys);
    KeyBindings bindings(keys, &input);
    int point[2] = {0, 0};
    EXPECT_EQ(bindings.holdTime(), 0);
    bindings.buttonDown(R, PlaylistMode);
    // One microsecond past the threshold, the earliest moment at which a hold fires.
    input.now += Hold + 1;
    EXPECT_EQ(bindings.tick(0, PlaylistMode, point), PL_FF);
    EXPECT_EQ(bindings.holdTime(), Hold + 1);
    input.now += 3000000;
    EXPECT_EQ(bindings.tick(0, PlaylistMode, point), PL_FF);
    // The time runs from the button going down, not from the first repeat: Hold + 1 plus 3000000
    // makes Hold + 3000001.
    EXPECT_EQ(bindings.holdTime(), Hold + 3000001);
    bindings.buttonUp(R, PlaylistMode);
    EXPECT_EQ(bindings.holdTime(), 0);

    // A hold that does not repeat stops the timer.
    bindings.buttonDown(Select, PlaylistMode);
    // The button is still down when the time is read below; it is the single firing of LOCK that
    // brings it back to 0.
    input.now += Hold + 1;
    EXPECT_EQ(bindings.tick(0, PlaylistMode, point), LOCK);
    EXPECT_EQ(bindings.holdTime(), 0);
}

// ---------------------------------------------------------------------------
// The shipped "keys" file

struct ModeLists {
    UiMode mode;
    std::vector<std::string> press;  // the mode's press lookups
    std::vector<std::string> hold;   // the mode's hold lookups
};

// The volume commands belong here because they are bound like the arrows, for press and hold
// together. These lists are kept by hand: a new command is checked against the key file only once
// its name is added to one of them.
const std::vector<std::string> navigationNames = {"RIGHT", "LEFT", "UP", "DOWN", "VOL_UP", "VOL_DOWN"};
const std::vector<std::string> globalNames = {"SHOW_CONTROLS", "DETACH_CLIENT", "SHOW_MENU", "LOCK",     "TOGGLE_MODE",
                                              "TOGGLE_VIEW",   "MENU_SELECT",   "MENU_CANCEL", "MENU_HELP"};
const std::vector<std::string> libraryNames = {"LIB_SELECT", "LIB_PLAY_PAUSE", "LIB_PREV_DIR", "LIB_STOP",
                                               "LIB_ADD_TO_PL", "LIB_ADD_AS_PL", "LIB_QUEUE"};
const std::vector<std::string> playerNames = {"PL_PLAY_PAUSE", "PL_STOP", "PL_NEXT", "PL_FF",  "PL_PREV", "PL_REW",
                                              "PL_TOGGLE_RND_RPT", "PL_RND", "PL_RPT"};
// Kept apart from the player commands because the full-screen player does not look these up on a
// press.
const std::vector<std::string> playlistOnlyNames = {"PL_REMOVE_FROM_PL", "PL_MOVE_IN_PL", "PL_QUEUE_NEXT"};
const std::vector<std::string> plBrowserNames = {"PLBROWSE_SELECT", "PLBROWSE_PLAY_PAUSE", "PLBROWSE_STOP",
                                                 "PLBROWSE_APPEND", "PLBROWSE_DEL"};
const std::vector<std::string> bookmarkNames = {"BOOKMRK_SELECT", "BOOKMRK_PLAY_PAUSE", "BOOKMRK_STOP",
                                                "BOOKMRK_DEL"};

// Takes the first list by value, so the shared constants stay as they are. Names found in both
// lists are kept twice.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<ModeLists> modeLists()
{
    // The full-screen player swaps the playlist's own commands for NP_FLIP_ART on a press but uses
    // the playlist's full list for holds. The menu and the settings have empty lists, since they
    // answer only global and navigation commands.
    std::vector<std::string> playlist = joined(playerNames, playlistOnlyNames);
    return {
        {BrowserMode, libraryNames, libraryNames},
        {PlaylistMode, playlist, playlist},
        {FullPlayingMode, joined(playerNames, {"NP_FLIP_ART"}), playlist},
        {PLBrowserMode, plBrowserNames, plBrowserNames},
        {BookmarksMode, bookmarkNames, bookmarkNames},
        {MenuMode, {}, {}},
        {PlayerSettingsMode, {}, {}},
    };
}

// The range covers the codes of the GAME_ names, from GAME_UP at 0 to GAME_VOL_DOWN at 17.
bool isDeviceButton(int code) { return code >= 0 && code <= 17; }

// Codes that a PC keyboard under SDL reports (0 for keys SDL does not know).
bool isPcKey(int code)
{
    // Wide on purpose, for it serves to prove a command absent from the keyboard. The ranges
    // overlap with the device: 0, 8, 9, 12 and 13 are buttons as well as SDL codes, so LOCK on
    // GAME_SELECT (9) alone would count as reachable with Tab.
    return code == SDLK_UNKNOWN || code == SDLK_BACKSPACE || code == SDLK_TAB || code == SDLK_CLEAR
        || code == SDLK_RETURN || code == SDLK_PAUSE || code == SDLK_ESCAPE || (code >= SDLK_SPACE && code <= SDLK_DELETE)
        || (code >= SDLK_WORLD_0 && code <= SDLK_WORLD_95) || code >= SDLK_KP0;
}

// Keys a user can be expected to press on a desktop keyboard.
bool isCommonPcKey(int code)
{
    // Narrower than the check above, for it serves to prove a command present: keypad, function
    // keys and Delete don't count. Code 13 is both GAME_B and Return, so that one binding meets
    // the device and the keyboard check together.
    return code == SDLK_BACKSPACE || code == SDLK_TAB || code == SDLK_RETURN || code == SDLK_ESCAPE
        || (code >= SDLK_SPACE && code <= SDLK_z) || (code >= SDLK_UP && code <= SDLK_LEFT);
}

// Loads the key file from the source tree anew for each test, whatever the current directory is.
class ShippedKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream file(TARVU_SOURCE_DIR "/assets/keys");
        // A fatal failure here keeps the test body from running, so no test touches the empty
        // pointer. It stands before the capture starts, so none is left open.
        ASSERT_TRUE(file) << "assets/keys";
        ::testing::internal::CaptureStdout();
        bindings.reset(new KeyBindings(file));
        std::cout.flush();
        // The parser reports an item it skips, so silence means that every item in the file was
        // usable.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing skipped";
    }

    std::vector<std::string> allNames() const
    {
        // Player commands come up twice, through the playlist and the full-screen player, which
        // only repeats a check. The press lists suffice, since each name in a hold list is also in
        // some view's press list.
        std::vector<std::string> names = joined(navigationNames, globalNames);
        for (const auto& lists : modeLists())
            names = joined(names, lists.press);
        return names;
    }

    // Every code a command answers on the given kind of input.
    bool reachable(const std::string& name, bool (*onInput)(int)) const
    {
        for (int code : bindings->pressButtons(name))
            if (onInput(code))
                return true;
        for (int code : bindings->holdButtons(name))
            if (onInput(code))
                return true;
        // Both buttons have to be on the same kind of input; a device button together with a
        // keyboard key can't be pressed by anyone.
        for (const auto& combo : bindings->comboButtons(name))
            if (onInput(combo.first) && onInput(combo.second))
                return true;
        return false;
    }

    // Combination buttons are left out, because they are compared as pairs and not as single
    // codes.
    std::set<int> everyCode() const
    {
        std::set<int> codes;
        for (const auto& name : allNames()) {
            for (int code : bindings->pressButtons(name))
                codes.insert(code);
            for (int code : bindings->holdButtons(name))
                codes.insert(code);
        }
        return codes;
    }

    using ButtonsOf = const Buttons& (KeyBindings::*)(const std::string&) const;

    // How many of the commands bind the code in the table that `buttonsOf` reads.
    int countBound(ButtonsOf buttonsOf, const std::vector<std::string>& names, int code) const
    {
        // Counts bindings, not commands: a command that lists the same code twice adds two and so
        // fails a limit of one.
        int count = 0;
        for (const auto& name : names)
            for (int bound : (bindings.get()->*buttonsOf)(name))
                count += bound == code;
        return count;
    }
    int countPressed(const std::vector<std::string>& names, int code) const
    {
        return countBound(&KeyBindings::pressButtons, names, code);
    }
    int countHeld(const std::vector<std::string>& names, int code) const
    {
        return countBound(&KeyBindings::holdButtons, names, code);
    }

    int countCombo(const std::vector<std::string>& names, std::pair<int, int> pair) const
    {
        // Either button may go down first, so {10, 11} and {11, 10} are the same gesture and both
        // orders count as a match.
        int count = 0;
        for (const auto& name : names)
            for (const auto& bound : bindings->comboButtons(name))
                count += (bound == pair) || (bound.first == pair.second && bound.second == pair.first);
        return count;
    }

    // A pointer, because the bindings can be built only after SetUp has opened the file.
    std::unique_ptr<KeyBindings> bindings;
};

TEST_F(ShippedKeys, EveryCommandOnTheDeviceAndOnAPcKeyboard)
{
    // LOCK is the exception: it must be on the device but on no keyboard key, by the wide check.
    // The other commands need a key by the narrow one.
    for (const auto& name : allNames()) {
        EXPECT_TRUE(reachable(name, isDeviceButton)) << name << " has no device button";
        if (name == "LOCK")
            EXPECT_FALSE(reachable(name, isPcKey)) << "LOCK must not be on a PC key";
        else
            EXPECT_TRUE(reachable(name, isCommonPcKey)) << name << " has no PC key";
    }
}

TEST_F(ShippedKeys, NoGestureGivesTwoCommandsInOneMode)
{
    // The pairs are gathered from all commands first, so that each can be counted within the
    // global list and within each view's list.
    std::set<std::pair<int, int>> pairs;
    for (const auto& name : allNames())
        for (const auto& combo : bindings->comboButtons(name))
            pairs.insert(combo);

    for (const auto& lists : modeLists()) {
        for (int code : everyCode()) {
            // Global and own may both be 1 for a code: the view's list is searched first, as with
            // GAME_B, which gives LIB_SELECT in the library and MENU_SELECT elsewhere. Two within
            // the same list would leave one of them out of reach.
            int nav = countPressed(navigationNames, code);
            int global = countPressed(globalNames, code);
            int own = countPressed(lists.press, code);
            // Navigation fires on the way down, a press on release: never both.
            EXPECT_LE(nav, 1) << "mode " << lists.mode << " code " << code;
            EXPECT_LE(global, 1) << "mode " << lists.mode << " code " << code;
            EXPECT_LE(own, 1) << "mode " << lists.mode << " code " << code;
            EXPECT_FALSE(nav > 0 && global + own > 0) << "mode " << lists.mode << " code " << code;

            int navHeld = countHeld(navigationNames, code);
            int globalHeld = countHeld(globalNames, code);
            int ownHeld = countHeld(lists.hold, code);
            EXPECT_LE(globalHeld, 1) << "hold, mode " << lists.mode << " code " << code;
            EXPECT_LE(ownHeld, 1) << "hold, mode " << lists.mode << " code " << code;
            // A navigation hold repeats on each tick, so a code that also had a held command would
            // ask for both at the same moment.
            EXPECT_FALSE(navHeld > 0 && globalHeld + ownHeld > 0) << "hold, mode " << lists.mode << " code " << code;
        }
        for (const auto& pair : pairs) {
            // As with single codes, a pair may be in the global list and in the view's list, but
            // only once in each.
            EXPECT_LE(countCombo(globalNames, pair), 1) << "combination, mode " << lists.mode;
            EXPECT_LE(countCombo(lists.press, pair), 1) << "combination, mode " << lists.mode;
            // The first button of a combination must not fire on its own way down.
            EXPECT_EQ(countPressed(navigationNames, pair.first) + countPressed(navigationNames, pair.second), 0)
                << "combination on a navigation button";
        }
    }
}

} // namespace
