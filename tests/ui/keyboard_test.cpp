/*
 * Drives a Keyboard straight through its public fields and processCommand, then checks the typed
 * text, the cursor, the returned command and the pixels on the screen. The fixture builds one
 * keyboard on a fresh configuration for each test. The tap helpers turn a label or a point into a
 * TOUCH_TAP, and the cursor tests send movement and select commands instead. Taps find keys
 * through labels and keyRects, two lists that share one index, and the labels change with
 * shiftState, so the order of taps in a script matters. Picture files have to be written before
 * the first draw that needs them.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "support/UiTestFixture.h"
#include "core/CommandCode.h"
#include "ui/Keyboard.h"

using namespace uitest;

namespace {

// One colour for each key picture, so a single pixel tells which picture was drawn and whether it
// was the cursor version.
const Rgb kKey{100, 100, 100};
const Rgb kCurKey{200, 0, 0};
const Rgb kMediumKey{0, 100, 0};
const Rgb kCurMediumKey{0, 200, 0};
const Rgb kLargeKey{0, 0, 100};
const Rgb kCurLargeKey{0, 0, 200};
const Rgb kEntry{100, 100, 0};

class KeyboardTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        config->setItem("sk_font_main", kFontPath);
        config->setItem("sk_main_itemColor", "255,255,255");
        config->setItem("sk_keyboard", "mine");
        // Built last, so the skin items above are already in the configuration when the
        // constructor runs.
        keyboard.reset(new Keyboard(screen, config.get()));
    }

    // The three widths, 28, 42 and 62, let the draw tests tell the key sizes apart: a pixel 40 to
    // the right of a key's left edge can't come from a 28-pixel picture.
    void writeKeyPictures(const std::string& dir)
    {
        writePicture(dir + "/key.png", 28, 28, kKey);
        writePicture(dir + "/curkey.png", 28, 28, kCurKey);
        writePicture(dir + "/mediumKey.png", 42, 28, kMediumKey);
        writePicture(dir + "/curmediumKey.png", 42, 28, kCurMediumKey);
        writePicture(dir + "/largeKey.png", 62, 28, kLargeKey);
        writePicture(dir + "/curlargeKey.png", 62, 28, kCurLargeKey);
        writePicture(dir + "/keyboard_entry.png", 260, 16, kEntry);
    }

    // Taps the middle of the key that shows this label.
    int tap(const std::string& label)
    {
        // Searches the labels as they are now, so "A" is found only while Shift or CAPS is on, and
        // "a" only while both are off.
        for (size_t i = 0; i < keyboard->labels.size(); ++i) {
            if (keyboard->labels[i] == label) {
                const SDL_Rect& key = keyboard->keyRects[i];
                // The middle keeps clear of the strict edges. The "1" key at (2, 75), 28 by 28, is
                // tapped at (16, 89).
                int xy[2] = {key.x + key.w / 2, key.y + key.h / 2};
                return keyboard->processCommand(TOUCH_TAP, xy);
            }
        }
        // A non-fatal failure, so the script goes on. The -1 also fails a caller that compares the
        // result.
        ADD_FAILURE() << "no key " << label;
        return -1;
    }

    int tapAt(int x, int y)
    {
        int xy[2] = {x, y};
        return keyboard->processCommand(TOUCH_TAP, xy);
    }

    // keyIndex flattens row and column into the index shared by labels and keyRects. Rows differ
    // in length, so a plain multiplication would not do.
    std::string labelUnderCursor()
    {
        return keyboard->labels[Keyboard::keyIndex(keyboard->cursorRow, keyboard->cursorColumn)];
    }

    std::unique_ptr<Keyboard> keyboard;
};

}  // namespace

// The 47 keys are rows of 2, 10, 10, 9, 9 and 7. The rectangles checked lie in the two bottom
// rows, where wider keys shift their neighbours.
TEST_F(KeyboardTest, StartsOnTheCKeyWithTheWholeLayout)
{
    EXPECT_EQ(4, keyboard->cursorRow);
    EXPECT_EQ(3, keyboard->cursorColumn);
    EXPECT_EQ("c", labelUnderCursor());
    EXPECT_EQ(47u, keyboard->labels.size());
    EXPECT_EQ(47u, keyboard->keyRects.size());
    EXPECT_EQ(274, keyboard->keyRects[Keyboard::keyIndex(4, 8)].x);
    EXPECT_EQ(125, keyboard->keyRects[Keyboard::keyIndex(5, 3)].x);
    EXPECT_EQ(62, keyboard->keyRects[Keyboard::keyIndex(5, 3)].w);
    EXPECT_EQ(255, keyboard->keyRects[Keyboard::keyIndex(5, 6)].x);
}

// Left and right wrap within a row, up and down wrap between the first and last rows. As rows
// differ in length, a vertical move may change the column too: from "p" in column 9, DOWN lands on
// column 8, the last one of row 3.
TEST_F(KeyboardTest, NavigationTable)
{
    struct Case {
        int row, column, command, wantRow, wantColumn;
    } cases[] = {
        {0, 1, DOWN, 1, 9},   // Cancel to "0"
        {0, 0, DOWN, 1, 0},   // Clear to "1"
        {1, 9, UP, 0, 1},     // "0" to Cancel
        {1, 4, UP, 0, 1},
        {1, 0, UP, 0, 0},     // "1" to Clear
        {0, 1, UP, 5, 6},     // Cancel to Back
        {0, 0, UP, 5, 0},     // Clear to "/"
        {5, 6, DOWN, 0, 1},   // Back to Cancel
        {5, 0, DOWN, 0, 0},   // "/" to Clear
        {2, 9, DOWN, 3, 8},   // "p" to "l"
        {4, 7, DOWN, 5, 6},   // "m" to Back
        {4, 3, DOWN, 5, 3},
        {3, 8, UP, 2, 8},
        {4, 8, RIGHT, 4, 0},  // Enter to Shift
        {0, 0, LEFT, 0, 1},   // Clear to Cancel
        {5, 6, RIGHT, 5, 0},
        {5, 0, LEFT, 5, 6},
        {2, 3, RIGHT, 2, 4},
        {2, 3, LEFT, 2, 2},
    };
    for (const Case& c : cases) {
        // The cursor is placed by hand, so no case depends on the one before it.
        keyboard->cursorRow = c.row;
        keyboard->cursorColumn = c.column;
        // A move is used up by the keyboard, hence 0, and needs no coordinates, hence the null
        // pointer.
        EXPECT_EQ(0, keyboard->processCommand(c.command, nullptr));
        EXPECT_EQ(c.wantRow, keyboard->cursorRow) << "from " << c.row << "," << c.column << " by " << c.command;
        EXPECT_EQ(c.wantColumn, keyboard->cursorColumn) << "from " << c.row << "," << c.column << " by " << c.command;
    }
}

// One running script: each expected text builds on the steps before it, so adding or dropping a
// tap changes the later strings. shiftState goes 0, 1 for one key, 2 for CAPS, and back to 0.
TEST_F(KeyboardTest, TypingScriptWithShiftCapsAndBack)
{
    keyboard->setup(FILTER_TEXT_DONE, "");
    EXPECT_EQ(0, tap("h"));
    EXPECT_EQ(0, tap("i"));
    EXPECT_EQ(0, tap(" "));
    EXPECT_EQ("hi ", keyboard->getText());

    EXPECT_EQ(0, tap("Shift"));  // Shift lasts for one key
    EXPECT_EQ(1, keyboard->shiftState);
    EXPECT_EQ(0, tap("A"));
    EXPECT_EQ(0, keyboard->shiftState);
    EXPECT_EQ(0, tap("a"));
    EXPECT_EQ("hi Aa", keyboard->getText());

    tap("Shift");
    // This tap works because the key still reads "Shift" in state 1. Only state 2 changes its
    // label to "CAPS", so from then on it has to be tapped under that name.
    tap("Shift");  // CAPS stays
    EXPECT_EQ("CAPS", keyboard->labels[Keyboard::keyIndex(4, 0)]);
    tap("A");
    tap("\"");
    EXPECT_EQ(2, keyboard->shiftState);
    EXPECT_EQ("hi AaA\"", keyboard->getText());
    tap("CAPS");
    EXPECT_EQ(0, keyboard->shiftState);
    EXPECT_EQ("Shift", keyboard->labels[Keyboard::keyIndex(4, 0)]);

    // The key under the cursor, pressed with any of the select commands.
    for (int select : {int(LIB_SELECT), int(MENU_SELECT), int(PLBROWSE_SELECT), int(BOOKMRK_SELECT),
                       int(LIB_PLAY_PAUSE)})
        EXPECT_EQ(0, keyboard->processCommand(select, nullptr));
    // Five select commands gave five "c": the cursor has stayed on its starting key, since taps
    // press a key without moving to it.
    EXPECT_EQ("hi AaA\"ccccc", keyboard->getText());
    EXPECT_EQ("c", keyboard->lastKey);

    // The Back key and the two commands after it each delete one character, leaving two of the
    // five "c".
    tap("Back");
    EXPECT_EQ(0, keyboard->processCommand(PL_MOVE_IN_PL, nullptr));
    EXPECT_EQ(0, keyboard->processCommand(LIB_ADD_AS_PL, nullptr));
    EXPECT_EQ("hi AaA\"cc", keyboard->getText());
    tap("Clear");
    EXPECT_EQ("", keyboard->getText());
    tap("Back");  // nothing to delete
    EXPECT_EQ("", keyboard->getText());
    EXPECT_EQ(4, keyboard->cursorRow);  // pressing keys never moves the cursor
    EXPECT_EQ(3, keyboard->cursorColumn);
}

TEST_F(KeyboardTest, ShiftedDigitRow)
{
    const std::string digits = "1234567890";
    for (char digit : digits) {
        tap("Shift");
        // The position of the digit picks the symbol: "3" is at index 2, which gives "#". Shift
        // has to be tapped again each round because it ends after one key.
        tap(std::string(1, "!@#$%^&*()"[digits.find(digit)]));
    }
    EXPECT_EQ("!@#$%^&*()", keyboard->getText());
}

// Back steps over UTF-8 continuation bytes to the lead byte, but only when the bytes form a whole
// character. For C3 A9 both bytes go; for x A9 A9 there is no lead byte, so just the last byte
// goes.
TEST_F(KeyboardTest, BackDeletesWholeCharacters)
{
    struct Case {
        const char* start;
        const char* want;
    } cases[] = {
        {"Caf\xC3\xA9", "Caf"},                 // two-byte character
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5"},  // three-byte characters
        {"a\xF0\x9F\x8E\xB5", "a"},             // four-byte character
        {"Caf\xE9", "Caf"},                     // a stray Latin-1 byte goes alone
        {"x\xA9\xA9", "x\xA9"},                 // continuation bytes without a lead
        {"\xC3", ""},
    };
    for (int command : {int(PL_MOVE_IN_PL), int(LIB_ADD_AS_PL), -2 /* the Back key */}) {
        for (const Case& c : cases) {
            // Sets the text afresh, so each deletion starts from its own string. The -2 only marks
            // the round that taps the Back key.
            keyboard->setup(SETTING_TEXT_DONE, c.start);
            if (command == -2)
                tap("Back");
            else
                keyboard->processCommand(command, nullptr);
            EXPECT_EQ(c.want, keyboard->getText()) << "from " << c.start << " by " << command;
        }
    }
}

