/*
 * Keeps a list's cursor and page, paints the visible rows and maps touches to rows. Commands and
 * touches change only cursor and top; the next draw paints from them and records the cursor row's
 * text and type. Drawing walks shared positions (textPos, rowRect, iconRect) down the screen and
 * sets them back to topY at the end, so a caller may shift them for a title just before a draw.
 * Touches depend on rowLookup, which must be built with the same skip and first row as the
 * drawing.
 */
#include "ui/Scroller.h"

#include <algorithm>

#include "core/CommandCode.h"
#include "core/Config.h"
#include "mpdclient/MpdClient.h"
#include "ui/SurfaceDraw.h"
#include "ui/TextRender.h"

namespace {

constexpr int kArrowSize = 25;
constexpr int kIconSize = 12;

// A missing rectangle counts as an empty area at the origin, so the geometry code needs no null
// checks.
SDL_Rect areaOf(const SDL_Rect* rect) { return rect != nullptr ? *rect : makeRect(0, 0, 0, 0); }

}  // namespace

Scroller::Scroller(MpdConnection* conn, SDL_Surface* screen, SDL_Surface* bg, TTF_Font* font,
                   SDL_Rect* rect, Config* config, int skip, int numRows)
    : conn(conn),
      screen(screen),
      font(font),
      rect(rect),
      config(config),
      top(0),
      cursor(0),
      lastIndex(0),
      selectedType(0),
      playerState(0),
      skip(skip),
      numRows(numRows),
      itemColor{255, 255, 255, 0},
      curItemColor{255, 255, 255, 0},
      bg(bg),
      curItemImage(nullptr),
      highlightImage(nullptr),
      pauseImage(nullptr),
      downImage(nullptr),
      upImage(nullptr),
      folderIcon(nullptr),
      fileIcon(nullptr),
      filterIcon(nullptr),
      redraw(true),
      imagesLoaded(false)
{
    const SDL_Rect area = areaOf(rect);
    textPos = makeRect(area.x, area.y, 0, 0);
    rowRect = area;
    iconRect = makeRect(area.x, area.y, kIconSize, kIconSize);
    upArrowRect = makeRect(area.x + area.w - kArrowSize, area.y, kArrowSize, kArrowSize);
    downArrowRect = makeRect(area.x + area.w - kArrowSize, area.y + area.h - kArrowSize,
                             kArrowSize, kArrowSize);
    topY = area.y;
}

// Frees just the four pictures that loadImages fills; SDL_FreeSurface accepts null, so an unloaded
// list can be destroyed too. The highlight picture and the icons belong to others.
Scroller::~Scroller()
{
    SDL_FreeSurface(curItemImage);
    SDL_FreeSurface(pauseImage);
    SDL_FreeSurface(downImage);
    SDL_FreeSurface(upImage);
}

void Scroller::appendRowTable(int firstRowY, int endY)
{
    appendRowTable(firstRowY, endY, skip);
}

// With firstRowY 40 and rowPixels 20, y 60 has offset 20 and gives 0, y 61 to 80 give 1 and y 81
// gives 2. The loop starts at 0 so that the index is the screen y itself, which holds only if
// rowLookup was empty before.
void Scroller::appendRowTable(int firstRowY, int endY, int rowPixels)
{
    // Keeps the division below from dividing by zero.
    rowPixels = std::max(1, rowPixels);
    for (int y = 0; y < endY; ++y) {
        const int offset = y - firstRowY;
        rowLookup.push_back(offset <= rowPixels ? 0 : 1 + (offset - rowPixels - 1) / rowPixels);
    }
}

// Rows are numbered from below the title area of the views (two row
// heights). Like every view, call it once the geometry is final: it appends.
void Scroller::makeRowLookup()
{
    const SDL_Rect area = areaOf(rect);
    appendRowTable(area.y + 2 * skip, area.y + area.h);
}

// With a height of 200, an offset of 40 and skip 16, ten rows fit and the page becomes at most 9,
// since a draw shows one row more than numRows. The page only shrinks here and never grows back.
void Scroller::fitPage(int firstRowOffset)
{
    const int rowsThatFit = (areaOf(rect).h - firstRowOffset) / std::max(1, skip);
    numRows = std::min(numRows, std::max(1, rowsThatFit - 1));
}

void Scroller::keepSelectionVisible()
{
    // The row at top + numRows still counts as visible because a draw shows numRows + 1 rows. With
    // numRows 10 and top 0, a cursor on 30 moves top to 25, about mid-page.
    if (cursor < top || cursor > top + numRows)
        top = std::max(0, cursor - numRows / 2);
}

