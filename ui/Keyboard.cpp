/*
 * Turns game-button and touch commands into edits of one line of text, and paints the keys, that
 * line and an echo of the last typed key. A single key index links rectangles and labels; the
 * cursor's row and column become such an index through keyIndex(). Rectangles and label strings
 * exist from construction on, the fonts are opened by the first buildLayout(), and the pictures
 * are loaded by the first draw() at the latest. A shift change rebuilds label strings and label
 * surfaces together, so the painted key and the typed character agree.
 */
#include "ui/Keyboard.h"

#include "core/CommandCode.h"
#include "core/Config.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"

namespace {

constexpr int kKeyHeight = 28;
constexpr int kEchoCount = 9;   // draws of the echo after a typed key
constexpr int kEntryWidth = 260;
constexpr int kEntryHeight = 16;
constexpr int kEntryY = 50;
constexpr int kSmallPointSize = 10;
constexpr int kLargePointSize = 16;

// Each offset is the one before plus the number of keys in that row: row 3 starts at 22 and its
// last column is 8, so row 4 starts at 31. The last row ends the table at 40 + 6 + 1 = 47, which
// is kKeyCount. Both tables, the labels and the rectangles have to change together.
const int kRowOffsets[Keyboard::kRowCount] = {0, 2, 12, 22, 31, 40};
const int kLastColumns[Keyboard::kRowCount] = {1, 9, 9, 8, 8, 6};

// Labels of rows 1 to 5, normal and shifted; CAPS uses the shifted rows with
// "CAPS" in the place of "Shift".
const char* const kNormalLabels[] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "q", "w", "e", "r", "t", "y", "u", "i", "o", "p",
    "a", "s", "d", "f", "g", "h", "j", "k", "l",
    "Shift", "z", "x", "c", "v", "b", "n", "m", "Enter",
    "/", ",", ".", " ", "-", "'", "Back",
};
// Needs the same 45 entries in the same order as the normal table, since layoutKeys() copies
// kKeyCount - 2 labels from either one. "Shift", "Enter" and "Back" keep their spelling here
// because pressKey() recognises them by label.
const char* const kShiftedLabels[] = {
    "!", "@", "#", "$", "%", "^", "&", "*", "(", ")",
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",
    "A", "S", "D", "F", "G", "H", "J", "K", "L",
    "Shift", "Z", "X", "C", "V", "B", "N", "M", "Enter",
    "?", "<", ">", " ", "_", "\"", "Back",
};

// Every key in key order: row 0 (Clear, Cancel), then rows 1 to 5.
std::vector<SDL_Rect> keyRectangles()
{
    // The order of the pushes is the key index, so it has to match kRowOffsets and the label
    // tables.
    std::vector<SDL_Rect> rects;
    rects.push_back(makeRect(110, 10, 42, kKeyHeight));
    rects.push_back(makeRect(156, 10, 42, kKeyHeight));
    const int rowYs[] = {75, 109, 143};
    const int rowXs[] = {2, 2, 18};
    const int rowKeys[] = {10, 10, 9};
    // Keys are 32 pixels apart, 28 for the key and 4 for the gap: the tenth key of row 1 starts at
    // 2 + 32 * 9 = 290 and ends at 318.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < rowKeys[row]; ++i)
            rects.push_back(makeRect(rowXs[row] + 32 * i, rowYs[row], 28, kKeyHeight));
    rects.push_back(makeRect(4, 177, 42, kKeyHeight));  // Shift
    for (int i = 0; i < 7; ++i)
        rects.push_back(makeRect(50 + 32 * i, 177, 28, kKeyHeight));
    rects.push_back(makeRect(274, 177, 42, kKeyHeight));  // Enter
    rects.push_back(makeRect(15, 211, 42, kKeyHeight));   // "/"
    rects.push_back(makeRect(61, 211, 28, kKeyHeight));
    rects.push_back(makeRect(93, 211, 28, kKeyHeight));
    rects.push_back(makeRect(125, 211, 62, kKeyHeight));  // the space bar
    rects.push_back(makeRect(191, 211, 28, kKeyHeight));
    rects.push_back(makeRect(223, 211, 28, kKeyHeight));
    rects.push_back(makeRect(255, 211, 42, kKeyHeight));  // Back
    return rects;
}