TEST_F(KeyboardTest, ConfirmAndCancelResults)
{
    // The first argument of setup is the code handed back on confirmation. The owner learns from
    // it which text was finished.
    keyboard->setup(PLBROWSE_NAME_DONE, "mix");
    EXPECT_EQ(PLBROWSE_NAME_DONE, tap("Enter"));
    EXPECT_EQ(PLBROWSE_NAME_DONE, keyboard->processCommand(SHOW_MENU, nullptr));
    EXPECT_EQ("mix", keyboard->getText());
    // Cancelling reports KEYBOARD_HIDDEN and leaves the text alone, as the check after the loops
    // shows.
    EXPECT_EQ(KEYBOARD_HIDDEN, tap("Cancel"));
    for (int cancel : {int(MENU_CANCEL), int(LIB_STOP), int(LIB_PREV_DIR)})
        EXPECT_EQ(KEYBOARD_HIDDEN, keyboard->processCommand(cancel, nullptr));
    // Commands the keyboard has no use for come back unchanged, so the caller can still act on
    // them.
    for (int passed : {int(LIB_ADD_TO_PL), int(VOL_UP), int(TOGGLE_MODE), 0, -1})
        EXPECT_EQ(passed, keyboard->processCommand(passed, nullptr));
    EXPECT_EQ("mix", keyboard->getText());

    keyboard->setup(BOOKMARK_NAME_DONE, "other");  // priming keeps the cursor
    EXPECT_EQ(4, keyboard->cursorRow);
    EXPECT_EQ(BOOKMARK_NAME_DONE, tap("Enter"));
}