int Scroller::processCommand(const int& command)
{
    switch (command) {
    case UP:
    case TOUCH_DRAG_UP:
        if (cursor > 0) {
            --cursor;
            // Scrolls as soon as the cursor reaches the top row, so one earlier item stays in view
            // above it: from top 5, moving 6 to 5 makes top 4.
            if (cursor <= top && top > 0)
                --top;
        } else {
            // Wraps to the end: lastIndex 20 with numRows 10 gives top 11. In an empty list the
            // cursor becomes -1, so code that reads the cursor's item must check the range.
            cursor = lastIndex;
            top = std::max(0, lastIndex - numRows + 1);
        }
        return 1;
    case DOWN:
    case TOUCH_DRAG_DOWN:
        ++cursor;
        if (cursor > lastIndex) {
            cursor = 0;
            // Scrolls one row before the page's extra last row is reached, so the next item stays
            // visible: with numRows 10 and top 0, moving to 10 makes top 1.
            top = 0;
        } else if (cursor >= top + numRows) {
            ++top;
        }
        return 1;
    case LEFT:
        // Less than a full page above the cursor goes to the very first item. Otherwise cursor and
        // top move together and the cursor keeps its place on the page, unless top stops at 0.
        if (cursor - numRows < 0) {
            cursor = 0;
            top = 0;
        } else {
            cursor -= numRows;
            top = std::max(0, top - numRows);
        }
        return 1;
    case RIGHT:
        // With lastIndex 25 and numRows 10, a cursor on 12 goes to 22; the next step has only 3
        // items left and goes to 25.
        if (lastIndex - cursor >= numRows) {
            cursor += numRows;
            top += numRows;
        } else {
            // The page then shows the last item alone at its top; an empty
            // list keeps top at 0.
            cursor = lastIndex;
            top = std::max(0, lastIndex);
        }
        return 1;
    default:
        return 0;
    }
}

Scroller::TouchTarget Scroller::touchTarget(int x, int y, int& row) const
{
    // The top and bottom edges themselves are outside. row is written only when the result is
    // TouchRow.
    if (rect == nullptr || y <= rect->y || y >= rect->y + rect->h)
        return TouchNothing;
    if (x < rect->w - kTouchStrip) {
        // The table may end above the rectangle's bottom, so y is checked before it is used as an
        // index.
        if (y >= static_cast<int>(rowLookup.size()))
            return TouchNothing;
        row = top + rowLookup[y];
        return TouchRow;
    }
    // The column exactly at the strip's left edge matches neither side and gives TouchNothing, as
    // does the strip's middle between the two paging zones.
    if (x > rect->w - kTouchStrip) {
        if (y < rect->y + kTouchStrip)
            return TouchPageUp;
        if (y > rect->y + rect->h - kTouchStrip)
            return TouchPageDown;
    }
    return TouchNothing;
}

int Scroller::translateListTouch(int command, const int touchPoint[2], int tapCommand, int& result)
{
    if ((command != TOUCH_TAP && command != TOUCH_HOLD) || touchPoint == nullptr)
        return command;
    int row = 0;
    switch (touchTarget(touchPoint[0], touchPoint[1], row)) {
    case TouchRow:
        cursor = row;
        // Refreshes the selected text and type at once; they would otherwise still describe the
        // cursor row of the last draw.
        if (!takeCursorRow()) {
            cursor = 0;
            return NO_COMMAND;
        }
        if (command == TOUCH_TAP)
            return tapCommand;
        result = SHOW_CONTEXT_POPUP;
        return NO_COMMAND;
    case TouchPageUp:
        return LEFT;
    case TouchPageDown:
        return RIGHT;
    default:
        return command;
    }
}

bool Scroller::takeCursorRow()
{
    if (cursor < 0 || cursor >= static_cast<int>(items.size()))
        return false;
    selectedText = items[cursor].first;
    selectedType = items[cursor].second;
    return true;
}

void Scroller::drawUnderTitle(SDL_Surface* title, int frameTime)
{
    restoreBackground();
    blitAt(title, screen, textPos);
    // draw puts the positions back to topY, so the shift lasts for this draw only. iconRect is not
    // moved because these rows are drawn without icons.
    const int titleHeight = 2 * skip;
    textPos.y = static_cast<Sint16>(textPos.y + titleHeight);
    rowRect.y = static_cast<Sint16>(rowRect.y + titleHeight);
    draw(frameTime, false, -1, -1);
}

SDL_Surface* Scroller::iconFor(int rowType) const
{
    switch (rowType) {
    case 0:
    case 2:
    case 3:
        return folderIcon;
    case 1:
        return fileIcon;
    case 4:
        return filterIcon;
    default:
        return nullptr;
    }
}