int rowOfKey(int index)
{
    // Searches from the last row up for the first offset not above the index: 30 is below 40 and
    // 31 but not below 22, so it is in row 3.
    int row = Keyboard::kRowCount - 1;
    while (row > 0 && index < kRowOffsets[row])
        --row;
    return row;
}

}  // namespace

// The cursor starts at row 4, column 3, which is index 31 + 3 = 34, the "c" key.
Keyboard::Keyboard(SDL_Surface* screen, Config* config)
    : initialised(false),
      returnCommand(0),
      config(config),
      screen(screen),
      dirty(true),
      shiftState(0),
      keyImage(nullptr),
      entryImage(nullptr),
      mediumKeyImage(nullptr),
      largeKeyImage(nullptr),
      curKeyImage(nullptr),
      curMediumKeyImage(nullptr),
      curLargeKeyImage(nullptr),
      smallFont(nullptr),
      largeFont(nullptr),
      keyColor{255, 255, 255, 0},
      echoCounter(0),
      cursorRow(4),
      cursorColumn(3),
      fontsOpened(false)
{
    // The key table is known without any picture or font, so keys can be
    // pressed before the first draw.
    layoutKeys();
}

Keyboard::~Keyboard()
{
    freeLabelSurfaces();
    // SDL_FreeSurface accepts null, so pictures that were never loaded need no test.
    for (SDL_Surface* picture : {keyImage, entryImage, mediumKeyImage, largeKeyImage, curKeyImage,
                                 curMediumKeyImage, curLargeKeyImage})
        SDL_FreeSurface(picture);
    if (smallFont != nullptr)
        TTF_CloseFont(smallFont);
    if (largeFont != nullptr)
        TTF_CloseFont(largeFont);
}

void Keyboard::setup(int command, const std::string& startText)
{
    returnCommand = command;
    text = startText;
}

int Keyboard::keyIndex(int row, int column) { return kRowOffsets[row] + column; }

int Keyboard::lastColumn(int row) { return kLastColumns[row]; }

bool Keyboard::inRect(int x, int y, const SDL_Rect& r)
{
    return r.x < x && x < r.x + r.w && r.y < y && y < r.y + r.h;
}

void Keyboard::layoutKeys()
{
    keyRects = keyRectangles();
    labels.assign({"Clear", "Cancel"});
    const char* const* rowLabels = shiftState == 0 ? kNormalLabels : kShiftedLabels;
    labels.insert(labels.end(), rowLabels, rowLabels + (kKeyCount - 2));
    // Has to follow the insert: only then does index 31 exist, holding "Shift" from the shifted
    // table.
    if (shiftState == 2)
        labels[keyIndex(4, 0)] = "CAPS";
}

void Keyboard::freeLabelSurfaces()
{
    for (std::vector<SDL_Surface*>& row : rowSurfaces) {
        for (SDL_Surface* label : row)
            SDL_FreeSurface(label);
        // Without the clear, renderLabels() would append behind freed pointers, which would then
        // be painted and freed again.
        row.clear();
    }
}

void Keyboard::renderLabels()
{
    if (!fontsOpened) {
        // A font that did not open is reported once and the keys go without labels.
        const std::string fontPath = config != nullptr ? config->getItem("sk_font_main") : std::string();
        smallFont = openFont(fontPath, kSmallPointSize);
        if (smallFont != nullptr)
            largeFont = openFont(fontPath, kLargePointSize);
        fontsOpened = true;
    }
    // One entry is pushed for each key, even a null one, so that a label's place in its row stays
    // equal to its column. release() passes ownership to rowSurfaces, which freeLabelSurfaces()
    // empties.
    for (int index = 0; index < kKeyCount; ++index)
        rowSurfaces[rowOfKey(index)].push_back(renderUtf8(smallFont, labels[index], keyColor).release());
}