// A tap counts only strictly inside a key. "1" spans x 2 to 30, so 2 misses and 16 hits. A miss
// still returns 0 and types nothing.
TEST_F(KeyboardTest, TapsAreStrictAndMissGaps)
{
    EXPECT_EQ(0, tapAt(31, 89));   // between "1" (2..30) and "2" (34..62)
    EXPECT_EQ(0, tapAt(2, 89));    // the outer edge of "1"
    EXPECT_EQ(0, tapAt(16, 75));   // its top edge
    EXPECT_EQ(0, tapAt(160, 5));   // above every key
    EXPECT_EQ(0, tapAt(20, 207));  // between Shift (177..205) and "/" (211..)
    EXPECT_EQ("", keyboard->getText());
    EXPECT_EQ(0, tapAt(16, 89));
    EXPECT_EQ("1", keyboard->getText());

    for (int y = 178; y <= 204; ++y) {  // the lower part of Shift hits Shift only
        // Without this reset the taps would run through Shift, CAPS and off, and the state would
        // not be 1 each time. buildLayout then brings the labels back in line with the state set
        // by hand.
        keyboard->shiftState = 0;
        keyboard->buildLayout();
        EXPECT_EQ(0, tapAt(20, y));
        EXPECT_EQ(1, keyboard->shiftState) << "y " << y;
    }
    keyboard->setup(FILTER_TEXT_DONE, "");
    EXPECT_EQ(FILTER_TEXT_DONE, tapAt(300, 204));  // Enter
    EXPECT_EQ(0, tapAt(20, 211));  // the row below starts at 211: its edge
    EXPECT_EQ("", keyboard->getText());
}