// Expects textPos, rowRect and iconRect to stand at the first row. The selected text and type
// change only if the cursor's row is among those painted.
void Scroller::draw(int /*frameTime*/, bool drawIcons, int highlightFrom, int highlightTo)
{
    if (!imagesLoaded)
        loadImages();
    const int itemCount = static_cast<int>(items.size());
    const SDL_Rect list = areaOf(rect);
    const Uint16 listWidth = list.w;
    int rowsDrawn = 0;
    if (itemCount > 0 && numRows >= 0) {
        for (int i = std::max(0, top); i < itemCount; ++i) {
            // Below the list lie the panes and the buttons, which do not draw
            // again for it: a row that would reach past the list is left out.
            if (rowRect.y + std::max(0, skip) > list.y + list.h)
                break;
            const std::pair<std::string, int>& item = items[i];
            // A highlightFrom of -1 with highlightTo -1 matches no row; 3 and 5 highlight rows 3,
            // 4 and 5. The cursor's look wins over the highlight.
            const bool isCursor = i == cursor;
            const bool highlighted =
                i == highlightFrom || (highlightTo != -1 && highlightFrom <= i && i <= highlightTo);
            // The width left from the text's start to the list's right edge: a list at x 10, 200
            // wide, with text at 26 leaves 184.
            const int shownWidth = rowRect.x + listWidth - textPos.x;
            SurfacePtr text =
                renderUtf8(font, cutToWidth(font, item.first, shownWidth), isCursor ? curItemColor : itemColor);
            // Taken from rect for each row, since rect may have changed after the constructor
            // filled rowRect.
            rowRect.w = listWidth;
            rowRect.h = static_cast<Uint16>(text ? text->h : std::max(0, skip));
            // A text taller than the row height is cut at the list's bottom.
            if (isCursor) {
                clipInsideList(rowRect);
                blitAt(curItemImage, screen, rowRect);
                selectedText = item.first;
                selectedType = item.second;
            } else if (highlighted) {
                clipInsideList(rowRect);
                blitAt(highlightImage, screen, rowRect);
            }
            // Plain rows get their first clip here; without it they would be painted under the
            // clip of whatever was drawn before.
            clipInsideList(rowRect);
            if (drawIcons)
                blitAt(iconFor(item.second), screen, iconRect);
            blitAt(text.get(), screen, textPos);

            ++rowsDrawn;
            iconRect.y = static_cast<Sint16>(iconRect.y + skip);
            textPos.y = static_cast<Sint16>(textPos.y + skip);
            rowRect.y = static_cast<Sint16>(rowRect.y + skip);
            // Checked after counting, so numRows 10 lets 11 rows through.
            if (rowsDrawn > numRows)
                break;
        }
    }
    iconRect.y = textPos.y = rowRect.y = static_cast<Sint16>(topY);

    if (rowsDrawn < itemCount)
        drawArrows(rowsDrawn);
    drawPauseMarker();
    redraw = true;
}

void Scroller::drawArrows(int rowsDrawn)
{
    if (top != 0 && upImage != nullptr) {
        // The clip still stands at the last row drawn and would cut the arrow off.
        clipTo(screen, upArrowRect);
        blitAt(upImage, screen, upArrowRect);
    }
    // Asks whether the item after the last drawn one exists. With lastIndex 20 and 11 rows drawn,
    // top 9 leaves item 20 unseen and shows the arrow, while top 10 does not.
    if (lastIndex - rowsDrawn >= top && downImage != nullptr) {
        clipTo(screen, downArrowRect);
        blitAt(downImage, screen, downArrowRect);
    }
}

void Scroller::drawPauseMarker()
{
    if (playerState != PlayStatePause || pauseImage == nullptr || screen == nullptr)
        return;
    // Centred on the whole screen, not on the list, hence its own clip.
    const SDL_Rect centre = makeRect((screen->w - pauseImage->w) / 2, (screen->h - pauseImage->h) / 2,
                                     pauseImage->w, pauseImage->h);
    clipTo(screen, centre);
    blitAt(pauseImage, screen, centre);
}