// The order matters: the colour is read and the label strings are set before renderLabels() uses
// both.
void Keyboard::buildLayout()
{
    freeLabelSurfaces();
    if (config != nullptr)
        config->getItemAsColor("sk_main_itemColor", keyColor.r, keyColor.g, keyColor.b);
    layoutKeys();
    renderLabels();
}

void Keyboard::loadImages()
{
    const std::string chosen = config != nullptr ? config->getItem("sk_keyboard") : std::string();
    // Targets and file names pair up by index. The old picture is freed before each load, so a
    // further call replaces the set without a leak.
    SDL_Surface** const targets[] = {&entryImage, &keyImage, &curKeyImage, &mediumKeyImage,
                                     &curMediumKeyImage, &largeKeyImage, &curLargeKeyImage};
    const char* const names[] = {"keyboard_entry.png", "key.png", "curkey.png", "mediumKey.png",
                                 "curmediumKey.png", "largeKey.png", "curlargeKey.png"};
    for (size_t i = 0; i < 7; ++i) {
        SDL_FreeSurface(*targets[i]);
        *targets[i] = loadWithDefault("keyboards/", chosen, names[i]);
    }
    buildLayout();
    initialised = true;
}

void Keyboard::moveUp()
{
    // The column can stay as it is, because from row 2 down no row is longer than the one above
    // it.
    if (cursorRow >= 2) {
        --cursorRow;
    } else if (cursorRow == 1) {
        cursorRow = 0;
        cursorColumn = cursorColumn == 0 ? 0 : 1;
    } else {
        // Up from the top row wraps to the bottom one: Clear leads to "/" and Cancel to "Back".
        cursorRow = 5;
        cursorColumn = cursorColumn == 0 ? 0 : 6;
    }
}

void Keyboard::moveDown()
{
    if (cursorRow == 5) {
        cursorRow = 0;
        cursorColumn = cursorColumn == 0 ? 0 : 1;
        return;
    }
    // The column is cut where the next row is shorter. Without this, column 9 in row 3 would give
    // index 22 + 9 = 31, the Shift key of row 4, and column 7 in row 5 would give 47, past the end
    // of the tables. Cancel leads to the "0" key at the right end of row 1.
    if (cursorRow == 0 && cursorColumn != 0)
        cursorColumn = 9;
    else if (cursorRow == 2 && cursorColumn > 8)
        cursorColumn = 8;
    else if (cursorRow == 4 && cursorColumn > 6)
        cursorColumn = 6;
    ++cursorRow;
}

// Keys are told apart by label alone, and a label that none of the tests catches, the space bar's
// " " included, is typed into the text. Cancel leaves the edited text in place.
int Keyboard::pressKey(int index)
{
    const std::string label = labels[index];
    if (label == "Enter")
        return returnCommand;
    if (label == "Back") {
        eraseLastCharacter(text);
        return 0;
    }
    if (label == "Shift" || label == "CAPS") {
        // Repeated presses go from normal to Shift to CAPS and back to normal.
        shiftState = (shiftState + 1) % 3;
        buildLayout();
        return 0;
    }
    if (label == "Clear") {
        text.clear();
        return 0;
    }
    if (label == "Cancel")
        return KEYBOARD_HIDDEN;
    lastKey = label;
    text += label;
    if (shiftState == 1) {
        shiftState = 0;  // Shift lasts for one key; CAPS stays
        buildLayout();
    }
    return 0;
}