// The first draw works even when not forced. After that only a forced draw does, and its result
// says whether another one is wanted.
TEST_F(KeyboardTest, DrawProtocolAndTheEchoCount)
{
    writeKeyPictures("keyboards/default");  // "mine" lacks them: the fallback serves
    EXPECT_TRUE(keyboard->draw(false));     // never drawn yet
    EXPECT_TRUE(keyboard->initialised);
    EXPECT_FALSE(keyboard->draw(false));    // not forced, already drawn
    int echoes = 1;
    // The first draw counts as one. Nine forced draws then return true and the next returns false,
    // which gives 10.
    while (keyboard->draw(true))
        ++echoes;
    EXPECT_EQ(10, echoes);
    EXPECT_TRUE(keyboard->draw(true));      // the count starts again

    const SDL_Rect c = keyboard->keyRects[Keyboard::keyIndex(4, 3)];
    const SDL_Rect x = keyboard->keyRects[Keyboard::keyIndex(4, 2)];
    const SDL_Rect shift = keyboard->keyRects[Keyboard::keyIndex(4, 0)];
    const SDL_Rect space = keyboard->keyRects[Keyboard::keyIndex(5, 3)];
    const SDL_Rect cancel = keyboard->keyRects[Keyboard::keyIndex(0, 1)];
    // Probes near a key's corner stay away from the label in its middle.
    EXPECT_EQ(kCurKey, pixelAt(screen, c.x + 1, c.y + c.h - 2));
    EXPECT_EQ(kKey, pixelAt(screen, x.x + 1, x.y + x.h - 2));
    // Offset 40 lies inside the 42-pixel picture but outside a 28-pixel one. For the space key,
    // offset 60 does the same against 42.
    EXPECT_EQ(kMediumKey, pixelAt(screen, shift.x + 40, shift.y + 26));
    EXPECT_EQ(kLargeKey, pixelAt(screen, space.x + 60, space.y + 26));
    EXPECT_EQ(kMediumKey, pixelAt(screen, cancel.x + 40, cancel.y + 26));
    EXPECT_EQ(kBlack, pixelAt(screen, x.x - 2, x.y + 5));  // no background of its own
    EXPECT_EQ(kEntry, pixelAt(screen, 30, 51));
    EXPECT_EQ(kKey, pixelAt(screen, 1, 1));                // the echo box
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(c.x, c.y, c.w, c.h), kCurKey)) << "the label";

    keyboard->cursorRow = 5;
    keyboard->cursorColumn = 3;
    keyboard->setup(FILTER_TEXT_DONE, "typed");
    // Wipes the earlier frame, so the cursor colour now found on the space key comes from the next
    // draw.
    clearScreen();
    keyboard->draw(true);
    EXPECT_EQ(kCurLargeKey, pixelAt(screen, space.x + 60, space.y + 26));
    EXPECT_EQ(kKey, pixelAt(screen, c.x + 1, c.y + c.h - 2));
    EXPECT_TRUE(anyPixelOtherThan(screen, rect(30, 50, 40, 16), kEntry)) << "the entry text";
}