// Each item with a value takes two lines: with skip 20 and a first label at y 40, its value is at
// 60 and the next label at 80. numRows counts items here, not lines, and clipping cuts off what
// runs past the list.
void Scroller::drawWithValues(const std::vector<std::string>& values)
{
    if (!imagesLoaded)
        loadImages();
    const int itemCount = static_cast<int>(items.size());
    const int valueCount = static_cast<int>(values.size());
    const Uint16 startWidth = rowRect.w;
    const Uint16 listWidth = areaOf(rect).w;
    const int rowHeightWithoutText = std::max(0, skip);
    int itemsDrawn = 0;

    // The value line of the row at index i: one line below its label, 50
    // pixels in, over the cursor band when the row is the cursor's.
    auto drawValueLine = [&](int i, const std::string& value) {
        textPos.y = static_cast<Sint16>(textPos.y + skip);
        rowRect.y = static_cast<Sint16>(rowRect.y + skip);
        const bool isCursor = i == cursor;
        if (isCursor) {
            clipInsideList(rowRect);
            blitAt(curItemImage, screen, rowRect);
        }
        SurfacePtr text = renderUtf8(font, value, isCursor ? curItemColor : itemColor);
        // The positions have already moved down by now, so a value that cannot be rendered still
        // keeps its line and later rows stay aligned.
        if (!text)
            return;
        textPos.w = static_cast<Uint16>(text->w);
        textPos.h = static_cast<Uint16>(text->h);
        const SDL_Rect valueRect = makeRect(textPos.x + 50, textPos.y, text->w, text->h);
        clipInsideList(valueRect);
        blitAt(text.get(), screen, valueRect);
    };

    if (itemCount > 0 && numRows >= 0) {
        for (int i = std::max(0, top); i < itemCount; ++i) {
            const std::pair<std::string, int>& item = items[i];
            const std::string label = i < valueCount ? item.first + ":" : item.first;
            const bool isCursor = i == cursor;
            SurfacePtr text = renderUtf8(font, label, isCursor ? curItemColor : itemColor);
            rowRect.h = static_cast<Uint16>(text ? text->h : rowHeightWithoutText);
            if (isCursor) {
                rowRect.w = listWidth;
                clipInsideList(rowRect);
                blitAt(curItemImage, screen, rowRect);
                selectedText = item.first;
                selectedType = item.second;
            } else {
                // Narrowed to the label so that the clip fits its text; the start width is put
                // back before the value line uses rowRect.
                rowRect.w = static_cast<Uint16>(text ? text->w : 0);
            }
            clipInsideList(rowRect);
            blitAt(text.get(), screen, rowRect);
            rowRect.w = startWidth;

            // The first three items beyond the values get a blank second line, so the cursor band
            // is two lines high there too. Items after those take one line.
            if (i < valueCount)
                drawValueLine(i, values[i]);
            else if (i < valueCount + 3)
                drawValueLine(i, " ");
            textPos.y = static_cast<Sint16>(textPos.y + skip);
            rowRect.y = static_cast<Sint16>(rowRect.y + skip);

            ++itemsDrawn;
            if (itemsDrawn > numRows)
                break;
        }
    }
    textPos.y = rowRect.y = static_cast<Sint16>(topY);
}

// Nothing is drawn outside the list area: two-line rows run past it when
// its rows are counted in single lines, and a text may be taller than a row.
void Scroller::clipInsideList(SDL_Rect area)
{
    const SDL_Rect list = areaOf(rect);
    const int left = std::max<int>(area.x, list.x);
    const int topEdge = std::max<int>(area.y, list.y);
    // The sums are computed as int, so they cannot wrap at 16 bits. A row at y 190, 30 high, in a
    // list ending at 200 is cut to 10; one wholly below it gets height 0.
    const int right = std::min<int>(area.x + area.w, list.x + list.w);
    const int bottom = std::min<int>(area.y + area.h, list.y + list.h);
    clipTo(screen, makeRect(left, topEdge, std::max(0, right - left), std::max(0, bottom - topEdge)));
}

void Scroller::loadImages()
{
    const std::string skinDir = "skins/" + (config != nullptr ? config->getItem("skin") : std::string()) + "/";
    SDL_Surface** const targets[] = {&pauseImage, &curItemImage, &downImage, &upImage};
    const char* const names[] = {"pause.png", "bg_curItem.png", "down.png", "up.png"};
    for (size_t i = 0; i < 4; ++i) {
        // Releases the previous picture, so loading again does not leak it.
        SDL_FreeSurface(*targets[i]);
        *targets[i] = loadPicture(skinDir + names[i]);
        if (*targets[i] == nullptr)
            reportMissingPicture();
    }
    // Set even when a picture is missing, so that draw does not go back to the disk each time.
    imagesLoaded = true;
}

void Scroller::restoreBackground()
{
    if (rect != nullptr)
        restoreArea(bg, screen, *rect);
}

// playerState changes right here instead of waiting for a status report, so the next call sends
// the opposite request and the next draw already shows or drops the pause marker.
void Scroller::togglePause()
{
    if (playerState == PlayStatePause) {
        sendAndFinish(conn, reqPause, 0);
        playerState = PlayStatePlay;
    } else if (playerState == PlayStatePlay) {
        sendAndFinish(conn, reqPause, 1);
        playerState = PlayStatePause;
    }
}