int Keyboard::processCommand(int command, int xy[2])
{
    if (command <= 0)
        return command;
    switch (command) {
    case UP:
        moveUp();
        return 0;
    case DOWN:
        moveDown();
        return 0;
    case RIGHT:
        // Left and right wrap within the row: right from "Back" in row 5 lands on "/".
        cursorColumn = cursorColumn >= lastColumn(cursorRow) ? 0 : cursorColumn + 1;
        return 0;
    case LEFT:
        cursorColumn = cursorColumn <= 0 ? lastColumn(cursorRow) : cursorColumn - 1;
        return 0;
    case BOOKMRK_SELECT:
    case PLBROWSE_SELECT:
    case MENU_SELECT:
    case LIB_SELECT:
    case LIB_PLAY_PAUSE:
        return pressKey(keyIndex(cursorRow, cursorColumn));
    case TOUCH_TAP:
        if (xy == nullptr)
            return 0;
        // A tap types without moving the cursor. The rectangles do not overlap, so at most one key
        // matches, and a tap in a gap is consumed without effect.
        for (int index = 0; index < kKeyCount; ++index)
            if (inRect(xy[0], xy[1], keyRects[index]))
                return pressKey(index);
        return 0;
    case MENU_CANCEL:
    case LIB_STOP:
    case LIB_PREV_DIR:
        return KEYBOARD_HIDDEN;
    case SHOW_MENU:
        return returnCommand;
    case PL_MOVE_IN_PL:
    case LIB_ADD_AS_PL:
        eraseLastCharacter(text);
        return 0;
    default:
        return command;
    }
}

SDL_Surface* Keyboard::pictureOf(int row, int column, bool underCursor) const
{
    // Follows the widths in keyRectangles(): 42 pixels for row 0 and the end keys of rows 4 and 5,
    // 62 for the space bar, 28 for the others. A width changed there needs the matching picture
    // here.
    const bool medium = row == 0 || ((row == 4 || row == 5) && (column == 0 || column == lastColumn(row)));
    if (medium)
        return underCursor ? curMediumKeyImage : mediumKeyImage;
    if (row == 5 && column == 3)
        return underCursor ? curLargeKeyImage : largeKeyImage;
    return underCursor ? curKeyImage : keyImage;
}

bool Keyboard::draw(bool force)
{
    if (!initialised)
        loadImages();
    if (!force && !dirty)
        return false;
    if (screen == nullptr)
        return false;

    bool echoed = false;
    // Starting at 0, ten draws show the echo and return true; the eleventh finds the counter at
    // 10, sets it back to 0 and returns false, which ends the run of forced draws.
    if (echoCounter > kEchoCount) {
        echoCounter = 0;
    } else {
        const SDL_Rect echoBox = makeRect(0, 0, 28, kKeyHeight);
        clipTo(screen, echoBox);
        blitAt(keyImage, screen, echoBox);
        SurfacePtr echo = renderUtf8(largeFont, lastKey, keyColor);
        blitAt(echo.get(), screen, echoBox);
        ++echoCounter;
        echoed = true;
    }

    // On a screen 320 pixels wide the entry line starts at (320 - 260) / 2 = 30.
    const SDL_Rect entryBox = makeRect((screen->w - kEntryWidth) / 2, kEntryY, kEntryWidth, kEntryHeight);
    clipTo(screen, entryBox);
    blitAt(entryImage, screen, entryBox);
    SurfacePtr entryText = renderUtf8(smallFont, text, keyColor);
    blitAt(entryText.get(), screen, entryBox);

    for (int row = 0; row < kRowCount; ++row) {
        const int labelDx = row == 0 ? 2 : 4;
        for (int column = 0; column <= lastColumn(row); ++column) {
            const SDL_Rect& key = keyRects[keyIndex(row, column)];
            clipTo(screen, key);
            blitAt(pictureOf(row, column, row == cursorRow && column == cursorColumn), screen, key);
            const std::vector<SDL_Surface*>& rowLabels = rowSurfaces[row];
            if (column < static_cast<int>(rowLabels.size()))
                blitAt(rowLabels[column], screen, key.x + labelDx, key.y + 2);
        }
    }
    dirty = false;
    return echoed;
}