TEST_F(KeyboardTest, OwnPicturesWinAndAMissingFontDrawsNoText)
{
    writeKeyPictures("keyboards/mine");
    // A black picture in the fallback directory: if it were chosen over the skin's own, the "1"
    // key would not show kKey below.
    writePicture("keyboards/default/key.png", 28, 28, kBlack);
    config->setItem("sk_font_main", "fonts/none.ttf");  // absent: no labels, no crash
    // A second keyboard, because the fixture's own was built before the font item changed.
    Keyboard plain(screen, config.get());
    testing::internal::CaptureStdout();
    plain.setup(FILTER_TEXT_DONE, "text");
    plain.processCommand(TOUCH_TAP, nullptr);
    plain.draw(true);
    plain.draw(true);
    const std::string printed = testing::internal::GetCapturedStdout();
    const size_t report = printed.find("Unable to open font fonts/none.ttf");
    EXPECT_NE(std::string::npos, report) << printed;
    // First and last match at the same place means one report, although two draws follow. The
    // check before it rules out that both searches found nothing.
    EXPECT_EQ(report, printed.rfind("Unable to open font")) << "reported once: " << printed;
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(2, 75, 28, 28), kKey)) << "own key picture, no label";
    EXPECT_FALSE(anyPixelOtherThan(screen, rect(30, 50, 100, 16), kEntry)) << "no entry text";
}

// Texts typed or proposed from a song's tags are UTF-8: the entry shows
// each character once, as wide as SDL_ttf measures the UTF-8 text.
TEST_F(KeyboardTest, TheEntryTextIsDrawnAsUtf8)
{
    writeKeyPictures("keyboards/mine");
    const std::string text = "\xC3\x85se \xC3\xB1\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC";  // "Ase ne EE", accented
    TTF_Font* font = TTF_OpenFont(kFontPath, 10);
    ASSERT_NE(nullptr, font);
    int utf8Width = 0;
    int latin1Width = 0;
    int height = 0;
    TTF_SizeUTF8(font, text.c_str(), &utf8Width, &height);
    // TTF_SizeText reads the bytes as Latin-1, so the 16 bytes count as 16 characters instead of
    // 9.
    TTF_SizeText(font, text.c_str(), &latin1Width, &height);
    TTF_CloseFont(font);
    // The gap has to exceed the tolerance used below, or a Latin-1 drawing could pass too.
    ASSERT_GT(latin1Width, utf8Width + 4) << "the text tells the two apart";

    keyboard->setup(FILTER_TEXT_DONE, text);
    keyboard->draw(true);
    const int boxX = (screen->w - 260) / 2;
    int extent = 0;
    // Scans the entry box column by column and keeps the rightmost one with ink. With the box at
    // 30, ink last seen at x 79 gives an extent of 50.
    for (int x = boxX; x < boxX + 260; ++x)
        if (anyPixelOtherThan(screen, rect(x, 50, 1, 16), kEntry))
            extent = x - boxX + 1;
    EXPECT_LE(extent, utf8Width);
    // The measured width may end in a few blank columns after the last glyph, so the ink may fall
    // up to 3 short.
    EXPECT_GE(extent, utf8Width - 3);
}
